// Picks the storage engine by the file's first bytes: a SQLite 3 header or a
// Jet header. The checks before that give each common failure its own text.

#include "OpenStorage.h"

#include "Exception.h"
#include "JetStorage.h"
#include "SqliteStorage.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

std::unique_ptr<TStorageEngine> OpenStorage(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw EDatabaseError(FormatMessage("Could not find file '%s'.", {path}));
        throw EDatabaseError(FormatMessage("Cannot open file '%s': %s.", {path, std::strerror(errno)}));
    }
    if (S_ISDIR(info.st_mode))
        throw EDatabaseError(FormatMessage("Cannot open '%s': it is a folder, not a database file.", {path}));

    std::ifstream file(path, std::ios::binary);
    if (!file) {
        const int error = errno;
        throw EDatabaseError(FormatMessage("Cannot open file '%s': %s.",
                                           {path, error ? std::strerror(error) : "the file cannot be read"}));
    }
    char header[128] = {};
    file.read(header, sizeof header);
    const std::string_view head(header, std::size_t(file.gcount()));
    if (head.empty())
        throw EDatabaseError(FormatMessage("The file '%s' is not a database: the file is empty.", {path}));
    if (LooksLikeSqlite(head))
        return OpenSqliteStorage(path);
    if (LooksLikeJet(head))
        return OpenJetStorage(path);
    throw EDatabaseError(FormatMessage("The file '%s' is not a database: its format is not recognised.", {path}));
}
