// Damaged, truncated, encrypted and password-protected files. Each altered
// copy of a fixture must either read or fail with EDatabaseError; anything
// else (a crash, another exception, a read outside a buffer, which the
// AddressSanitizer build of these tests reports) fails the test.

#include "Exception.h"
#include "JetFixtures.h"
#include "JetHeader.h"
#include "JetStorage.h"

#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

using jetfixture::Path;

enum class TOutcome { Read, Refused };

// Opens the file and reads every table through the engine.
TOutcome ReadEverything(const std::string& path, std::string* message = nullptr)
{
    try {
        auto engine = OpenJetStorage(path);
        for (const std::string& name : ListJetTables(path)) {
            engine->OpenTable(name);
            TRowStore rows;
            engine->ReadAll(rows);
        }
        return TOutcome::Read;
    } catch (const EDatabaseError& e) {
        if (message)
            *message = e.Message();
        return TOutcome::Refused;
    }
}

// A copy of a fixture in a scratch folder, changed a few bytes at a time
// and put back after each change.
class TAlteredCopy
{
public:
    explicit TAlteredCopy(const std::string& fixture)
        : original_(jetfixture::ReadBytes(Path(fixture))), path_(scratch_.Path(fixture))
    {
        jetfixture::WriteBytes(path_, original_);
        fd_ = ::open(path_.c_str(), O_WRONLY);
    }
    ~TAlteredCopy() { ::close(fd_); }

    const std::string& Original() const { return original_; }
    const std::string& FilePath() const { return path_; }
    std::size_t PageSize() const { return original_[kJetHeaderVersion] == 0 ? 2048 : 4096; }

    // Page numbers whose type byte is one of `types`.
    std::vector<std::size_t> Pages(std::initializer_list<int> types) const
    {
        std::vector<std::size_t> pages;
        for (std::size_t p = 1; p * PageSize() < original_.size(); ++p)
            for (int type : types)
                if (std::uint8_t(original_[p * PageSize()]) == type)
                    pages.push_back(p);
        return pages;
    }

    // Reads everything with byte `at` set to `value`, then restores it.
    void Check(std::size_t at, std::uint8_t value)
    {
        Put(at, char(value));
        const TOutcome outcome = ReadEverything(path_);
        (void)outcome; // either outcome is fine; reaching here is the test
        Put(at, original_[at]);
    }

private:
    void Put(std::size_t at, char value) { ASSERT_EQ(::pwrite(fd_, &value, 1, off_t(at)), 1); }

    jetfixture::TScratch scratch_;
    std::string original_;
    std::string path_;
    int fd_ = -1;
};

class JetDamageTest : public ::testing::Test
{
protected:
    void SetUp() override { SKIP_WITHOUT_JET_FIXTURES(); }
};

} // namespace

TEST_F(JetDamageTest, TruncatedFilesAreRefusedOrRead)
{
    jetfixture::TScratch scratch;
    for (const std::string& file : jetfixture::Files()) {
        SCOPED_TRACE(file);
        const std::string bytes = jetfixture::ReadBytes(Path(file));
        const std::size_t page = bytes[kJetHeaderVersion] == 0 ? 2048 : 4096;
        const std::size_t cuts[] = {1, 21, 100, page - 1, page, page + 1, 2 * page, 3 * page - 7, 3 * page,
                                    bytes.size() / 2, bytes.size() - page, bytes.size() - 1};
        for (const std::size_t cut : cuts) {
            SCOPED_TRACE(cut);
            const std::string path = scratch.Path(file);
            jetfixture::WriteBytes(path, bytes.substr(0, cut));
            std::string message;
            const TOutcome outcome = ReadEverything(path, &message);
            if (cut % page != 0 || cut < 3 * page) {
                // Not whole pages, or no room for the catalog: always refused.
                ASSERT_EQ(outcome, TOutcome::Refused);
                EXPECT_NE(message.find(path), std::string::npos) << message;
                EXPECT_TRUE(message.find("truncated") != std::string::npos ||
                            message.find("not an Access database") != std::string::npos ||
                            message.find("ends inside the database header") != std::string::npos)
                    << message;
            }
        }
    }
}

TEST_F(JetDamageTest, ChangedPageHeadersAreRefusedOrRead)
{
    for (const std::string& file : jetfixture::Files()) {
        SCOPED_TRACE(file);
        TAlteredCopy copy(file);
        for (const std::size_t page : copy.Pages({0x01, 0x02})) {
            SCOPED_TRACE(page);
            const std::size_t base = page * copy.PageSize();
            const std::size_t rowCount = base + (copy.PageSize() == 2048 ? 8 : 12);
            // Type byte, owner or next-page pointer, row count, first row slots.
            for (const std::size_t at : {base, base + 4, base + 5, base + 6, base + 7, rowCount, rowCount + 1,
                                         rowCount + 2, rowCount + 3, rowCount + 4, rowCount + 5}) {
                const std::uint8_t was = std::uint8_t(copy.Original()[at]);
                copy.Check(at, was ^ 0xFF);
                copy.Check(at, std::uint8_t(was + 1));
            }
            copy.Check(base, 0x01);
            copy.Check(base, 0x02);
        }
    }
}

