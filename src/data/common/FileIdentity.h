#pragma once
// Which file a path names: its device and inode. A storage engine takes the
// identity when it opens a file and compares it before every write, so a
// file that another program deleted, moved away or replaced (a save that
// writes a new file and renames it over the old one) is not written into
// unseen: the write is refused with a text naming the file.
//
// Also the checks every engine makes before it opens a path: a path that
// names a FIFO, a socket or a device would block or make no sense, so only
// regular files are opened.

#include <optional>
#include <string>
#include <sys/types.h>

struct TFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const TFileIdentity&) const = default;
};

// The identity of the file `path` names now (links followed); nothing when
// it names no file.
std::optional<TFileIdentity> FileIdentityOf(const std::string& path);
// The identity of the open file `fd`; nothing when fstat fails.
std::optional<TFileIdentity> FileIdentityOfDescriptor(int fd);

// Throws EDatabaseError (FileReplacedText) unless `path` still names the
// file whose identity is `identity`.
void RequireSameFile(const std::string& path, const TFileIdentity& identity);

// "The file '...' was deleted, moved or replaced ..." : the refusal of a
// write into a file that is no longer the one opened.
std::string FileReplacedText(const std::string& path);

// Throws EDatabaseError unless `path` names an existing regular file (links
// followed): "Could not find file '...'." for a missing one, a text saying
// it is a folder, or "The file '...' is not a regular file." for a FIFO,
// socket or device.
void RequireRegularFile(const std::string& path);

// True when the calling thread may create and delete files in the folder
// that holds `path` (its effective rights, so a process that has given up
// its privileges gets the answer that applies to it).
bool FolderWritable(const std::string& path);

// The folder that holds `path` ("." for a bare name).
std::string FolderOf(const std::string& path);
