// The footer over 1,000,000 records, against SQLite's own aggregate.
//
// The table has the numeric sample's layout, so the window's FormCreate
// puts the sum, average and minimum under the fields A (whole numbers),
// B (prices with cents, stored as doubles) and C (whole numbers). Printed,
// each as the median of several runs in this one process:
//   1. SQLite: SELECT sum(A), avg(B), min(C) through its own connection,
//      with a warm cache (target: the footer takes at most 1.0x this);
//   2. the footer: computing the three columns again (RecalculateFooter),
//      by the fast path, checked equal to the text path's results;
//   3. one pass over the three columns' values held in plain arrays;
//   4. the text path once: every display text built and read back;
//   5. FormCreate with the footer against FormCreate without it (the four
//      footer lines left out; target: at most 1.1x), each followed by the
//      read of every record, since the window reads all but its first
//      screen while idle and the footer computes once the last one is in;
//   6. ending a cell edit at the middle record until the footer shows the new
//      sum (the post to the file included).
// A last line repeats 2 and 4 for a column of doubles with 17 significant
// digits, whose display texts round.
//
//   footer_bench [records]      (default 1000000)

#include "Application.h"
#include "FooterCalc.h"
#include "FooterValue.h"
#include "Unit1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

void Check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void MakeTable(const std::string& path, int records)
{
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db), db, "open");
    Check(sqlite3_exec(db,
                       "PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF;"
                       "CREATE TABLE Cars (Country VARCHAR(30), Price CURRENCY, ID INTEGER PRIMARY KEY, "
                       "A INTEGER, B FLOAT, C INTEGER, D FLOAT, Notes VARCHAR(20));"
                       "BEGIN;",
                       nullptr, nullptr, nullptr),
          db, "create");
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO Cars VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr), db,
          "prepare");
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> wide(-1e6, 1e6);
    const char* countries[] = {"Germany", "Italy", "USA", "Japan", "Sweden"};
    for (int i = 1; i <= records; ++i) {
        sqlite3_bind_text(insert, 1, countries[i % 5], -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 2, 10000 + (i % 9000) * 2.5);
        sqlite3_bind_int(insert, 3, i);
        sqlite3_bind_int(insert, 4, 60 + int(random() % 400));
        sqlite3_bind_double(insert, 5, double(random() % 10000000) / 100);
        sqlite3_bind_int(insert, 6, 1950 + int(random() % 70));
        sqlite3_bind_double(insert, 7, wide(random));
        sqlite3_bind_text(insert, 8, "notes", -1, SQLITE_STATIC);
        Check(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Median milliseconds of `runs` calls of `f` after one warm-up call.
double Time(int runs, const std::function<void()>& f)
{
    f();
    std::vector<double> samples;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        f();
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    return Median(samples);
}

std::unique_ptr<TForm1> CreateForm(const QString& folder, bool footer)
{
    const QString old = QDir::currentPath();
    QDir::setCurrent(folder);
    auto form = std::make_unique<TForm1>();
    if (footer) {
        form->DoCreate();
    } else {
        // FormCreate's first four lines alone.
        form->ADOTable1->SetActive(false);
        form->ADOTable1->SetConnectionString(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=.\\cars.mdb;Persist Security Info=False"));
        form->ADOTable1->SetTableName(QStringLiteral("Cars"));
        form->ADOTable1->SetActive(true);
    }
    // The window opens with its first screen of records; what is measured
    // here needs every record, so read the rest before going on.
    form->ADOTable1->LoadAll();
    QApplication::processEvents();
    QDir::setCurrent(old);
    return form;
}

// The three footer texts of `grid`.
std::string FooterTexts(TDBDataGrid& grid, int from = 4, int to = 6)
{
    std::string texts;
    for (int c = from; c <= to; ++c)
        texts += grid.Cells(c, grid.RowCount() - 1).toStdString() + " ";
    return texts;
}

// The three results by the text path: every display text read back.
std::string TextPathTexts(TDBDataGrid& grid, const std::vector<TColumnCalcType>& calcs, int from)
{
    std::string texts;
    for (int i = 0; i < int(calcs.size()); ++i) {
        const int col = from + i;
        const TFooterCellReader reader(*grid.Columns()[col], grid.FieldOfColumn(col), grid.ShowBooleanFields(),
                                       grid.ShowMemoFields());
        TColumnCalculation calc(calcs[i]);
        const int records = grid.DataSource()->DataSet()->RecordCount();
        for (int r = 0; r < records; ++r)
            calc.Add(reader.ReadByText(r));
        texts += FormatFooterFloat(grid.FloatFormat(), *calc.Result()).toStdString() + " ";
    }
    return texts;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Application()->Initialize();
    const int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("cars.mdb")).toStdString();
    QElapsedTimer timer;
    timer.start();
    MakeTable(path, records);
    std::printf("made %d records in %.1f s\n", records, timer.nsecsElapsed() / 1e9);

    // 1. SQLite's aggregate, warm.
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db), db, "open");
    sqlite3_stmt* query = nullptr;
    Check(sqlite3_prepare_v2(db, "SELECT sum(A), avg(B), min(C) FROM Cars", -1, &query, nullptr), db, "prepare");
    double sqlSum = 0, sqlAvg = 0, sqlMin = 0;
    const double sqlMillis = Time(7, [&] {
        Check(sqlite3_step(query), db, "query");
        sqlSum = sqlite3_column_double(query, 0);
        sqlAvg = sqlite3_column_double(query, 1);
        sqlMin = sqlite3_column_double(query, 2);
        sqlite3_reset(query);
    });

    // 5. FormCreate with and without the footer, alternately.
    std::vector<double> withFooter, withoutFooter;
    for (int i = 0; i < 5; ++i) {
        for (const bool footer : {false, true}) {
            timer.start();
            auto form = CreateForm(dir.path(), footer);
            (footer ? withFooter : withoutFooter).push_back(timer.nsecsElapsed() / 1e6);
        }
    }

    auto form = CreateForm(dir.path(), true);
    TDBDataGrid& grid = *form->DBDataGrid1;
    TDataSet& table = *form->ADOTable1;
    if (grid.ColCount() < 8 || grid.FloatingFooter().ColumnCalc(6) != acMIN) {
        std::fprintf(stderr, "the window did not set the footer up\n");
        return 1;
    }
    if (table.Loading() || table.LoadedRecordCount() != records || FooterTexts(grid).find_first_not_of(' ') ==
                                                                        std::string::npos) {
        std::fprintf(stderr, "the window has not read every record or shows no footer results\n");
        return 1;
    }

    // 2. The footer, again, and its results against the text path (4).
    const double footerMillis = Time(7, [&] { grid.RecalculateFooter(); });
    const std::string fast = FooterTexts(grid);
    timer.start();
    const std::string text = TextPathTexts(grid, {acSUM, acAVG, acMIN}, 4);
    const double textMillis = timer.nsecsElapsed() / 1e6;

    // 3. One pass over the values in plain arrays.
    std::vector<double> a(records), b(records), c(records);
    for (int r = 0; r < records; ++r) {
        a[r] = table.ValueAt(r, 3).AsInteger();
        b[r] = table.ValueAt(r, 4).AsFloat();
        c[r] = table.ValueAt(r, 5).AsInteger();
    }
    double arraySum = 0, arrayAvg = 0, arrayMin = 0;
    const double arrayMillis = Time(7, [&] {
        double sa = 0, sb = 0, mc = c[0];
        for (int r = 0; r < records; ++r) {
            sa += a[r];
            sb += b[r];
            mc = std::min(mc, c[r]);
        }
        arraySum = sa;
        arrayAvg = sb / records;
        arrayMin = mc;
    });

    // The long doubles of D under the sum: fast path and text path.
    grid.FloatingFooter().SetColumnCalc(7, acSUM);
    const double longMillis = Time(3, [&] { grid.RecalculateFooterColumn(7); });
    const std::string longFast = FooterTexts(grid, 7, 7);
    timer.start();
    const std::string longText = TextPathTexts(grid, {acSUM}, 7);
    const double longTextMillis = timer.nsecsElapsed() / 1e6;
    grid.FloatingFooter().SetColumnCalc(7, acNONE);

    // 6. Ending a cell edit at the middle record.
    form->show();
    QApplication::processEvents();
    table.MoveBy(records / 2 - table.RecordIndex());
    grid.FocusCell(4, grid.Row());
    std::vector<double> edits;
    std::string before = FooterTexts(grid, 4, 4);
    for (int i = 0; i < 5; ++i) {
        grid.ShowEditor(QString::number(100 + i));
        timer.start();
        grid.EndEditing();
        QApplication::processEvents();
        edits.push_back(timer.nsecsElapsed() / 1e6);
        const std::string after = FooterTexts(grid, 4, 4);
        if (after == before) {
            std::fprintf(stderr, "the footer did not change after the edit\n");
            return 1;
        }
        before = after;
    }

    std::printf("\nmedians, %d records\n", records);
    std::printf("%-58s %10.2f ms\n", "1. SQLite SELECT sum(A), avg(B), min(C), warm", sqlMillis);
    std::printf("%-58s %10.2f ms  %.2fx of 1\n", "2. footer: the three columns computed again", footerMillis,
                footerMillis / sqlMillis);
    std::printf("%-58s %10.2f ms  %.2fx of 1\n", "3. one pass over the three columns in arrays", arrayMillis,
                arrayMillis / sqlMillis);
    std::printf("%-58s %10.2f ms  %.2fx of 1\n", "4. text path: every display text read back (once)", textMillis,
                textMillis / sqlMillis);
    std::printf("%-58s %10.2f ms\n", "5. FormCreate without the footer", Median(withoutFooter));
    std::printf("%-58s %10.2f ms  %.3fx of without\n", "   FormCreate with the footer", Median(withFooter),
                Median(withFooter) / Median(withoutFooter));
    std::printf("%-58s %10.2f ms\n", "6. cell edit ended at the middle record to new sum shown", Median(edits));
    std::printf("%-58s %10.2f ms  %.2fx of 1 (text path %.2f ms)\n", "   sum of 17-digit doubles (D) computed again",
                longMillis, longMillis / sqlMillis, longTextMillis);
    std::printf("\nfooter   %s\ntext     %s\nSQL      %.2f %.2f %.2f (SQL's own rules)\narrays   %.2f %.2f %.2f\n",
                fast.c_str(), text.c_str(), sqlSum, sqlAvg, sqlMin, arraySum, arrayAvg, arrayMin);
    std::printf("D: footer %s text %s\n", longFast.c_str(), longText.c_str());
    const bool same = fast == text && longFast == longText;
    std::printf("fast path %s the text path\n", same ? "gives exactly" : "DIFFERS FROM");
    sqlite3_finalize(query);
    sqlite3_close(db);
    form.reset();
    return same ? 0 : 1;
}
