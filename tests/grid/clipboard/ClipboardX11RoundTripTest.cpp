// Copy, the text taken over by another program, then Paste at the same
// origin, on a real X display: the copied text goes through xclip, which
// then owns the clipboard, as a clipboard manager would. Randomized (fixed
// seed) over text cells holding tabs, CRs, LFs, CR LFs, quotes anywhere,
// emoji and empty texts. Read back through a connection of its own, every
// cell of the block holds its value again, except that a CR comes back as
// an LF and an empty text may come back as NULL; every other cell of the
// table is unchanged. Runs under xvfb-run on the xcb platform.

#include "GridFixture.h"

#include "Application.h"
#include "MessageBox.h"
#include "SqliteFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <random>

using gridtest::TGridFixture;

namespace {

constexpr int kRecords = 6;
constexpr int kTextColumns = 3;  // A, B, C: grid columns 2 to 4

class TCellMaker
{
public:
    explicit TCellMaker(std::uint32_t seed) : random_(seed) {}

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    QString Cell()
    {
        if (Pick(6) == 0)
            return {};
        QString text;
        const int parts = 1 + Pick(6);
        for (int i = 0; i < parts; ++i) {
            switch (Pick(10)) {
            case 0: text += QLatin1Char('\t'); break;
            case 1: text += QLatin1Char('\r'); break;
            case 2: text += QLatin1Char('\n'); break;
            case 3: text += QLatin1String("\r\n"); break;
            case 4: case 5: text += QLatin1Char('"'); break;
            case 6: text += QString::fromUcs4(U"\U0001F697"); break;
            default: text += QLatin1Char('a' + Pick(26)); break;
            }
        }
        return text;
    }

private:
    std::mt19937 random_;
};

std::string Literal(const QString& text)
{
    return text.isEmpty() ? std::string("''") : "CAST(X'" + text.toUtf8().toHex().toStdString() + "' AS TEXT)";
}

// Runs xclip on the clipboard with `arguments` while this program keeps
// serving the clipboard's requests, and returns its output. xclip stays in
// the background when it takes the clipboard, so its own output goes
// nowhere then (`keepOutput` false), or its pipe would hold it here.
QByteArray RunXclip(const QStringList& arguments, bool keepOutput)
{
    QProcess xclip;
    if (!keepOutput)
        xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.setStandardErrorFile(QProcess::nullDevice());
    xclip.setStandardInputFile(QProcess::nullDevice());
    xclip.start(QStringLiteral(XCLIP_PROGRAM), QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard")} + arguments);
    if (!xclip.waitForStarted(10000))
        return QByteArray("<xclip did not start>");
    QByteArray output;
    for (int waited = 0; xclip.state() != QProcess::NotRunning && waited < 20000; waited += 10) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        xclip.waitForFinished(10);
        if (keepOutput)
            output += xclip.readAllStandardOutput();
    }
    if (keepOutput)
        output += xclip.readAllStandardOutput();
    return output;
}

} // namespace

class ClipboardX11RoundTripTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QFAIL("needs an X display: run it under xvfb-run with QT_QPA_PLATFORM=xcb");
    }
    void copyThroughAnotherOwnerThenPasteChangesNothingElse();
};

void ClipboardX11RoundTripTest::copyThroughAnotherOwnerThenPasteChangesNothingElse()
{
    TCellMaker maker(20261214);
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (int round = 0; round < 24; ++round) {
        std::vector<std::vector<QString>> values(kRecords, std::vector<QString>(kTextColumns));
        std::vector<std::string> statements{"CREATE TABLE Cars (ID INTEGER PRIMARY KEY, A TEXT, B TEXT, C TEXT)"};
        for (int r = 0; r < kRecords; ++r) {
            std::string row = "INSERT INTO Cars VALUES (" + std::to_string(r + 1);
            for (int c = 0; c < kTextColumns; ++c) {
                values[r][c] = maker.Cell();
                row += ", " + Literal(values[r][c]);
            }
            statements.push_back(row + ")");
        }
        TGridFixture f(statements);
        const int top = maker.Pick(kRecords), bottom = top + maker.Pick(kRecords - top);
        const int left = maker.Pick(kTextColumns), right = left + maker.Pick(kTextColumns - left);
        f.Grid().FocusCell(2 + left, 2 + top);
        f.Grid().FocusCell(2 + right, 2 + bottom, true);
        f.Grid().CopySelectionToClipboard();
        const QString copied = clipboard->text();

        // Another owner: xclip reads the text and then takes the clipboard.
        const QByteArray out = RunXclip({QStringLiteral("-o")}, true);
        QCOMPARE(QString::fromUtf8(out), copied);
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(out);
        file.close();
        RunXclip({QStringLiteral("-i"), file.fileName()}, false);
        QTRY_VERIFY_WITH_TIMEOUT(!clipboard->ownsClipboard(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(clipboard->text(), copied, 10000);

        f.Grid().FocusCell(2 + left, 2 + top);
        TMessageCapture capture;
        Guarded([&] { f.Grid().PasteSelectionFromClipboard(); });
        QCOMPARE(capture.Texts(), QStringList());

        for (int r = 0; r < kRecords; ++r) {
            for (int c = 0; c < kTextColumns; ++c) {
                const std::string column(1, char('A' + c));
                const std::string back = fixture::QueryValue(
                    f.Path(), "SELECT typeof(" + column + ") || ':' || hex(" + column + ") FROM Cars WHERE ID = " +
                                  std::to_string(r + 1));
                const bool inBlock = r >= top && r <= bottom && c >= left && c <= right;
                QString expected = values[r][c];
                if (inBlock)
                    expected.replace(QLatin1Char('\r'), QLatin1Char('\n'));
                const std::string text = "text:" + expected.toUtf8().toHex().toUpper().toStdString();
                const bool ok = back == text || (inBlock && expected.isEmpty() && back == "null:");
                QVERIFY2(ok, qPrintable(QStringLiteral("round %1, record %2, column %3: %4, expected %5; clipboard %6")
                                            .arg(round).arg(r + 1).arg(QString::fromStdString(column))
                                            .arg(QString::fromStdString(back), QString::fromStdString(text),
                                                 QString::fromLatin1(copied.toUtf8().toHex()))));
            }
        }
        QCOMPARE(f.Count(), std::to_string(kRecords));
    }
}

QTEST_MAIN(ClipboardX11RoundTripTest)
#include "ClipboardX11RoundTripTest.moc"
