// The all-or-nothing commit of JetCommit.h.
//
//   lock      flock(LOCK_EX | LOCK_NB) on the file; refuse beside a ".ldb"
//             lock file (Access has the file open) or when the path names
//             another file than the one opened; remove copies that a killed
//             commit left behind
//   clone     mkstemp ".<name>.commit-XXXXXX" in the same folder, fchmod to the
//             file's mode, FICLONE, else copy_file_range, else read/write
//   write     pwrite each changed page (pages after the end lengthen the copy)
//   check     the caller's check on the copy
//   flush     fsync the copy
//   rename    rename the copy over the file (atomic within a folder)
//   flush     fsync the folder, so the rename itself survives a power cut
//
// Until the rename the user's file is untouched; a failure removes the copy.
// After the rename only the folder's flush can fail: the new file is then in
// place but perhaps not yet durable, and the error says so.

#include "JetCommit.h"

#include "Exception.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <set>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The start of the name of a commit's copy of `file`, beside it; mkstemp
// fills in six characters after it.
std::string CopyPrefix(const std::filesystem::path& file)
{
    return "." + file.filename().string() + ".commit-";
}

std::function<int(TJetCommitStep)>& Fault()
{
    static std::function<int(TJetCommitStep)> fault;
    return fault;
}

bool lastCloned = false;

// 0, or the errno a test injects for `step`.
int Injected(TJetCommitStep step)
{
    return Fault() ? Fault()(step) : 0;
}

std::string Reason(int error) { return std::strerror(error); }

[[noreturn]] void Fail(const std::string& path, const std::string& what, int error)
{
    throw EDatabaseError(FormatMessage("The change was not written to '%s': %s (%s). The file is unchanged.",
                                       {path, what, Reason(error)}));
}

bool LockFileBeside(const std::filesystem::path& file)
{
    const std::string stem = file.stem().string();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path().empty() ? "." : file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != stem.size() + 4)
            continue;
        std::string lower = name;
        for (char& c : lower)
            c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        std::string want = stem + ".ldb";
        for (char& c : want)
            c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        if (lower == want)
            return true;
    }
    return false;
}

// Copies all of `from` into `to` (both open, `to` empty).
int CopyData(int from, int to, off_t size)
{
    off_t done = 0;
    while (done < size) {
        loff_t in = done, out = done;
        const ssize_t n = ::copy_file_range(from, &in, to, &out, std::size_t(size - done), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    std::vector<char> buffer(1 << 20);
    while (done < size) {
        const ssize_t n = ::pread(from, buffer.data(), std::min<std::size_t>(buffer.size(), std::size_t(size - done)), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0 ? EIO : errno;
        for (ssize_t w = 0; w < n;) {
            const ssize_t m = ::pwrite(to, buffer.data() + w, std::size_t(n - w), done + w);
            if (m < 0 && errno == EINTR)
                continue;
            if (m <= 0)
                return m == 0 ? EIO : errno;
            w += m;
        }
        done += n;
    }
    return 0;
}

class TCopy
{
public:
    explicit TCopy(const std::string& path) : path_(path) {}
    ~TCopy()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!name_.empty())
            ::unlink(name_.c_str());
    }
    void Create(const std::filesystem::path& file)
    {
        std::string pattern =
            (file.parent_path() / (CopyPrefix(file) + "XXXXXX")).string();
        fd_ = ::mkstemp(pattern.data());
        if (fd_ < 0)
            Fail(path_, "no copy could be made in its folder", errno);
        name_ = pattern;
    }
    void Kept() { name_.clear(); } // renamed: nothing to remove
    int Fd() const { return fd_; }
    const std::string& Name() const { return name_; }

private:
    std::string path_;
    std::string name_;
    int fd_ = -1;
};

// Copies a killed commit left behind (".<name>.commit-XXXXXX"). Only called
// with the file's lock held: no commit of ours is then under way. The word
// "commit" in the name keeps a user's own ".cars.mdb.backup" out of reach.
void RemoveStaleCopies(const std::string& path)
{
    const std::filesystem::path file(path);
    const std::string prefix = CopyPrefix(file);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path().empty() ? "." : file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 && entry.is_regular_file(ec))
            std::filesystem::remove(entry.path(), ec);
    }
}

// Whether `path` still names the file open as `fd`.
bool StillNamed(const std::string& path, int fd)
{
    const std::optional<TFileIdentity> named = FileIdentityOf(path);
    const std::optional<TFileIdentity> held = FileIdentityOfDescriptor(fd);
    return named && held && *named == *held;
}

} // namespace

void RemoveJetLeftoverCopies(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Only the holder of the file's lock writes a copy of it; a lock we get
    // at once on the file the path still names means no commit is under
    // way, and none can start until we let go.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(path, fd))
        RemoveStaleCopies(path);
    ::close(fd); // releases the lock
}

void SetJetCommitFault(std::function<int(TJetCommitStep)> fault)
{
    Fault() = std::move(fault);
}

bool LastJetCommitCloned()
{
    return lastCloned;
}

