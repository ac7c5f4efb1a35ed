// Picks the storage engine by the file's first bytes: a SQLite 3 header or a
// Jet header. The checks before that give each common failure its own text;
// only regular files are read at all. A server address goes to the server's
// engine.

#include "OpenStorage.h"

#include "Exception.h"
#include "FileIdentity.h"
#include "JetStorage.h"
#include "PgStorage.h"
#include "SqliteStorage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsServerPath(const std::string& path)
{
    return IsServerAddress(path);
}

std::unique_ptr<TStorageEngine> OpenStorage(const std::string& path, int commandTimeoutMs)
{
    if (IsServerAddress(path)) {
        TPgSettings settings;
        settings.commandTimeoutMs = commandTimeoutMs;
        return OpenPgStorage(path, settings);
    }
    // Before anything reads it: a FIFO or a device would block the read.
    RequireRegularFile(path);

    // O_NONBLOCK: should the path have become a FIFO since the check, the
    // open returns at once and fstat tells.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw EDatabaseError(FormatMessage("Cannot open file '%s': %s.", {path, std::strerror(errno)}));
    struct stat info {};
    char header[128] = {};
    ssize_t got = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        got = ::pread(fd, header, sizeof header, 0);
    const int error = errno;
    ::close(fd);
    if (!S_ISREG(info.st_mode))
        throw EDatabaseError(FormatMessage("The file '%s' is not a regular file.", {path}));
    if (got < 0)
        throw EDatabaseError(FormatMessage("Cannot open file '%s': %s.", {path, std::strerror(error)}));
    const std::string_view head(header, std::size_t(got));
    if (head.empty())
        throw EDatabaseError(FormatMessage("The file '%s' is not a database: the file is empty.", {path}));
    if (LooksLikeSqlite(head))
        return OpenSqliteStorage(path);
    if (LooksLikeJet(head))
        return OpenJetStorage(path);
    throw EDatabaseError(FormatMessage("The file '%s' is not a database: its format is not recognised.", {path}));
}
