#pragma once
// Shared by the Jet engine's tests: where the genuine Access fixtures are,
// a skip when they are absent, and scratch folders for altered copies.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace jetfixture {

inline std::filesystem::path Dir() { return std::filesystem::path(CARS_TESTDATA_DIR) / "jet"; }
inline std::string Path(const std::string& file) { return (Dir() / file).string(); }
inline bool Present() { return std::filesystem::is_directory(Dir()); }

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

} // namespace jetfixture

#define SKIP_WITHOUT_JET_FIXTURES()                                                                        \
    do {                                                                                                    \
        if (!jetfixture::Present())                                                                         \
            GTEST_SKIP() << "The Access fixtures are not at " << jetfixture::Dir()                          \
                         << " (set CARS_TESTDATA_DIR when configuring); skipped.";                          \
    } while (false)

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
