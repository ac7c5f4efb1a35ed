// Copy and Paste of cell blocks, each against its floor measured in the
// same run (medians of alternating runs):
//   copy   CopySelectionToClipboard of 100,000 rows x 10 columns / forming
//          the same cells' display texts in a tight loop and joining them
//          with tabs and line ends (target: at most 1.5); then the time of
//          one copy of the large table (default 1,000,000 rows x 10);
//   paste  PasteSelectionFromClipboard of 1,000 lines x 10 numbers, that
//          is 10,000 posts / 10,000 bare single-row UPDATE commits on a copy
//          of the same file, with the same durability (synchronous=FULL) and
//          the file's own journal mode (rollback) (target: at most 1.5);
//          the grid is shown with its footer, as in the window.
//
//   clipboard_bench [folder] [rows of the large copy] [paste rounds] [paste]
//   (defaults: /tmp/cars-clipboard-bench, 1000000, 1; 0 skips a part; the
//   word "paste" last runs the paste part alone).
// Each post waits for the disk (synchronous=FULL), so a paste round takes
// 10,000 times the disk's flush time, twice: minutes on a slow disk.

#include "ADOTable.h"
#include "DBDataGrid.h"
#include "DataSource.h"
#include "MessageBox.h"
#include "SampleData.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCopyRows = 100000;
constexpr int kPasteLines = 1000;
constexpr int kPasteColumns = 10;

double Seconds(const std::function<void()>& f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    return double(timer.nsecsElapsed()) / 1e9;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// A table, its data source and a grid over it, as the window binds them.
struct TGridOnTable {
    explicit TGridOnTable(const std::string& path)
    {
        table.SetConnectionString(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(QString::fromStdString(path)));
        table.SetTableName(QStringLiteral("Cars"));
        source.SetDataSet(&table);
        grid = std::make_unique<TDBDataGrid>();
        grid->resize(737, 309);
        grid->SetFixedRows(2);
        grid->SetOptions(grid->Options() + goEditing);
        grid->SetDataSource(&source);
        table.Open();
    }
    ~TGridOnTable() { grid.reset(); }

    TADOTable table;
    TDataSource source;
    std::unique_ptr<TDBDataGrid> grid;
};

// The floor of Copy: every cell's display text, joined as the block is.
QString JoinDisplayTexts(const TDataSet& table)
{
    QString text;
    for (int r = 0; r < table.RecordCount(); ++r) {
        for (int f = 0; f < table.FieldCount(); ++f) {
            if (f > 0)
                text += QLatin1Char('\t');
            text += table.Field(f)->DisplayTextAt(r);
        }
        text += QLatin1String("\r\n");
    }
    return text;
}

double CopyAll(TGridOnTable& t)
{
    t.grid->FocusCell(1, 2);
    t.grid->FocusCell(t.grid->ColCount() - 1, t.grid->RowCount() - 1, true);
    return Seconds([&] { t.grid->CopySelectionToClipboard(); });
}

void MakePasteTable(const std::string& path)
{
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db), db, "open");
    std::string create = "CREATE TABLE Cars (ID INTEGER PRIMARY KEY";
    for (int c = 1; c <= kPasteColumns; ++c)
        create += ", N" + std::to_string(c) + " REAL";
    create += ")";
    Check(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), db, "create");
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    for (int r = 1; r <= kPasteLines; ++r) {
        std::string insert = "INSERT INTO Cars VALUES (" + std::to_string(r);
        for (int c = 1; c <= kPasteColumns; ++c)
            insert += ", 0";
        insert += ")";
        Check(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), db, "insert");
    }
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// The floor of Paste: the same number of single-row updates, each its own
// transaction, through a connection of its own.
double BareUpdates(const std::string& path, int round)
{
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db), db, "open");
    Check(sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr), db, "pragma");
    std::vector<sqlite3_stmt*> updates(kPasteColumns);
    for (int c = 0; c < kPasteColumns; ++c) {
        const std::string sql = "UPDATE Cars SET N" + std::to_string(c + 1) + " = ? WHERE ID = ?";
        Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &updates[c], nullptr), db, "prepare");
    }
    const double seconds = Seconds([&] {
        for (int r = 1; r <= kPasteLines; ++r) {
            for (int c = 0; c < kPasteColumns; ++c) {
                sqlite3_bind_double(updates[c], 1, round * 100.0 + r + c / 10.0);
                sqlite3_bind_int(updates[c], 2, r);
                Check(sqlite3_step(updates[c]), db, "update");
                sqlite3_reset(updates[c]);
            }
        }
    });
    for (sqlite3_stmt* stmt : updates)
        sqlite3_finalize(stmt);
    sqlite3_close(db);
    return seconds;
}

