// The consistency checker: every genuine fixture passes (with the one stale
// count found in a fixture pinned below), each kind of damage is reported
// on the page where it lies, and damaged files never crash it (the
// AddressSanitizer build runs these tests too).

#include "JetCheck.h"
#include "JetFixtures.h"

#include <cstring>
#include <functional>
#include <random>

namespace {

using jetfixture::Path;

// What the genuine fixtures really have worth a note, though no damage.
// testV2003.mdb: the definition of the system table on page 3 counts 78
// rows, but its pages 15 and 760 hold 81 live rows, which every reader
// returns; the count is stale in the file, not misread.
const std::vector<std::string> kKnownNotes = {
    "testV2003.mdb: page 3, offset 16: the definition counts 78 rows; the table holds 81",
};

std::vector<std::string> Problems(const std::string& path, const std::string& name,
                                  std::vector<std::string>* notes = nullptr)
{
    std::vector<TJetProblem> noted;
    std::vector<std::string> texts;
    for (const TJetProblem& p : CheckJetFile(path, &noted))
        texts.push_back(name + ": " + p.Text());
    for (const TJetProblem& p : noted)
        if (notes)
            notes->push_back(name + ": " + p.Text());
    return texts;
}

void PutU16(std::string& bytes, std::size_t at, std::uint16_t v)
{
    bytes[at] = char(v & 0xFF);
    bytes[at + 1] = char(v >> 8);
}

std::uint16_t U16(const std::string& bytes, std::size_t at)
{
    return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
}

class JetCheckTest : public ::testing::Test
{
};

} // namespace

TEST_F(JetCheckTest, EveryFixtureIsSound)
{
    std::vector<std::string> found, notes;
    for (const std::string& file : jetfixture::Files())
        for (const std::string& p : Problems(Path(file), file, &notes))
            found.push_back(p);
    EXPECT_EQ(found, std::vector<std::string>());
    EXPECT_EQ(notes, kKnownNotes);
}

TEST_F(JetCheckTest, EachKindOfDamageIsReportedWhereItLies)
{
    constexpr std::size_t P4 = 4096;
    struct Case {
        const char* name;
        const char* fixture;
        std::function<void(std::string&)> damage;
        std::uint32_t page;
        const char* says;
    };
    const auto setBit = [](std::string& b, std::size_t at, int bit) { b[at] = char(b[at] | (1 << bit)); };
    const Case cases[] = {
        {"free-space count of a data page", "compIndexTestV2003.mdb",
         [](std::string& b) { b[17 * P4 + 2] = char(b[17 * P4 + 2] + 1); }, 17, "the free-space count is"},
        {"row count of a definition", "compIndexTestV2003.mdb",
         [](std::string& b) { PutU16(b, 15 * P4 + 16, 513); }, 15, "counts 513 rows; the table holds 512"},
        {"AutoNumber counter below the largest value", "testUnicodeCompV2003.mdb",
         [](std::string& b) { PutU16(b, 53 * P4 + 20, 5); }, 53, "AutoNumber counter is 5, below the largest value used, 8"},
        {"used page marked free", "compIndexTestV2003.mdb",
         [&](std::string& b) {
             const std::size_t map = P4 + U16(b, P4 + 14); // page 1, row 0: type, first page, bitmap
             setBit(b, map + 5 + 17 / 8, 17 % 8);
         },
         17, "the file's map marks it free"},
        {"page on a table's map that is no data page", "compIndexTestV2003.mdb",
         [](std::string& b) { b[18 * P4] = 0x07; }, 18, "is no data page (type 7)"},
        {"slot offset outside the row area", "delTestV2003.mdb",
         [](std::string& b) { PutU16(b, 31 * P4 + 14 + 4, 5); }, 31, "slot 2 starts at 5, outside the free row area"},
        {"live row flagged deleted", "delTestV2003.mdb",
         [&](std::string& b) { setBit(b, 31 * P4 + 15, 7); }, 23, "counts 2 rows; the table holds 1"},
        {"row flagged moved that holds no pointer", "overflowTestV2003.mdb",
         [&](std::string& b) { setBit(b, 27 * P4 + 15, 6); }, 27, "slot 0 points at"},
        {"index entry naming a deleted row", "testUnicodeCompV2003.mdb",
         [&](std::string& b) { setBit(b, 55 * P4 + 15, 7); }, 56, "which holds no live row"},
        {"leaf entries out of order", "compIndexTestV2003.mdb",
         [](std::string& b) { std::swap(b[33 * P4 + 0x1E0 + 4], b[33 * P4 + 0x1E0 + 9]); }, 33,
         "the entries are out of order"},
        {"broken previous-page link", "compIndexTestV2003.mdb",
         [](std::string& b) { b[33 * P4 + 12] = 0; }, 33, "the previous page is 0, not 32"},
        {"node entry unlike its child's last entry", "compIndexTestV2003.mdb",
         [](std::string& b) { b[29 * P4 + 0x1E0 + 8] = 5; }, 29, "differs from the last entry of its child, page 32"},
        {"long value piece missing", "test2V2003.mdb",
         [](std::string& b) {
             for (std::size_t p = 1; (p + 1) * P4 <= b.size(); ++p)
                 if (b[p * P4] == 1 && b.compare(p * P4 + 4, 4, "LVAL") == 0)
                     PutU16(b, p * P4 + 12, 0);
         },
         0, "RESERVED_BINARY_DATA"},
    };
    jetfixture::TScratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = jetfixture::ReadBytes(Path(c.fixture));
        c.damage(bytes);
        const std::string path = scratch.Path(c.fixture);
        jetfixture::WriteBytes(path, bytes);
        const std::vector<TJetProblem> problems = CheckJetFile(path);
        bool found = false;
        for (const TJetProblem& p : problems)
            found = found || ((c.page == 0 || p.page == c.page) && p.what.find(c.says) != std::string::npos);
        std::string all;
        for (const TJetProblem& p : problems)
            all += p.Text() + "\n";
        EXPECT_TRUE(found) << all;
    }
}

// A short run with a fixed seed; for longer runs by hand set
// JET_FUZZ_ROUNDS (and JET_FUZZ_SEED). Each round changes one to four bytes
// of one page.
TEST_F(JetCheckTest, RandomDamageNeverCrashesTheChecker)
{
    const char* seed = std::getenv("JET_FUZZ_SEED");
    const char* rounds = std::getenv("JET_FUZZ_ROUNDS");
    std::mt19937 random(seed ? unsigned(std::atoi(seed)) : 1414u);
    const int roundCount = rounds ? std::atoi(rounds) : 40;
    jetfixture::TScratch scratch;
    for (const char* fixture : {"testV1997.mdb", "compIndexTestV2003.mdb", "overflowTestV2003.mdb", "test2V2003.mdb"}) {
        SCOPED_TRACE(fixture);
        const std::string original = jetfixture::ReadBytes(Path(fixture));
        const std::size_t pageSize = original[0x14] == 0 ? 2048 : 4096;
        const std::string path = scratch.Path(fixture);
        int reported = 0;
        for (int round = 0; round < roundCount; ++round) {
            std::string bytes = original;
            const std::size_t page = 1 + random() % (bytes.size() / pageSize - 1);
            for (int n = 1 + int(random() % 4); n > 0; --n)
                bytes[page * pageSize + random() % pageSize] = char(random());
            jetfixture::WriteBytes(path, bytes);
            reported += CheckJetFile(path).empty() ? 0 : 1;
        }
        EXPECT_GT(reported, 0); // some of the damage lands where it shows
    }
}
