// Kills during commits: a child process sets out to post 200 updates of
// one value, alternating between two values, and is killed (SIGKILL) at a
// random moment; the file must then pass the checker and hold one of the two
// values (or the one it had before the first commit). A failed step of a
// commit inside an update leaves the file byte for byte as it was, and the
// engine goes on writing afterwards.

#include "Exception.h"
#include "JetCheck.h"
#include "JetCommit.h"
#include "JetFixtures.h"
#include "JetPageCommit.h"
#include "JetStorage.h"

#include <chrono>
#include <filesystem>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using jetfixture::Path;

constexpr const char* kFixture = "testV1997.mdb"; // small (Jet 3), so 200 commits take little time
constexpr std::size_t kColumn = 4; // E, a long no index covers
constexpr int kCommits = 200;

// Posts `commits` updates of column E of the first row: 111, 222, 111, ...
void PostMany(const std::string& path, int commits = kCommits)
{
    auto engine = OpenJetStorage(path);
    engine->OpenTable("Table1");
    TRowStore rows;
    engine->ReadAll(rows);
    std::vector<TValue> current = rows.GetRow(0);
    for (int i = 0; i < commits; ++i) {
        std::vector<TValue> next = current;
        next[kColumn] = TValue::Integer(i % 2 ? 222 : 111);
        current = engine->Update(rows.Key(0), current, next);
    }
}

std::int64_t StoredValue(const std::string& path)
{
    auto engine = OpenJetStorage(path);
    engine->OpenTable("Table1");
    TRowStore rows;
    engine->ReadAll(rows);
    return rows.Get(0, kColumn).AsInteger();
}

class JetKillTest : public ::testing::Test
{
};

} // namespace

TEST_F(JetKillTest, AKillDuringCommitsLeavesASoundFileWithEitherValue)
{
    jetfixture::TScratch scratch;
    const std::string path = scratch.Path("cars.mdb");
    const std::string original = jetfixture::ReadBytes(Path(kFixture));
    const std::vector<std::string> expectedProblems = JetProblemTexts(Path(kFixture));
    const std::int64_t before = StoredValue(Path(kFixture));

    // The time of one commit here. The kills fall anywhere in the first 20
    // commits: every moment of a commit is as likely, and the run stays
    // short. For longer runs by hand set JET_KILL_TRIALS.
    jetfixture::WriteBytes(path, original);
    const auto start = std::chrono::steady_clock::now();
    PostMany(path, 10);
    const auto ten = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_EQ(StoredValue(path), 222);

    const char* trials = std::getenv("JET_KILL_TRIALS");
    std::mt19937 random(200);
    for (int trial = 0; trial < (trials ? std::atoi(trials) : 10); ++trial) {
        SCOPED_TRACE(trial);
        jetfixture::WriteBytes(path, original);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                PostMany(path);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        ::usleep(useconds_t(random() % std::uint64_t(std::max<std::int64_t>(2 * ten.count(), 1000))));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));

        EXPECT_EQ(JetProblemTexts(path), expectedProblems);
        const std::int64_t value = StoredValue(path);
        EXPECT_TRUE(value == before || value == 111 || value == 222) << value;
    }
    // The next commit removes the copy a kill may have left behind.
    {
        auto engine = OpenJetStorage(path);
        engine->OpenTable("Table1");
        TRowStore rows;
        engine->ReadAll(rows);
        std::vector<TValue> next = rows.GetRow(0);
        next[kColumn] = TValue::Integer(333);
        engine->Update(rows.Key(0), rows.GetRow(0), next);
    }

    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        if (entry.path().filename() != "cars.mdb")
            ADD_FAILURE() << "left behind: " << entry.path().filename();

}

TEST_F(JetKillTest, AFailedCommitInsideAnUpdateLeavesTheFileAndTheEngineCanGoOn)
{
    jetfixture::TScratch scratch;
    const std::string path = scratch.Path("cars.mdb");
    const std::string original = jetfixture::ReadBytes(Path(kFixture));
    jetfixture::WriteBytes(path, original);
    auto engine = OpenJetStorage(path);
    engine->OpenTable("Table1");
    TRowStore rows;
    engine->ReadAll(rows);
    std::vector<TValue> next = rows.GetRow(0);
    next[kColumn] = TValue::Integer(5);
    for (const TJetCommitStep step : {TJetCommitStep::Clone, TJetCommitStep::WritePage, TJetCommitStep::Check,
                                      TJetCommitStep::FlushCopy, TJetCommitStep::Rename}) {
        SCOPED_TRACE(int(step));
        SetJetCommitFault([&](TJetCommitStep s) { return s == step ? ENOSPC : 0; });
        EXPECT_THROW(engine->Update(rows.Key(0), rows.GetRow(0), next), EDatabaseError);
        SetJetCommitFault(nullptr);
        EXPECT_TRUE(jetfixture::ReadBytes(path) == original);
    }
    EXPECT_EQ(engine->Update(rows.Key(0), rows.GetRow(0), next)[kColumn], TValue::Integer(5));
    EXPECT_EQ(StoredValue(path), 5);
}
