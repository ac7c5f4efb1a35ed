#pragma once
// TJetFile: a Jet database file opened for reading only, read page by page,
// and the row-slot table of its data pages.
//
// A data page starts with its type (0x01), the owning TDEF page at offset 4
// and, at TJetLayout::rowCountOffset, the number of row slots followed by one
// 16-bit slot per row. Rows are stored from the end of the page backwards:
// slot i holds the offset of row i (low 13 bits) and two flags; the row ends
// where row i-1 starts (row 0 ends at the end of the page).

#include "JetFormat.h"

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

class TJetFile
{
public:
    // Opens `path` read-only (O_RDONLY; the file is never opened for
    // writing). Throws EDatabaseError naming the file and the system's
    // reason when it cannot be opened.
    explicit TJetFile(const std::string& path);
    ~TJetFile();
    TJetFile(const TJetFile&) = delete;
    TJetFile& operator=(const TJetFile&) = delete;

    const std::string& Path() const { return path_; }
    std::uint64_t Size() const { return size_; }

    // Reads up to `out.size()` bytes from the start of the file; returns how
    // many were read.
    std::size_t ReadStart(std::span<std::uint8_t> out) const;

    // Fixes the page size. REQUIRES: Size() is a whole number of pages.
    void SetLayout(const TJetLayout& layout);
    const TJetLayout& Layout() const { return *layout_; }
    std::uint32_t PageCount() const { return pageCount_; }

    // Reads a page into `buffer` (resized to the page size). Throws
    // EJetDamaged when `page` lies beyond the end of the file or the read
    // comes up short (the file shrank).
    void ReadPage(std::uint32_t page, std::vector<std::uint8_t>& buffer) const;

private:
    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    const TJetLayout* layout_ = nullptr;
    std::uint32_t pageCount_ = 0;
};

// Keeps the last few pages read, for long values and moved rows that jump
// between pages. A span from Get() stays valid until the next Get().
class TJetPageCache
{
public:
    explicit TJetPageCache(const TJetFile& file, std::size_t capacity = 16) : file_(file), capacity_(capacity) {}
    TJetBytes Get(std::uint32_t page);

private:
    const TJetFile& file_;
    std::size_t capacity_;
    std::list<std::pair<std::uint32_t, std::vector<std::uint8_t>>> pages_; // most recent first
    std::unordered_map<std::uint32_t, decltype(pages_)::iterator> index_;
};

struct TJetRowSlot {
    std::size_t start = 0;   // offset of the row's first byte in the page
    std::size_t end = 0;     // one past its last byte
    std::uint16_t flags = 0; // kJetRowDeleted, kJetRowOverflow
    TJetBytes Bytes(TJetBytes page) const { return page.subspan(start, end - start); }
};

// True when `page` is a data page of the table whose definition starts at
// `tdefPage` (long-value pages of Jet 4 carry "LVAL" instead of an owner).
bool IsJetDataPageOf(TJetBytes page, std::uint32_t tdefPage);

// Number of row slots on a data page. Throws EJetDamaged when the page is no
// data page or its slot table runs past the end of the page.
std::size_t JetRowCount(TJetBytes page, const TJetLayout& layout);

// The bounds and flags of row slot `slot`. REQUIRES: slot < JetRowCount().
// Throws EJetDamaged when a live row's bounds fall outside the row area; a
// deleted slot with broken bounds comes back empty.
TJetRowSlot JetRowSlot(TJetBytes page, const TJetLayout& layout, std::size_t slot);

// The bytes of the row a pointer names, from `cache`. Throws EJetDamaged
// when the page lies beyond the file, is no data page, or has no such row.
// The span stays valid until the cache's next Get().
TJetBytes JetPointedRow(TJetPageCache& cache, const TJetLayout& layout, TJetRowPointer pointer,
                        std::uint16_t* flags = nullptr);
