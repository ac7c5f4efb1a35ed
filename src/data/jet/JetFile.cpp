// Page reads and the row-slot table of Jet data pages (layout in JetFile.h).
// Every offset taken from a page is checked against the page before use, so
// a damaged page raises EJetDamaged instead of reading outside the buffer.

#include "JetFile.h"

#include "Exception.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Opens a Jet file read-only and reads it page by page, caching recent pages and reading the
// row-slot table of data pages. The file size is taken once, at open. SetLayout must run before
// ReadPage, because it fixes pageCount_ and the page size. TJetPageCache::Get serves pages through
// ReadPage and keeps them in a most-recent-first list, with index_ mapping each page number to its
// list node. JetPointedRow joins the cache, JetRowCount and JetRowSlot, each bounds check running
// before the next read.
TJetFile::TJetFile(const std::string& path) : path_(path)
{
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        throw EDatabaseError(FormatMessage("Cannot open file '%s': %s.", {path, std::strerror(errno)}));
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        // errno is saved first because close() may overwrite it before the message is built.
        const int error = errno;
        ::close(fd_);
        throw EDatabaseError(FormatMessage("Cannot open file '%s': %s.", {path, std::strerror(error)}));
    }
    size_ = std::uint64_t(info.st_size);
}

TJetFile::~TJetFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t TJetFile::ReadStart(std::span<std::uint8_t> out) const
{
    std::size_t done = 0;
    while (done < out.size()) {
        // The read offset is `done` because reading starts at byte 0. EINTR is retried. End of
        // file or an error stops the loop and returns the count so far instead of throwing.
        const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    return done;
}

void TJetFile::SetLayout(const TJetLayout& layout)
{
    layout_ = &layout;
    const std::uint64_t pages = size_ / layout.pageSize;
    // Integer division drops a trailing partial page: 9000 bytes with 2048-byte pages gives 4
    // pages.
    pageCount_ = pages > 0xFFFFFFu ? 0xFFFFFFu : std::uint32_t(pages); // pointers hold 24-bit pages
}

void TJetFile::ReadPage(std::uint32_t page, std::vector<std::uint8_t>& buffer) const
{
    // Before SetLayout, pageCount_ is 0, so every page throws here before layout_ is dereferenced.
    if (page >= pageCount_)
        throw EJetDamaged("page " + std::to_string(page) + " lies beyond the end of the file");
    const std::size_t size = layout_->pageSize;
    buffer.resize(size);
    std::size_t done = 0;
    // The offset is computed in off_t so that page × size cannot wrap in 32 bits.
    const off_t at = off_t(page) * off_t(size);
    while (done < size) {
        const ssize_t n = ::pread(fd_, buffer.data() + done, size - done, at + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EJetDamaged("page " + std::to_string(page) + " cannot be read in full");
        done += std::size_t(n);
    }
}

TJetBytes TJetPageCache::Get(std::uint32_t page)
{
    if (auto it = index_.find(page); it != index_.end()) {
        // splice moves the hit node to the front without copying. The iterators held in index_
        // stay valid.
        pages_.splice(pages_.begin(), pages_, it->second);
        return pages_.front().second;
    }
    std::vector<std::uint8_t> buffer;
    if (pages_.size() >= capacity_) {
        // The evicted page's vector is reused as the read buffer. If ReadPage throws, the evicted
        // page is already gone, but list and index stay consistent.
        buffer = std::move(pages_.back().second);
        index_.erase(pages_.back().first);
        pages_.pop_back();
    }
    file_.ReadPage(page, buffer);
    pages_.emplace_front(page, std::move(buffer));
    index_[page] = pages_.begin();
    return pages_.front().second;
}

bool IsJetDataPageOf(TJetBytes page, std::uint32_t tdefPage)
{
    // The size check comes before the owner is read at offset 4.
    return page.size() >= 8 && page[0] == kJetPageData && JetU32(page, 4) == tdefPage;
}

std::size_t JetRowCount(TJetBytes page, const TJetLayout& layout)
{
    if (page[0] != kJetPageData)
        throw EJetDamaged("a row points into a page that holds no rows");
    const std::size_t count = JetU16(page, layout.rowCountOffset);
    // With Jet 4 (rowCountOffset 12) and 3 slots, the table spans bytes 12..19, so 20 must not
    // exceed the page size.
    if (layout.rowCountOffset + 2 + 2 * count > page.size())
        throw EJetDamaged("a data page lists more rows than it can hold");
    return count;
}

TJetRowSlot JetRowSlot(TJetBytes page, const TJetLayout& layout, std::size_t slot)
{
    const std::size_t count = JetU16(page, layout.rowCountOffset);
    const std::size_t areaStart = layout.rowCountOffset + 2 + 2 * count;
    const std::uint16_t raw = JetU16(page, layout.rowCountOffset + 2 + 2 * slot);
    TJetRowSlot s;
    s.flags = raw & ~kJetRowOffsetMask;
    s.start = raw & kJetRowOffsetMask;
    // Slot i-1 sits at rowCountOffset + 2 + 2(i-1), which equals rowCountOffset + 2i. So for slot
    // 2 the end is read from slot 1.
    s.end = slot == 0 ? page.size() : JetU16(page, layout.rowCountOffset + 2 * slot) & kJetRowOffsetMask;
    if (s.start < areaStart || s.start > s.end || s.end > page.size()) {
        // A deleted slot with broken bounds returns start and end 0 with its flags kept. A live
        // slot throws.
        if (s.flags & kJetRowDeleted)
            return {0, 0, s.flags};
        throw EJetDamaged("a row's offsets on a data page fall outside the page");
    }
    return s;
}

TJetBytes JetPointedRow(TJetPageCache& cache, const TJetLayout& layout, TJetRowPointer pointer,
                        std::uint16_t* flags)
{
    const TJetBytes page = cache.Get(pointer.page);
    // JetRowCount checks the page type and the slot table before JetRowSlot reads slot `row`.
    if (pointer.row >= JetRowCount(page, layout))
        throw EJetDamaged("a row pointer names a row that page " + std::to_string(pointer.page) + " does not hold");
    const TJetRowSlot slot = JetRowSlot(page, layout, pointer.row);
    if (flags)
        *flags = slot.flags;
    return slot.Bytes(page);
}
