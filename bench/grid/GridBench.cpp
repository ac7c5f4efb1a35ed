// Painting one full screen of the grid, and scrolling it by a page, with a
// table of 1,000,000 records against one of 100 records (ten columns each).
// The grid reads only the rows in view, so both should cost the same: the
// program prints the median time of each step for both tables and their
// ratio (target: at most 1.1).
//
//   grid_bench [records]      (default 1000000)

#include "ADOTable.h"
#include "DBDataGrid.h"
#include "DataSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRepetitions = 301;

void Check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Ten columns, no "Type": the grid makes one column per field. Its own
// generator rather than the sample's wide table: every row's texts have the
// same length, so the rows in view in the middle of either table cost the
// same to draw.
void MakeTable(const std::string& path, int records)
{
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db), db, "open");
    Check(sqlite3_exec(db,
                       "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                       "CREATE TABLE Cars (ID INTEGER PRIMARY KEY, Brand VARCHAR(20), Model VARCHAR(20), "
                       "Country VARCHAR(30), Price CURRENCY, HorsePower INTEGER, Cylinders INTEGER, "
                       "Year INTEGER, Sold BOOLEAN, Notes MEMO);"
                       "BEGIN;",
                       nullptr, nullptr, nullptr),
          db, "create");
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO Cars VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr), db,
          "prepare");
    const char* brands[] = {"Audi", "Fiat", "Ford", "Toyota", "Volvo"};
    const char* countries[] = {"Germany", "Italy", "USA", "Japan", "Sweden"};
    for (int i = 1; i <= records; ++i) {
        // Same text length in both tables, so both draw the same glyphs
        // (apart from the ID column).
        char model[32];
        std::snprintf(model, sizeof model, "Model %07d", i);
        sqlite3_bind_int(insert, 1, i);
        sqlite3_bind_text(insert, 2, brands[i % 5], -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, model, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, countries[i % 5], -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 5, 10000 + (i % 9000) * 2.5);
        sqlite3_bind_int(insert, 6, 60 + i % 300);
        sqlite3_bind_int(insert, 7, 2 + 2 * (i % 6));
        sqlite3_bind_int(insert, 8, 1970 + i % 50);
        sqlite3_bind_int(insert, 9, i % 2);
        sqlite3_bind_text(insert, 10, "notes", -1, SQLITE_STATIC);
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

struct TResult {
    double paintMillis = 0;
    double scrollMillis = 0;
    int rowsInView = 0;
};

TResult Measure(const std::string& path)
{
    TADOTable table;
    table.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(QString::fromStdString(path)));
    table.SetTableName(QStringLiteral("Cars"));
    TDataSource source;
    source.SetDataSet(&table);
    QWidget window;
    window.resize(921, 356);
    auto* grid = new TDBDataGrid(&window);
    grid->SetBounds(8, 39, 737, 309);
    grid->SetFixedRows(2);
    grid->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
                      goColMoving, goEditing, goTabs});
    grid->SetDataSource(&source);
    window.show();
    table.Open();
    // From the middle of the table, so a page moves either way.
    table.MoveBy(table.RecordCount() / 2);

    QImage image(grid->size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    std::vector<double> paint, scroll;
    for (int i = 0; i < kRepetitions + 10; ++i) {
        timer.start();
        grid->render(&image);
        const double paintMillis = timer.nsecsElapsed() / 1e6;

        QKeyEvent key(QEvent::KeyPress, i % 2 ? Qt::Key_PageUp : Qt::Key_PageDown, Qt::NoModifier);
        timer.start();
        QApplication::sendEvent(grid, &key);
        grid->render(&image);
        const double scrollMillis = timer.nsecsElapsed() / 1e6;
        if (i >= 10) {  // the first rounds warm caches up
            paint.push_back(paintMillis);
            scroll.push_back(scrollMillis);
        }
    }
    return {Median(paint), Median(scroll), grid->Layout().FullyVisibleRows()};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int big = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const std::string small = dir.filePath(QStringLiteral("small.mdb")).toStdString();
    const std::string large = dir.filePath(QStringLiteral("large.mdb")).toStdString();
    MakeTable(small, 100);
    QElapsedTimer timer;
    timer.start();
    MakeTable(large, big);
    std::printf("made %d records in %.1f s\n", big, timer.nsecsElapsed() / 1e9);

    const TResult a = Measure(small);
    const TResult b = Measure(large);
    std::printf("median of %d repetitions, %d rows in view\n", kRepetitions, a.rowsInView);
    std::printf("%-28s %10s %10s %8s\n", "", "100", QString::number(big).toLatin1().constData(), "ratio");
    std::printf("%-28s %9.3fms %9.3fms %7.2fx\n", "paint one screen", a.paintMillis, b.paintMillis, b.paintMillis / a.paintMillis);
    std::printf("%-28s %9.3fms %9.3fms %7.2fx\n", "scroll a page and paint", a.scrollMillis, b.scrollMillis,
                b.scrollMillis / a.scrollMillis);
    return 0;
}
