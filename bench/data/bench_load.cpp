// Benchmark of opening a table with its first records only and reading the
// rest in slices (TADOTable::SetFirstReadRows, TDataSet::LoadSlice), on the
// same ten-column tables as bench_table, in both journal modes. Figures, each
// a ratio measured in the same run:
//   first    Open with the first 64 records read, 1M records / 100 records;
//   load     Open with the first 64 records and every slice after it / a
//            bare scan of every row and column as text;
//   slice    the longest slice of 4096 records, in milliseconds (the time
//            the event loop would not answer while one is read).
// Usage: bench_load [folder for the generated files] (default: /tmp/cars-bench)

#include "ADOTable.h"
#include "SampleData.h"
#include "WideTableBench.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kFirstRows = 64;
constexpr std::size_t kSliceRows = 4096;

std::string FileFor(const QString& folder, std::int64_t rows)
{
    const std::string path = QDir(folder).filePath(QStringLiteral("wide-%1.db").arg(rows)).toStdString();
    if (!QFileInfo::exists(QString::fromStdString(path)))
        WriteWideTable(path, "Wide", rows);
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/cars-bench");
    QDir().mkpath(folder);
    const std::string small = FileFor(folder, 100);
    const std::string large = FileFor(folder, 1000000);
    std::printf("%-9s %12s %12s %8s %9s %9s %7s %14s\n", "journal", "first 100 ms", "first 1M ms", "first/x",
                "scan s", "load s", "load/x", "longest slice ms");
    for (const char* mode : {"delete", "wal"}) {
        SetJournalMode(small, mode);
        SetJournalMode(large, mode);
        std::vector<double> firstSmall, firstLarge, scan, load;
        double longest = 0;
        for (int i = 0; i < 5; ++i) {
            firstSmall.push_back(Seconds([&] { OpenWide(small, kFirstRows); }));
            firstLarge.push_back(Seconds([&] { OpenWide(large, kFirstRows); }));
            scan.push_back(Seconds([&] { BareScan(large); }));
            load.push_back(Seconds([&] {
                auto table = OpenWide(large, kFirstRows);
                bool done = false;
                while (!done)
                    longest = std::max(longest, Seconds([&] { done = table->LoadSlice(kSliceRows); }));
                if (table->RecordCount() != 1000000)
                    std::puts("(short load)");
            }));
        }
        std::printf("%-9s %12.2f %12.2f %8.2f %9.3f %9.3f %7.2f %14.1f\n", mode, Median(firstSmall) * 1e3,
                    Median(firstLarge) * 1e3, Median(firstLarge) / Median(firstSmall), Median(scan), Median(load),
                    Median(load) / Median(scan), longest * 1e3);
    }
    SetJournalMode(small, "delete");
    SetJournalMode(large, "delete");
    return 0;
}
