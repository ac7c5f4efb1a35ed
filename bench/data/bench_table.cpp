// Benchmark of the table layer on tables of 10k, 100k and 1M records with
// ten mixed columns. Each figure is a ratio against its floor, measured in
// the same run:
//   open   TADOTable::Open (every record read) / a bare scan that steps every
//          row and reads every column as text;
//   memory resident memory added by the open 1M table / the file's size
//          (measured in a child process, so earlier phases don't count);
//   post   one Edit + SetText + Post / a bare single-row UPDATE in its own
//          transaction with the same journal settings (synchronous=FULL),
//          measured twice: with the file in rollback-journal mode ("delete",
//          the mode a file is made with) and in write-ahead-log mode. The
//          program keeps the mode the file has, so both are measured.
// Usage: bench_table [folder for the generated files] (default: /tmp/cars-bench)

#include "ADOTable.h"
#include "SampleData.h"
#include "WideTableBench.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {


long ResidentKiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    return 0;
}

// Opens the table in a child process and returns the peak resident memory
// it added, in bytes.
long OpenedTableMemory(const std::string& path)
{
    int pipeFd[2];
    if (pipe(pipeFd) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFd[0]);
        const long before = ResidentKiB("VmRSS:");
        auto table = OpenWide(path);
        const long peak = ResidentKiB("VmHWM:");
        const long added = (peak - before) * 1024;
        if (write(pipeFd[1], &added, sizeof added) != sizeof added)
            _exit(1);
        _exit(table->RecordCount() > 0 ? 0 : 1);
    }
    close(pipeFd[1]);
    long added = -1;
    if (read(pipeFd[0], &added, sizeof added) != sizeof added)
        added = -1;
    close(pipeFd[0]);
    waitpid(child, nullptr, 0);
    return added;
}


// Updates the third row (the posts change the second, so neither sees a
// conflict) in the file's own journal mode.
void BareUpdates(const std::string& path, int count, std::vector<double>& times)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE Wide SET Price=? WHERE rowid=?", -1, &update, nullptr);
    for (int i = 0; i < count; ++i) {
        times.push_back(Seconds([&] {
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            sqlite3_bind_double(update, 1, 100.0 + i);
            sqlite3_bind_int64(update, 2, 3);
            sqlite3_step(update);
            sqlite3_reset(update);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }));
    }
    sqlite3_finalize(update);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char** argv)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/cars-bench");
    QDir().mkpath(folder);
    std::printf("%-8s %10s %10s %8s %10s %10s %8s | rollback: %7s %7s %6s | wal: %7s %7s %6s\n", "records", "scan s",
                "open s", "open/x", "file MB", "added MB", "mem/x", "post ms", "bare ms", "post/x", "post ms", "bare ms",
                "post/x");
    for (const std::int64_t rows : {10000LL, 100000LL, 1000000LL}) {
        const std::string path = QDir(folder).filePath(QStringLiteral("wide-%1.db").arg(rows)).toStdString();
        if (!QFileInfo::exists(QString::fromStdString(path)))
            WriteWideTable(path, "Wide", rows);
        const int reps = rows >= 1000000 ? 5 : 11;

        std::vector<double> scan, open;
        for (int i = 0; i < reps; ++i) {
            scan.push_back(Seconds([&] { BareScan(path); }));
            open.push_back(Seconds([&] { OpenWide(path); }));
        }
        const double fileBytes = double(QFileInfo(QString::fromStdString(path)).size());
        const long added = rows == 1000000 ? OpenedTableMemory(path) : 0;

        // Posts alternate with bare updates so both see the same disk state.
        double post[2] = {}, bare[2] = {};
        const char* const modes[2] = {"delete", "wal"};
        for (int m = 0; m < 2; ++m) {
            SetJournalMode(path, modes[m]);
            auto table = OpenWide(path);
            table->Next();
            TField* price = table->FieldByName(QStringLiteral("Price"));
            std::vector<double> posts, bares;
            for (int round = 0; round < 40; ++round) {
                for (int i = 0; i < 5; ++i) {
                    posts.push_back(Seconds([&] {
                        table->Edit();
                        price->SetText(QString::number(200 + round * 5 + i));
                        table->Post();
                    }));
                }
                BareUpdates(path, 5, bares);
            }
            post[m] = Median(posts);
            bare[m] = Median(bares);
        }
        SetJournalMode(path, "delete");

        std::printf("%-8lld %10.3f %10.3f %8.2f %10.1f %10s %8s | rollback: %7.3f %7.3f %6.2f | wal: %7.3f %7.3f %6.2f\n",
                    static_cast<long long>(rows), Median(scan), Median(open), Median(open) / Median(scan),
                    fileBytes / 1e6, added > 0 ? QByteArray::number(added / 1e6, 'f', 1).constData() : "-",
                    added > 0 ? QByteArray::number(added / fileBytes, 'f', 2).constData() : "-", post[0] * 1e3,
                    bare[0] * 1e3, post[0] / bare[0], post[1] * 1e3, bare[1] * 1e3, post[1] / bare[1]);
    }
    return 0;
}