TJetWriteLock::TJetWriteLock(const std::string& path, const TFileIdentity& expected)
{
    if (LockFileBeside(path))
        throw EDatabaseError(FormatMessage("The file '%s' is open in another program (its lock file .ldb lies "
                                           "beside it). The change was not written.", {path}));
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0 && (errno == ENOENT || errno == ENOTDIR))
        throw EDatabaseError(FileReplacedText(path));
    if (fd_ < 0)
        throw EDatabaseError(FormatMessage("The file '%s' cannot be opened for the change: %s.", {path, Reason(errno)}));
    const std::optional<TFileIdentity> opened = FileIdentityOfDescriptor(fd_);
    if (!opened || !(*opened == expected)) {
        ::close(fd_);
        throw EDatabaseError(FileReplacedText(path));
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd_);
        if (error == EWOULDBLOCK)
            throw EDatabaseError(FormatMessage("The file '%s' is being changed by another program. "
                                               "The change was not written.", {path}));
        throw EDatabaseError(FormatMessage("The file '%s' cannot be locked: %s.", {path, Reason(error)}));
    }
    // Another writer may have renamed its new file over the path between the
    // look above and the lock (and then let go of the old file's lock): a
    // change made on the old file would undo its change.
    if (!StillNamed(path, fd_)) {
        ::close(fd_);
        throw EDatabaseError(FileReplacedText(path));
    }
    RemoveStaleCopies(path);
}

TJetWriteLock::~TJetWriteLock()
{
    ::close(fd_); // releases the lock
}

TFileIdentity CommitJetPages(const std::string& path, const TJetWriteLock& lock, std::size_t pageSize,
                                const std::vector<TJetPageImage>& pages,
                                const std::function<void(const std::string& copy)>& check,
                                TFileIdentity* renamed)
{
    const std::filesystem::path file(path);
    struct stat info {};
    if (::fstat(lock.Fd(), &info) != 0)
        Fail(path, "its size cannot be read", errno);

    TCopy copy(path);
    copy.Create(file);
    ::fchmod(copy.Fd(), info.st_mode & 07777);
    if (::fchown(copy.Fd(), info.st_uid, info.st_gid) != 0) {
        // Another owner's file in a folder we may write: the copy stays ours.
    }

    int error = Injected(TJetCommitStep::Clone);
    lastCloned = false;
    if (!error) {
        if (::ioctl(copy.Fd(), FICLONE, lock.Fd()) == 0)
            lastCloned = true;
        else
            error = CopyData(lock.Fd(), copy.Fd(), info.st_size);
    }
    if (error)
        Fail(path, "the copy could not be made", error);

    // Pages after the end of the file make it longer; they must follow it
    // without a gap.
    const std::uint64_t pageCount = std::uint64_t(info.st_size) / pageSize;
    std::set<std::uint64_t> added;
    for (const TJetPageImage& image : pages)
        if (image.page >= pageCount)
            added.insert(image.page);
    if (!added.empty() && *added.rbegin() != pageCount + added.size() - 1)
        Fail(path, "a page to write lies outside the file", EINVAL);
    for (const TJetPageImage& image : pages) {
        if (image.bytes.size() != pageSize)
            Fail(path, "a page to write lies outside the file", EINVAL);
        error = Injected(TJetCommitStep::WritePage);
        for (std::size_t done = 0; !error && done < pageSize;) {
            const ssize_t n = ::pwrite(copy.Fd(), image.bytes.data() + done, pageSize - done,
                                       off_t(image.page) * off_t(pageSize) + off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                error = n == 0 ? EIO : errno;
            else
                done += std::size_t(n);
        }
        if (error)
            Fail(path, "a page could not be written", error);
    }

    if ((error = Injected(TJetCommitStep::Check)) != 0)
        Fail(path, "the written copy could not be checked", error);
    check(copy.Name());

    if ((error = Injected(TJetCommitStep::FlushCopy)) != 0 || ::fsync(copy.Fd()) != 0)
        Fail(path, "the copy could not be flushed to the disk", error ? error : errno);
    struct stat written {};
    if (::fstat(copy.Fd(), &written) != 0)
        Fail(path, "the copy cannot be found", errno);

    if ((error = Injected(TJetCommitStep::Rename)) != 0 || ::rename(copy.Name().c_str(), path.c_str()) != 0)
        Fail(path, "the copy could not take the file's place", error ? error : errno);
    copy.Kept();
    if (renamed)
        *renamed = {written.st_dev, written.st_ino};

    const std::string folder = file.parent_path().empty() ? "." : file.parent_path().string();
    error = Injected(TJetCommitStep::FlushFolder);
    const int dir = error ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!error && (dir < 0 || ::fsync(dir) != 0))
        error = errno;
    if (dir >= 0)
        ::close(dir);
    if (error)
        throw EDatabaseError(FormatMessage("The change was written to '%s', but its folder could not be flushed "
                                           "to the disk (%s): a power cut now could undo it.", {path, Reason(error)}));
    return {written.st_dev, written.st_ino};
}
