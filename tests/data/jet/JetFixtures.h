#pragma once
// Shared by the Jet engine's tests: where the genuine Access fixtures are
// (tests/fixtures/jet), and scratch folders for altered and read-only
// copies. The fixtures themselves are never written.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace jetfixture {

inline std::filesystem::path Dir() { return std::filesystem::path(CARS_FIXTURES_DIR) / "jet"; }
inline std::string Path(const std::string& file) { return (Dir() / file).string(); }

// Every .mdb fixture, sorted by name.
inline std::vector<std::string> Files()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Dir()))
        if (entry.path().extension() == ".mdb")
            files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// A scratch folder, removed with everything in it at the end of the test.
class TScratch
{
public:
    TScratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "jettest-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
    }
    ~TScratch() { std::filesystem::remove_all(dir_); }
    std::string Path(const std::string& file) const { return (dir_ / file).string(); }

private:
    std::filesystem::path dir_;
};

// A copy of the fixture `file` in `scratch`, under the same name, with every
// write bit taken off: for a test that needs a file no one may write. The
// fixtures themselves carry whatever bits a checkout gives them.
inline std::string ReadOnlyCopy(const std::string& file, const TScratch& scratch)
{
    namespace fs = std::filesystem;
    const std::string to = scratch.Path(file);
    fs::copy_file(Path(file), to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    return to;
}

// Copies the Jet 4 fixture `file` to `to` with its user table `from`
// renamed to `name` (for example a table "Cars" for the window). The name is
// changed where the catalog (MSysObjects, the rows on pages owned by page 2)
// stores it as UCS-2; with a name of the same length the row keeps its
// layout. The catalog's name index and other system tables keep the old
// name: our engine and libmdb read neither, Access might. Returns false when
// the names differ in length or the name is not found exactly once.
inline bool CopyRenamingTable(const std::string& file, const std::string& to, const std::string& from,
                              const std::string& name)
{
    std::string bytes = ReadBytes(Path(file));
    const std::size_t pageSize = 4096;
    if (from.size() != name.size() || bytes.size() < pageSize || bytes[0x14] != 1)
        return false;
    const auto ucs2 = [](const std::string& ascii) {
        std::string out;
        for (char c : ascii)
            out += std::string{c, '\0'};
        return out;
    };
    const std::string needle = ucs2(from);
    std::vector<std::size_t> found;
    for (std::size_t page = 1; (page + 1) * pageSize <= bytes.size(); ++page) {
        const std::string_view p(bytes.data() + page * pageSize, pageSize);
        if (p[0] != 0x01 || p.substr(4, 4) != std::string_view("\x02\0\0\0", 4))
            continue;
        for (std::size_t at = p.find(needle); at != std::string_view::npos; at = p.find(needle, at + 1))
            found.push_back(page * pageSize + at);
    }
    if (found.size() != 1)
        return false;
    bytes.replace(found.front(), needle.size(), ucs2(name));
    WriteBytes(to, bytes);
    return true;
}

} // namespace jetfixture

#include "StorageEngine.h"
#include "Value.h"

// Lets failed comparisons of values print them readably.
inline void PrintTo(const TValue& v, std::ostream* out)
{
    switch (v.Kind()) {
    case TValueKind::Null: *out << "NULL"; break;
    case TValueKind::Integer: *out << v.AsInteger(); break;
    case TValueKind::Float: *out << v.AsFloat() << " (float)"; break;
    case TValueKind::Text: *out << '"' << v.AsBytes() << '"'; break;
    case TValueKind::Blob: *out << v.AsBytes().size() << " bytes"; break;
    }
}

// The index of the column `name` in `schema`; fails the test (and gives 0)
// when there is none.
inline std::size_t ColumnIndex(const TTableSchema& schema, const std::string& name)
{
    for (std::size_t c = 0; c < schema.columns.size(); ++c)
        if (schema.columns[c].name == name)
            return c;
    ADD_FAILURE() << "no column " << name;
    return 0;
}
