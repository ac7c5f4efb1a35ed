// Posts to a genuine Access file, each committed through a checked copy,
// against a bare copy-flush-rename of the same file, on a 10 MB and a
// 200 MB file: testV2003.mdb padded with empty pages. The posts: an edit of
// a value no index covers (Long Integer E of Table1) in place; a new record
// (entries in the indexes on A, its primary key, and on B); an edit of the
// indexed column B; a delete of one of the new records. Prints the medians,
// each post against the bare copy and against the plain edit, and whether
// the file system cloned the file (FICLONE) or it was copied.
//
// Usage: jet_commit_bench [folder] [repetitions]
// The files are made in `folder` (default: the current folder), which
// decides the file system; run it on one with reflinks (XFS, Btrfs) to see
// the cost without the copy.

#include "MedianMs.h"

#include "Exception.h"
#include "JetCommit.h"
#include "JetStorage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The fixture followed by empty pages up to `size` bytes.
void MakeFile(const std::string& path, std::uint64_t size)
{
    std::filesystem::copy_file(JET_BENCH_COMMIT_FIXTURE, path, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::resize_file(path, size);
    // Write the pages out, so that the copies below copy real blocks.
    std::vector<char> zero(1 << 20, 0);
    const int fd = ::open(path.c_str(), O_WRONLY);
    for (std::uint64_t at = std::filesystem::file_size(JET_BENCH_COMMIT_FIXTURE); at < size; at += zero.size())
        if (::pwrite(fd, zero.data(), std::min<std::uint64_t>(zero.size(), size - at), off_t(at)) < 0)
            break;
    ::fsync(fd);
    ::close(fd);
}

// Copies the file, flushes the copy, renames it over the file, flushes the folder.
void BareCopyFlushRename(const std::string& path)
{
    const std::string copy = path + ".bare";
    const int from = ::open(path.c_str(), O_RDONLY);
    const int to = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    off_t size = ::lseek(from, 0, SEEK_END);
    for (loff_t in = 0, out = 0; in < size;)
        if (::copy_file_range(from, &in, to, &out, std::size_t(size - in), 0) <= 0)
            break;
    ::fsync(to);
    ::close(to);
    ::close(from);
    std::filesystem::rename(copy, path);
    const int dir = ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(dir);
    ::close(dir);
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = std::filesystem::absolute(argc > 1 ? argv[1] : ".");
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    try {
        for (const std::uint64_t megabytes : {10u, 200u}) {
            const std::string path = (folder / ("jet_commit_bench_" + std::to_string(megabytes) + ".mdb")).string();
            MakeFile(path, megabytes << 20);
            auto engine = OpenJetStorage(path);
            engine->OpenTable("Table1");
            TRowStore rows;
            engine->ReadAll(rows);
            std::vector<TValue> current = rows.GetRow(0);
            int value = 0;
            const double postMs = MedianMs(repetitions, [&] {
                std::vector<TValue> next = current;
                next[4] = TValue::Integer(++value);
                current = engine->Update(rows.Key(0), current, next);
            });
            const bool cloned = LastJetCommitCloned();

            // New records, each with keys of its own in both indexes (texts of
            // one length, so that an edit keeps the record's size).
            const std::size_t columns = current.size();
            std::vector<std::pair<std::int64_t, std::vector<TValue>>> added;
            int serial = 0;
            const auto text = [&](const char* prefix) {
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "%s%07d", prefix, ++serial);
                return TValue::Text(buffer);
            };
            const double insertMs = MedianMs(repetitions, [&] {
                std::vector<TValue> values(columns);
                values[0] = text("key");
                values[1] = text("name");
                values[8] = TValue::Integer(0);
                std::int64_t key = 0;
                std::vector<TValue> stored = engine->Insert(values, key);
                added.emplace_back(key, std::move(stored));
            });
            std::size_t edited = 0;
            const double editMs = MedianMs(repetitions, [&] {
                auto& [key, values] = added[edited++ % added.size()];
                std::vector<TValue> next = values;
                next[1] = text("name");
                values = engine->Update(key, values, next);
            });
            const double deleteMs = MedianMs(repetitions, [&] {
                engine->Delete(added.back().first, added.back().second);
                added.pop_back();
            });
            engine.reset();
            const double bareMs = MedianMs(repetitions, [&] { BareCopyFlushRename(path); });
            std::printf("%3llu MB (%s, median of %d): bare copy-flush-rename %9.3f ms\n",
                        static_cast<unsigned long long>(megabytes),
                        cloned ? "cloned with FICLONE" : "copied, no FICLONE here", repetitions, bareMs);
            const struct {
                const char* name;
                double ms;
            } posts[] = {{"edit of a value no index covers", postMs},
                         {"new record (two indexes)", insertMs},
                         {"edit of an indexed column", editMs},
                         {"delete (two indexes)", deleteMs}};
            for (const auto& post : posts)
                std::printf("    %-32s %9.3f ms: %.2f x the bare copy, %.2f x the plain edit\n", post.name,
                            post.ms, post.ms / bareMs, post.ms / postMs);
            std::filesystem::remove(path);
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