QString PasteText(int round)
{
    QString text;
    for (int r = 1; r <= kPasteLines; ++r) {
        for (int c = 0; c < kPasteColumns; ++c) {
            if (c > 0)
                text += QLatin1Char('\t');
            text += QString::number(round * 100.0 + r + c / 10.0);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

double PasteAll(const std::string& path, int round)
{
    TGridOnTable t(path);
    if (t.grid->ColCount() != kPasteColumns + 2) {
        std::fprintf(stderr, "unexpected column count %d\n", t.grid->ColCount());
        std::exit(1);
    }
    // Shown with its footer, as in the window: a long paste repaints the
    // grid and shows its progress in the strip.
    t.grid->FloatingFooter().SetVisible(true);
    t.grid->show();
    t.grid->FocusCell(2, 2);
    QGuiApplication::clipboard()->setText(PasteText(round));
    TMessageCapture messages;
    const double seconds = Seconds([&] { t.grid->PasteSelectionFromClipboard(); });
    if (!messages.Requests().empty() || t.table.RecordIndex() != kPasteLines - 1) {
        std::fprintf(stderr, "the paste did not write every line\n");
        std::exit(1);
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string folder = argc > 1 ? argv[1] : "/tmp/cars-clipboard-bench";
    const int largeRows = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const int pasteRounds = argc > 3 ? std::atoi(argv[3]) : 1;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QDir().mkpath(QString::fromStdString(folder));

    const bool pasteOnly = argc > 4 && std::string(argv[4]) == "paste";

    // Copy: 100k rows against the floor.
    const std::string copyPath = folder + "/copy-100k.mdb";
    if (!pasteOnly)
        WriteWideTable(copyPath, "Cars", kCopyRows);
    if (!pasteOnly) {
        TGridOnTable t(copyPath);
        std::vector<double> copies, floors;
        qsizetype length = 0;
        for (int i = 0; i < 5; ++i) {
            floors.push_back(Seconds([&] { length = JoinDisplayTexts(t.table).size(); }));
            copies.push_back(CopyAll(t));
        }
        const double copy = Median(copies), floor = Median(floors);
        std::printf("copy %d rows x %d columns: %.3f s, floor (display texts joined) %.3f s, ratio %.2f "
                    "(target <= 1.5); %lld characters on the clipboard (floor %lld: it joins the boolean\n"
                    "column's display texts, the copy its check texts)\n",
                    kCopyRows, t.grid->ColCount() - 1, copy, floor, copy / floor,
                    static_cast<long long>(QGuiApplication::clipboard()->text().size()),
                    static_cast<long long>(length));
    }
    std::filesystem::remove(copyPath);

    // Copy of the large table: its time.
    if (largeRows > 0 && !pasteOnly) {
        const std::string largePath = folder + "/copy-large.mdb";
        WriteWideTable(largePath, "Cars", largeRows);
        {
            TGridOnTable t(largePath);
            const double copy = CopyAll(t);
            std::printf("copy %d rows x %d columns: %.3f s; %lld characters on the clipboard\n", largeRows,
                        t.grid->ColCount() - 1, copy,
                        static_cast<long long>(QGuiApplication::clipboard()->text().size()));
        }
        QGuiApplication::clipboard()->clear();
        std::filesystem::remove(largePath);
    }

    // Paste: 10k posts against 10k bare updates, on two copies of one file.
    if (pasteRounds <= 0)
        return 0;
    const std::string pastePath = folder + "/paste.mdb";
    const std::string floorPath = folder + "/paste-floor.mdb";
    MakePasteTable(pastePath);
    std::filesystem::copy_file(pastePath, floorPath, std::filesystem::copy_options::overwrite_existing);
    std::vector<double> pastes, floors;
    for (int round = 1; round <= pasteRounds; ++round) {
        floors.push_back(BareUpdates(floorPath, round));
        pastes.push_back(PasteAll(pastePath, round));
    }
    const double paste = Median(pastes), floor = Median(floors);
    std::printf("paste %d lines x %d numbers (%d posts): %.3f s, floor (bare UPDATE commits) %.3f s, ratio %.2f "
                "(target <= 1.5); %.3f ms per post\n",
                kPasteLines, kPasteColumns, kPasteLines * kPasteColumns, paste, floor, paste / floor,
                1000.0 * paste / (kPasteLines * kPasteColumns));
    std::filesystem::remove(pastePath);
    std::filesystem::remove(floorPath);
    return 0;
}
