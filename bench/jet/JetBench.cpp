// Reads Table1 of compIndexTestV2003.mdb (512 rows on 4 data pages) through
// the Jet engine (OpenJetStorage + OpenTable + ReadAll) and runs mdb-export
// on the same table, each many times, and prints the medians and their
// ratio. mdb-export's time includes starting a process; an empty process
// (/bin/true, started and waited for the same way) is timed too, so its
// own work can be told apart. The engine is also timed without the row
// store (decoding only), to show where its time goes.
//
// Usage: jet_bench [file.mdb] [repetitions]

#include "MedianMs.h"

#include "Exception.h"
#include "JetCatalog.h"
#include "JetHeader.h"
#include "JetStorage.h"
#include "JetTableReader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Runs a program, reads all it writes to stdout, waits for it; returns the
// number of lines it wrote.
std::size_t Run(const std::vector<std::string>& argv)
{
    int out[2];
    if (::pipe(out) != 0)
        return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::size_t lines = 0;
    char buffer[65536];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        lines += std::size_t(std::count(buffer, buffer + n, '\n'));
    ::close(out[0]);
    if (rc == 0)
        ::waitpid(pid, nullptr, 0);
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string path = argc > 1 ? argv[1] : JET_BENCH_FIXTURE;
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    const std::string mdbExport = JET_BENCH_MDB_EXPORT;
    const std::string table = "Table1";

    std::size_t rowsRead = 0;
    try {
        const auto readAll = [&] {
            auto engine = OpenJetStorage(path);
            engine->OpenTable(table);
            TRowStore rows;
            engine->ReadAll(rows);
            rowsRead = rows.RowCount();
        };
        readAll();
        const double engineMs = MedianMs(repetitions, readAll);

        const auto decodeOnly = [&] {
            TJetFile file(path);
            std::uint8_t header[kJetHeaderBytes];
            file.ReadStart(header);
            file.SetLayout(JetLayout(ReadJetHeader(header).version));
            TJetLibmdb libmdb(path);
            for (const TJetCatalogTable& t : ReadJetCatalog(file, libmdb)) {
                if (!SameJetName(t.name, table))
                    continue;
                const TJetTableDef def = ReadJetTable(file, libmdb, t.page);
                TJetTableReader reader(file, libmdb, def);
                reader.ForEachRow([&](const std::vector<TJetField>& fields) {
                    for (std::size_t c = 0; c < fields.size(); ++c)
                        reader.Value(c, fields[c]);
                });
            }
        };
        const double decodeMs = MedianMs(repetitions, decodeOnly);

        std::printf("file: %s, table %s, %zu rows, median of %d runs each\n", path.c_str(), table.c_str(), rowsRead,
                    repetitions);
        std::printf("engine, OpenJetStorage + OpenTable + ReadAll: %8.3f ms\n", engineMs);
        std::printf("  of which decoding without the row store:    %8.3f ms\n", decodeMs);
        if (mdbExport.empty() || mdbExport.find("NOTFOUND") != std::string::npos) {
            std::printf("mdb-export not found: no comparison\n");
            return 0;
        }
        const std::size_t lines = Run({mdbExport, path, table});
        const double exportMs = MedianMs(repetitions, [&] { Run({mdbExport, path, table}); });
        const double spawnMs = MedianMs(repetitions, [&] { Run({"/bin/true"}); });
        std::printf("mdb-export (process included, %zu lines):   %8.3f ms\n", lines, exportMs);
        std::printf("empty process (/bin/true):                    %8.3f ms\n", spawnMs);
        std::printf("ratio mdb-export / engine:                    %8.2f\n", exportMs / engineMs);
        std::printf("ratio (mdb-export - empty process) / engine:  %8.2f\n", (exportMs - spawnMs) / engineMs);
        std::printf("ratio (mdb-export - empty process) / decoding:%8.2f\n", (exportMs - spawnMs) / decodeMs);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
