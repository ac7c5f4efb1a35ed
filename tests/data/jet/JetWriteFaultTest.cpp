// Faults and kills during inserts, deletes and index page splits: a failed
// step of the commit leaves the file byte for byte as it was (and nothing
// beside it), and a process killed at a random moment while adding records
// leaves a file that passes the checker, with every index holding exactly
// the keys of the rows.

#include "Exception.h"
#include "JetCheck.h"
#include "JetCommit.h"
#include "JetIndexCheck.h"
#include "JetPageCommit.h"
#include "JetStorage.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using jetfixture::IndexMismatches;
using jetfixture::Path;

// Opens `table` of `path` and reads it.
std::unique_ptr<TStorageEngine> Open(const std::string& path, const std::string& table, TRowStore& rows,
                                     TTableSchema& schema)
{
    auto engine = OpenJetStorage(path);
    schema = engine->OpenTable(table);
    engine->ReadAll(rows);
    return engine;
}

// Adds `count` records to Table3 of an Access 97 copy (an AutoNumber
// primary key and a text).
void InsertMany(const std::string& path, int count)
{
    TRowStore rows;
    TTableSchema schema;
    auto engine = Open(path, "Table3", rows, schema);
    for (int i = 0; i < count; ++i) {
        std::vector<TValue> values(schema.columns.size());
        values[ColumnIndex(schema, "b")] = TValue::Text("car");
        std::int64_t key = 0;
        engine->Insert(values, key);
    }
}

} // namespace

TEST(JetWriteFaults, AFailedStepOfAnInsertADeleteOrASplitLeavesTheFileAsItWas)
{
    using TWrite = std::function<void(TStorageEngine&, TRowStore&, const TTableSchema&)>;
    const std::pair<const char*, TWrite> writes[] = {
        {"an indexed edit that splits a leaf",
         [](TStorageEngine& e, TRowStore& rows, const TTableSchema& schema) {
             std::vector<TValue> after = rows.GetRow(7);
             after[ColumnIndex(schema, "CD_AGENTE")] = TValue::Integer(20000000);
             e.Update(rows.Key(7), rows.GetRow(7), after);
         }},
        {"an insert",
         [](TStorageEngine& e, TRowStore&, const TTableSchema& schema) {
             std::vector<TValue> values(schema.columns.size());
             values[ColumnIndex(schema, "CD_AGENTE")] = TValue::Integer(4711);
             std::int64_t key = 0;
             e.Insert(values, key);
         }},
        {"a delete", [](TStorageEngine& e, TRowStore& rows, const TTableSchema&) {
             e.Delete(rows.Key(0), rows.GetRow(0));
         }},
    };
    struct TFault {
        TJetCommitStep step;
        int call; // fails the call-th time the step comes (the second page written, ...)
    };
    const TFault faults[] = {{TJetCommitStep::Clone, 1},     {TJetCommitStep::WritePage, 1},
                             {TJetCommitStep::WritePage, 2}, {TJetCommitStep::Check, 1},
                             {TJetCommitStep::FlushCopy, 1}, {TJetCommitStep::Rename, 1}};
    const std::string original = jetfixture::ReadBytes(Path("compIndexTestV2003.mdb"));
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        for (const TFault& fault : faults) {
            SCOPED_TRACE(int(fault.step) * 10 + fault.call);
            jetfixture::TScratch scratch;
            const std::string path = scratch.Path("cars.mdb");
            jetfixture::WriteBytes(path, original);
            TRowStore rows;
            TTableSchema schema;
            auto engine = Open(path, "Table1", rows, schema);
            int calls = 0;
            SetJetCommitFault([&](TJetCommitStep s) { return s == fault.step && ++calls == fault.call ? ENOSPC : 0; });
            EXPECT_THROW(write(*engine, rows, schema), EDatabaseError);
            SetJetCommitFault(nullptr);
            EXPECT_TRUE(jetfixture::ReadBytes(path) == original);
            for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
                EXPECT_EQ(entry.path().filename(), "cars.mdb");
            // The engine goes on: the same write succeeds.
            write(*engine, rows, schema);
            EXPECT_FALSE(jetfixture::ReadBytes(path) == original);
            EXPECT_EQ(JetProblemTexts(path), std::vector<std::string>());
            EXPECT_EQ(IndexMismatches(path), std::vector<std::string>());
        }
    }
}

TEST(JetWriteFaults, AKillWhileAddingRecordsLeavesASoundFile)
{
    jetfixture::TScratch scratch;
    const std::string path = scratch.Path("cars.mdb");
    const std::string original = jetfixture::ReadBytes(Path("testV1997.mdb"));
    const std::vector<std::string> expectedProblems = JetProblemTexts(Path("testV1997.mdb"));

    // The time of a few inserts here: the kills fall anywhere in them.
    jetfixture::WriteBytes(path, original);
    const auto start = std::chrono::steady_clock::now();
    InsertMany(path, 5);
    const auto five = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

    std::mt19937 random(19);
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE(trial);
        jetfixture::WriteBytes(path, original);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                InsertMany(path, 100);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        ::usleep(useconds_t(random() % std::uint64_t(std::max<std::int64_t>(2 * five.count(), 1000))));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        EXPECT_EQ(JetProblemTexts(path), expectedProblems);
        EXPECT_EQ(IndexMismatches(path), std::vector<std::string>());
    }
}
