// Currency fields from typed text to the file and back. In an Access file
// the amount is exact over the whole 64-bit range of ten-thousandths: the
// field rounds the typed text at the fifth decimal (half away from zero) and
// the file stores exactly that; the field shows what the file holds, read
// again by a second table and by mdb-export. Amounts beyond the range are
// refused with a text naming it, and the file keeps its value. SQLite files
// keep the numbers their CURRENCY columns have always held.

#include "TableFixture.h"

#include "Exception.h"
#include "jet/JetFixtures.h"

#include <QLocale>
#include <QProcess>

namespace {

struct LocaleGuard {
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

// Moves `t` to the record whose column A reads `key`.
bool Locate(TADOTable& t, const QString& key)
{
    t.LoadAll();
    for (t.First(); ; t.Next()) {
        if (t.FieldByName(QStringLiteral("A"))->DisplayText() == key)
            return true;
        if (t.Eof())
            return false;
    }
}

// What mdb-export shows in column H (the eighth) of the row starting "abcdefg".
std::string ExportedH(const std::string& path)
{
    QProcess process;
    process.start(QStringLiteral("mdb-export"), {QString::fromStdString(path), QStringLiteral("Table1")});
    if (!process.waitForFinished(30000))
        return "mdb-export did not finish";
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("\"abcdefg\",")))
            return line.split(QLatin1Char(',')).value(7).toStdString();
    return "no such row";
}

class CurrencyFieldTest : public TableTest
{
protected:
    // Replaces the Cars file by a copy of an Access fixture.
    void UseFixture(const char* fixture) { jetfixture::WriteBytes(path_, jetfixture::ReadBytes(jetfixture::Path(fixture))); }
};

} // namespace

TEST_F(CurrencyFieldTest, AccessAmountsAreExactFromTextToFileAndBack)
{
    const QLocale c = QLocale::c(), german(QLocale::German, QLocale::Germany);
    struct Case { QLocale locale; const char* typed; const char* display; const char* edit; const char* exported; };
    const Case cases[] = {
        {c, "12345678901234.5678", "12345678901234.5678", "12345678901234.5678", "12345678901234.5678"},
        {c, "922337203685477.5807", "922337203685477.5807", "922337203685477.5807", "922337203685477.5807"},
        {c, "-922337203685477.5807", "-922337203685477.5807", "-922337203685477.5807", "-922337203685477.5807"},
        {c, "-922337203685477.5808", "-922337203685477.5808", "-922337203685477.5808", "-922337203685477.5808"},
        {c, "920000000000000", "920000000000000.00", "920000000000000", "920000000000000.0000"},
        {c, "1.23455", "1.2346", "1.2346", "1.2346"},
        {c, "-1.23455", "-1.2346", "-1.2346", "-1.2346"},
        {c, "1.2345499", "1.2345", "1.2345", "1.2345"},
        {c, "-0.00005", "-0.0001", "-0.0001", "-0.0001"},
        {c, "-0.00004", "0.00", "0", "0.0000"},
        {german, "12345678901234,5678", "12345678901234,5678", "12345678901234,5678", "12345678901234.5678"},
        {german, "-922337203685477,5808", "-922337203685477,5808", "-922337203685477,5808", "-922337203685477.5808"},
        {german, "-1,23455", "-1,2346", "-1,2346", "-1.2346"},
        {german, "2,5", "2,50", "2,5", "2.5000"},
    };
    for (const char* fixture : {"testV2003.mdb", "testV1997.mdb"}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(fixture) + ": " + k.typed + " in " + k.locale.name().toStdString());
            LocaleGuard guard(k.locale);
            UseFixture(fixture);
            {
                auto t = Open(QStringLiteral("Table1"));
                ASSERT_TRUE(Locate(*t, QStringLiteral("abcdefg")));
                t->Edit();
                t->FieldByName(QStringLiteral("H"))->SetText(QString::fromUtf8(k.typed));
                t->Post();
            }
            auto again = Open(QStringLiteral("Table1"));
            ASSERT_TRUE(Locate(*again, QStringLiteral("abcdefg")));
            TField* h = again->FieldByName(QStringLiteral("H"));
            EXPECT_EQ(h->DisplayText().toStdString(), k.display);
            EXPECT_EQ(h->EditText().toStdString(), k.edit);
            EXPECT_EQ(ExportedH(path_), k.exported);
        }
    }
}

TEST_F(CurrencyFieldTest, AccessAmountsBeyondTheRangeAreRefusedAndTheFileKeepsItsValue)
{
    const QLocale c = QLocale::c(), german(QLocale::German, QLocale::Germany);
    struct Case { QLocale locale; const char* typed; };
    const Case cases[] = {
        {c, "922337203685477.5808"}, {c, "922337203685477.58075"}, {c, "-922337203685477.5809"},
        {c, "1e16"}, {german, "922337203685477,5808"}, {german, "-922337203685477,58085"},
    };
    UseFixture("testV2003.mdb");
    const std::string before = jetfixture::ReadBytes(path_);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.typed) + " in " + k.locale.name().toStdString());
        LocaleGuard guard(k.locale);
        auto t = Open(QStringLiteral("Table1"));
        ASSERT_TRUE(Locate(*t, QStringLiteral("abcdefg")));
        t->Edit();
        t->FieldByName(QStringLiteral("H"))->SetText(QString::fromUtf8(k.typed));
        try {
            t->Post();
            ADD_FAILURE() << "posted";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "The value for 'H' cannot be written to the Access file: it lies outside "
                                   "-922337203685477.5808 to 922337203685477.5807.");
        }
        t->Cancel();
        EXPECT_EQ(t->FieldByName(QStringLiteral("H"))->DisplayText(), k.locale.toString(3.5, 'f', 2));
        EXPECT_TRUE(jetfixture::ReadBytes(path_) == before);
    }
}

TEST_F(CurrencyFieldTest, SqliteAmountsKeepTheirForm)
{
    fixture::MakeDatabase(path_, {"CREATE TABLE T (ID INTEGER PRIMARY KEY, C CURRENCY)", "INSERT INTO T VALUES (1, 1)"});
    struct Case { const char* typed; const char* stored; const char* display; };
    const Case cases[] = {
        {"12.5", "real 12.5", "12.50"},
        {"13", "integer 13", "13.00"},
        {"1.23455", "real 1.2346", "1.2346"},
        {"-0.00005", "real -0.0001", "-0.0001"},
        {"12345678901234.5678", "real 12345678901234.6", "12345678901234.5684"},
        {"1e20", "real 1.0e+20", "100000000000000000000.00"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        {
            auto t = Open(QStringLiteral("T"));
            t->Edit();
            t->FieldByName(QStringLiteral("C"))->SetText(QString::fromUtf8(k.typed));
            t->Post();
        }
        EXPECT_EQ(Stored("SELECT typeof(C) || ' ' || C FROM T"), k.stored);
        auto again = Open(QStringLiteral("T"));
        EXPECT_EQ(again->FieldByName(QStringLiteral("C"))->DisplayText().toStdString(), k.display);
    }
}
