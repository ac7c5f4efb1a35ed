/*
 * Wraps stat, fstat and faccessat for the storage engines: a device and inode identity taken at
 * open, a re-check that throws when the path now names another file or none, refusals of missing,
 * folder and non-regular paths, and a write test on the parent folder.
 */
#include "FileIdentity.h"

#include "Exception.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::optional<TFileIdentity> FileIdentityOf(const std::string& path)
{
    struct stat info {};
    // Any stat failure, not only a missing file, gives nothing.
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return TFileIdentity{info.st_dev, info.st_ino};
}

std::optional<TFileIdentity> FileIdentityOfDescriptor(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return TFileIdentity{info.st_dev, info.st_ino};
}

std::string FileReplacedText(const std::string& path)
{
    return FormatMessage("The file '%s' was deleted, moved or replaced by another program after it was opened. "
                         "The change was not written; open the file again.",
                         {path});
}

void RequireSameFile(const std::string& path, const TFileIdentity& identity)
{
    const auto now = FileIdentityOf(path);
    if (!now || !(*now == identity))
        throw EDatabaseError(FileReplacedText(path));
}

void RequireRegularFile(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // ENOTDIR means some folder part of the path is a file, which is also reported as not
        // found.
        if (errno == ENOENT || errno == ENOTDIR)
            throw EDatabaseError(FormatMessage("Could not find file '%s'.", {path}));
        throw EDatabaseError(FormatMessage("Cannot open file '%s': %s.", {path, std::strerror(errno)}));
    }
    if (S_ISDIR(info.st_mode))
        throw EDatabaseError(FormatMessage("Cannot open '%s': it is a folder, not a database file.", {path}));
    if (!S_ISREG(info.st_mode))
        throw EDatabaseError(FormatMessage("The file '%s' is not a regular file.", {path}));
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // "/db" gives "/", not an empty string.
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool FolderWritable(const std::string& path)
{
    // AT_EACCESS checks the effective ids; X_OK is asked too, as entering the folder is needed to
    // create or delete files in it.
    return ::faccessat(AT_FDCWD, FolderOf(path).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}
