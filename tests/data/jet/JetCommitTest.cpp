// The all-or-nothing commit: a change reaches the file whole, every failed
// step leaves the file byte for byte as it was and no copy behind, and the
// commit refuses a file that is locked, open in Access or replaced.

#include "Exception.h"
#include "JetCheck.h"
#include "JetCommit.h"
#include "JetFixtures.h"

#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using jetfixture::Path;

constexpr std::size_t kPage = 4096;
constexpr std::uint32_t kChangedPage = 17; // a data page of compIndexTestV2003.mdb

class JetCommitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        original_ = jetfixture::ReadBytes(Path("compIndexTestV2003.mdb"));
        path_ = scratch_.Path("cars.mdb");
        jetfixture::WriteBytes(path_, original_);
        ::chmod(path_.c_str(), 0640);
        image_.page = kChangedPage;
        image_.bytes.assign(original_.begin() + kChangedPage * kPage, original_.begin() + (kChangedPage + 1) * kPage);
        image_.bytes[kPage - 1] ^= 0x5A; // a byte of the last row's data
        changed_ = original_;
        changed_[kChangedPage * kPage + kPage - 1] ^= 0x5A;
    }
    void TearDown() override { SetJetCommitFault(nullptr); }

    // Commits the one changed page; returns the error text, empty on success.
    std::string Commit(const std::function<void(const std::string&)>& check = [](const std::string&) {})
    {
        try {
            TJetWriteLock lock(path_, *FileIdentityOf(path_));
            CommitJetPages(path_, lock, kPage, {image_}, check);
            return {};
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
    }

    // Files in the folder besides cars.mdb (a copy left behind).
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path_).parent_path()))
            if (e.path().filename() != "cars.mdb" && e.path().filename() != "cars.ldb")
                names.push_back(e.path().filename().string());
        return names;
    }

    jetfixture::TScratch scratch_;
    std::string original_, changed_, path_;
    TJetPageImage image_;
};

} // namespace

TEST_F(JetCommitTest, ACommitReplacesTheFileWithItsPermissions)
{
    const TFileIdentity before = *FileIdentityOf(path_);
    ASSERT_EQ(Commit(), "");
    EXPECT_EQ(jetfixture::ReadBytes(path_), changed_);
    EXPECT_FALSE(*FileIdentityOf(path_) == before); // a new file took the name
    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(JetCommitTest, EveryFailedStepLeavesTheOldFileOrTheNewOne)
{
    const struct {
        TJetCommitStep step;
        bool newFile;
        const char* says;
    } cases[] = {
        {TJetCommitStep::Clone, false, "the copy could not be made"},
        {TJetCommitStep::WritePage, false, "a page could not be written"},
        {TJetCommitStep::Check, false, "could not be checked"},
        {TJetCommitStep::FlushCopy, false, "could not be flushed"},
        {TJetCommitStep::Rename, false, "could not take the file's place"},
        {TJetCommitStep::FlushFolder, true, "a power cut now could undo it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.step));
        jetfixture::WriteBytes(path_, original_);
        SetJetCommitFault([&](TJetCommitStep step) { return step == c.step ? EIO : 0; });
        const std::string message = Commit();
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_NE(message.find(path_), std::string::npos) << message;
        EXPECT_TRUE(jetfixture::ReadBytes(path_) == (c.newFile ? changed_ : original_));
        EXPECT_TRUE(Leftovers().empty());
    }
}

TEST_F(JetCommitTest, ARefusedCheckLeavesTheFileUnchanged)
{
    std::string checked;
    const std::string message = Commit([&](const std::string& copy) {
        checked = jetfixture::ReadBytes(copy);
        throw EDatabaseError("refused by the check");
    });
    EXPECT_EQ(message, "refused by the check");
    EXPECT_TRUE(checked == changed_); // the check saw the written copy
    EXPECT_TRUE(jetfixture::ReadBytes(path_) == original_);
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(JetCommitTest, ALockedOpenOrReplacedFileIsRefused)
{
    const TFileIdentity opened = *FileIdentityOf(path_);
    const auto attempt = [&]() -> std::string {
        try {
            TJetWriteLock lock(path_, opened);
            return {};
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
    };
    {
        const int other = ::open(path_.c_str(), O_RDONLY);
        ASSERT_EQ(::flock(other, LOCK_EX), 0);
        EXPECT_NE(attempt().find("is being changed by another program"), std::string::npos);
        ::close(other);
    }
    jetfixture::WriteBytes(scratch_.Path("CARS.LDB"), "");
    EXPECT_NE(attempt().find("open in another program"), std::string::npos);
    std::filesystem::remove(scratch_.Path("CARS.LDB"));
    EXPECT_EQ(attempt(), "");

    std::filesystem::rename(path_, scratch_.Path("old.mdb")); // kept, so its inode is not reused
    jetfixture::WriteBytes(path_, original_);                 // another file under the same name
    EXPECT_EQ(attempt(), FileReplacedText(path_));
    std::filesystem::remove(path_);
    EXPECT_EQ(attempt(), FileReplacedText(path_));
}