TEST_F(JetDamageTest, ChangedTableDefinitionsAreRefusedOrRead)
{
    for (const std::string& file : jetfixture::Files()) {
        SCOPED_TRACE(file);
        TAlteredCopy copy(file);
        for (const std::size_t page : copy.Pages({0x02})) {
            SCOPED_TRACE(page);
            const std::size_t base = page * copy.PageSize();
            // The header and column entries byte by byte, the rest sampled.
            const std::size_t end = std::min(copy.PageSize(), std::size_t(700));
            for (std::size_t offset = 0; offset < end; offset += offset < 128 ? 1 : 3) {
                const std::uint8_t was = std::uint8_t(copy.Original()[base + offset]);
                copy.Check(base + offset, was ^ 0xFF);
                if (offset < 128)
                    copy.Check(base + offset, std::uint8_t(was + 1));
            }
        }
    }
}

TEST_F(JetDamageTest, RandomlyChangedBytesAreRefusedOrRead)
{
    std::mt19937 random(20240605);
    for (const std::string& file : jetfixture::Files()) {
        SCOPED_TRACE(file);
        TAlteredCopy copy(file);
        const std::vector<std::size_t> pages = copy.Pages({0x01, 0x02, 0x05});
        for (int round = 0; round < 150; ++round) {
            const std::size_t page = pages[random() % pages.size()];
            const std::size_t at = page * copy.PageSize() + random() % copy.PageSize();
            SCOPED_TRACE(at);
            copy.Check(at, std::uint8_t(random()));
        }
    }
}

TEST_F(JetDamageTest, EncryptedAndPasswordProtectedFilesAreRefused)
{
    jetfixture::TScratch scratch;
    struct Case { const char* name; const char* fixture; std::function<void(std::string&)> change; const char* says; };
    const auto masked = [](std::string& bytes, const std::function<void(std::uint8_t*, TJetVersion)>& change) {
        auto* page = reinterpret_cast<std::uint8_t*>(bytes.data());
        const TJetVersion version = page[kJetHeaderVersion] == 0 ? TJetVersion::Jet3 : TJetVersion::Jet4;
        ToggleJetHeaderMask({page, kJetHeaderBytes}, version);
        change(page, version);
        ToggleJetHeaderMask({page, kJetHeaderBytes}, version);
    };
    // Sets the password "secret" the way the database engine stores it.
    const auto setPassword = [&](std::string& bytes) {
        masked(bytes, [](std::uint8_t* h, TJetVersion version) {
            const std::string password = "secret";
            for (std::size_t i = 0; i < password.size(); ++i) {
                if (version == TJetVersion::Jet3)
                    h[kJetHeaderPassword + i] = std::uint8_t(password[i]);
                else // UCS-2, still under the creation-date mask
                    h[kJetHeaderPassword + 2 * i] ^= std::uint8_t(password[i]);
            }
        });
    };
    const auto setKey = [&](std::string& bytes) {
        masked(bytes, [](std::uint8_t* h, TJetVersion) { h[kJetHeaderKey] = 0x3D; h[kJetHeaderKey + 3] = 0x11; });
    };
    const Case cases[] = {
        {"encrypted Jet 4", "testV2003.mdb", setKey, "is encrypted"},
        {"encrypted Jet 3", "testV1997.mdb", setKey, "is encrypted"},
        {"password Jet 4", "testV2003.mdb", setPassword, "protected by a password"},
        {"password Jet 3", "compIndexTestV1997.mdb", setPassword, "protected by a password"},
        {"Access 2007", "empty2003.mdb", [](std::string& b) { b.replace(13, 3, "ACE"); b[kJetHeaderVersion] = 2; },
         "Access 2007 or later"},
        {"unknown version", "empty2003.mdb", [](std::string& b) { b[kJetHeaderVersion] = 9; }, "unknown Jet version"},
        {"no database", "empty2003.mdb", [](std::string& b) { b[5] = 'X'; }, "not an Access database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = jetfixture::ReadBytes(Path(c.fixture));
        c.change(bytes);
        const std::string path = scratch.Path(c.fixture);
        jetfixture::WriteBytes(path, bytes);
        std::string message;
        ASSERT_EQ(ReadEverything(path, &message), TOutcome::Refused);
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
}
