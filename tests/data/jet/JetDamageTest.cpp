// Damaged, truncated, encrypted and password-protected files. Each altered
// copy of a fixture must either read or fail with EDatabaseError; anything
// else (a crash, another exception, a read outside a buffer, which the
// AddressSanitizer build of these tests reports) fails the test.

#include "Exception.h"
#include "JetCatalog.h"
#include "JetFixtures.h"
#include "JetHeader.h"
#include "JetStorage.h"
#include "JetTableReader.h"

#include <cstring>
#include <fcntl.h>
#include <random>
#include <set>
#include <unistd.h>

namespace {

using jetfixture::Path;

enum class TOutcome { Read, Refused };

// Opens the file and reads the tables `names` (those of the unaltered
// fixture) through the engine.
TOutcome ReadEverything(const std::string& path, const std::vector<std::string>& names,
                        std::string* message = nullptr)
{
    try {
        auto engine = OpenJetStorage(path);
        for (const std::string& name : names) {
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

// The same for the many altered copies, but the rows are decoded by the
// engine's own reader and dropped instead of being kept in a TRowStore: the
// row store is not under test here, and a fresh one takes a 1 MiB block per
// text column, a new mapping each time under AddressSanitizer, which would
// make thousands of reads take minutes.
TOutcome DecodeEverything(const std::string& path, const std::vector<std::string>& names)
{
    try {
        auto engine = OpenJetStorage(path); // header and catalog checks
        for (const std::string& name : names)
            engine->OpenTable(name);         // definition checks
        TJetFile file(path); // the engine accepted its header and size
        std::uint8_t header[kJetHeaderBytes];
        file.ReadStart(header);
        file.SetLayout(JetLayout(header[kJetHeaderVersion] == 0 ? TJetVersion::Jet3 : TJetVersion::Jet4));
        TJetLibmdb libmdb(path);
        for (const TJetCatalogTable& table : ReadJetCatalog(file, libmdb)) {
            const TJetTableDef def = ReadJetTable(file, libmdb, table.page);
            TJetTableReader reader(file, libmdb, def);
            reader.ForEachRow([&](const std::vector<TJetField>& fields) {
                for (std::size_t c = 0; c < fields.size(); ++c)
                    reader.Value(c, fields[c]);
            });
        }
        return TOutcome::Read;
    } catch (const EDatabaseError&) {
        return TOutcome::Refused;
    } catch (const EJetDamaged&) {
        return TOutcome::Refused;
    }
}

// A copy of a fixture in a scratch folder, changed a few bytes at a time
// and put back after each change.
class TAlteredCopy
{
public:
    explicit TAlteredCopy(const std::string& fixture)
        : original_(jetfixture::ReadBytes(Path(fixture))), path_(scratch_.Path(fixture)),
          names_(ListJetTables(Path(fixture)))
    {
        jetfixture::WriteBytes(path_, original_);
        fd_ = ::open(path_.c_str(), O_WRONLY);
        FindPagesRead(Path(fixture));
    }
    ~TAlteredCopy() { ::close(fd_); }

    const std::string& Original() const { return original_; }
    const std::string& FilePath() const { return path_; }
    std::size_t PageSize() const { return original_[kJetHeaderVersion] == 0 ? 2048 : 4096; }

    // The pages the engine reads: the definitions of the catalog and of the
    // user tables (with their continuation pages), and the data and
    // long-value pages of those tables.
    const std::vector<std::size_t>& DefinitionPages() const { return definitions_; }
    const std::vector<std::size_t>& DataPages() const { return data_; }

    // Reads everything with byte `at` set to `value`, then restores it.
    void Check(std::size_t at, std::uint8_t value)
    {
        Put(at, char(value));
        const TOutcome outcome = DecodeEverything(path_, names_);
        (void)outcome; // either outcome is fine; reaching here is the test
        Put(at, original_[at]);
    }

private:
    void Put(std::size_t at, char value) { ASSERT_EQ(::pwrite(fd_, &value, 1, off_t(at)), 1); }

    std::uint32_t U32(std::size_t at) const
    {
        std::uint32_t v;
        std::memcpy(&v, original_.data() + at, 4);
        return v;
    }

    void FindPagesRead(const std::string& path)
    {
        TJetFile file(path);
        file.SetLayout(JetLayout(original_[kJetHeaderVersion] == 0 ? TJetVersion::Jet3 : TJetVersion::Jet4));
        TJetLibmdb libmdb(path);
        std::set<std::uint32_t> owners = {kJetCatalogPage};
        for (const TJetCatalogTable& t : ReadJetCatalog(file, libmdb))
            owners.insert(t.page);
        for (std::uint32_t page : owners)
            for (std::uint32_t p = page; p != 0 && definitions_.size() < 100; p = U32(p * PageSize() + 4))
                definitions_.push_back(p);
        const std::uint32_t longValuePage = 0x4C41564C; // "LVAL"
        int longValuePages = 0;
        for (std::size_t p = 1; (p + 1) * PageSize() <= original_.size(); ++p) {
            const std::size_t base = p * PageSize();
            if (original_[base] != 0x01)
                continue;
            const std::uint32_t owner = U32(base + 4);
            if (owners.count(owner) || (owner == longValuePage && longValuePages++ < 8))
                data_.push_back(p);
        }
    }

    jetfixture::TScratch scratch_;
    std::string original_;
    std::string path_;
    std::vector<std::string> names_;
    std::vector<std::size_t> definitions_, data_;
    int fd_ = -1;
};

class JetDamageTest : public ::testing::Test
{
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
            const TOutcome outcome = ReadEverything(path, ListJetTables(Path(file)), &message);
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
        std::vector<std::size_t> pages = copy.DefinitionPages();
        pages.insert(pages.end(), copy.DataPages().begin(), copy.DataPages().end());
        for (const std::size_t page : pages) {
            SCOPED_TRACE(page);
            const std::size_t base = page * copy.PageSize();
            const std::size_t rowCount = base + (copy.PageSize() == 2048 ? 8 : 12);
            const auto was = [&](std::size_t at) { return std::uint8_t(copy.Original()[at]); };
            // The type byte, the owner (or next-page) pointer, the row count
            // and the first row slots.
            for (const std::uint8_t type : {0x00, 0x01, 0x02, 0x05, 0xFF})
                if (type != was(base))
                    copy.Check(base, type);
            for (const std::size_t at : {base + 4, base + 5, base + 6, base + 7, rowCount + 2, rowCount + 3,
                                         rowCount + 4, rowCount + 5})
                copy.Check(at, was(at) ^ 0xFF);
            copy.Check(rowCount, was(rowCount) ^ 0xFF);
            copy.Check(rowCount, std::uint8_t(was(rowCount) + 1));
            copy.Check(rowCount + 1, was(rowCount + 1) ^ 0xFF);
        }
    }
}

TEST_F(JetDamageTest, ChangedTableDefinitionsAreRefusedOrRead)
{
    for (const std::string& file : jetfixture::Files()) {
        SCOPED_TRACE(file);
        TAlteredCopy copy(file);
        for (const std::size_t page : copy.DefinitionPages()) {
            SCOPED_TRACE(page);
            const std::size_t base = page * copy.PageSize();
            // The header (counts, map pointers) byte by byte, two ways; the
            // index and column entries and the names sampled.
            for (std::size_t offset = 0; offset < 700; offset += offset < 64 ? 1 : 5) {
                const std::uint8_t was = std::uint8_t(copy.Original()[base + offset]);
                copy.Check(base + offset, was ^ 0xFF);
                if (offset < 64)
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
        std::vector<std::size_t> pages = copy.DefinitionPages();
        pages.insert(pages.end(), copy.DataPages().begin(), copy.DataPages().end());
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
    // Sets the password "secret" the way the database engine stores it
    // (mdb-reader's getPassword() reads "secret" back from such copies).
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
        ASSERT_EQ(ReadEverything(path, ListJetTables(Path(c.fixture)), &message), TOutcome::Refused);
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
}
