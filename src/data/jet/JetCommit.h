#pragma once
// Writing changed pages to a Jet file all or nothing. The user's file is
// never written in place: the pages go into a copy in the same folder, the
// copy is checked and flushed, then renamed over the file, and the folder
// is flushed. Any reader sees the old file or the new one, whatever fails
// or crashes on the way.

#include "FileIdentity.h"

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct TJetPageImage {
    std::uint32_t page = 0;
    std::vector<std::uint8_t> bytes; // a whole page
};

// The steps of a commit, in order, for fault injection in tests.
enum class TJetCommitStep { Clone, WritePage, Check, FlushCopy, Rename, FlushFolder };

// Holds the exclusive advisory lock (flock) on a Jet file for one write.
// Throws EDatabaseError when the file is locked by another program, when an
// Access lock file ("<name>.ldb", any letter case) lies beside it, or when
// the path no longer names the file `expected` (it was deleted, moved or
// replaced since it was opened, or while the lock was being taken:
// FileReplacedText). Once locked, it removes the copies that a killed
// commit left in the folder.
class TJetWriteLock
{
public:
    TJetWriteLock(const std::string& path, const TFileIdentity& expected);
    ~TJetWriteLock();
    TJetWriteLock(const TJetWriteLock&) = delete;
    TJetWriteLock& operator=(const TJetWriteLock&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Removes the copies that a killed commit left beside the file `path`
// (".<name>.commit-XXXXXX"), but only when no other program is writing it: when its
// write lock can be taken at once and the path still names the locked file.
// Otherwise, or on any error, nothing is removed.
void RemoveJetLeftoverCopies(const std::string& path);

// Writes `pages` into a copy of the locked file (pages past its end grow
// the copy; they must follow the end without a gap) (FICLONE where the file
// system shares data blocks, a plain copy otherwise; the copy gets the
// file's permissions), calls `check` with the copy's path (it throws to
// refuse the copy), flushes the copy, renames it over `path` and flushes
// the folder. Returns the identity of the new file. On any failure before
// the rename the copy is removed and EDatabaseError is thrown; the file is
// then byte for byte as it was. When only the folder's flush fails the new
// file is in place: `renamed` (when given) holds its identity, and
// EDatabaseError says the change may not survive a power cut.
// Pages numbered from the file's page count on lengthen it; they must
// follow one another without a gap.
// REQUIRES: `lock` holds the file `path` names; `pageSize` divides its size.
TFileIdentity CommitJetPages(const std::string& path, const TJetWriteLock& lock, std::size_t pageSize,
                                const std::vector<TJetPageImage>& pages,
                                const std::function<void(const std::string& copy)>& check,
                                TFileIdentity* renamed = nullptr);

// For tests: called before each step of every commit; a non-zero return is
// taken as the errno with which that step's system call failed.
void SetJetCommitFault(std::function<int(TJetCommitStep)> fault);

// For tests and the benchmark: whether the last commit cloned the file.
bool LastJetCommitCloned();
