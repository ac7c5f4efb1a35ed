// The pages of one write and the page maps (see JetPageSet.h; the map
// formats are described in JetTableDef.cpp).

#include "JetPageSet.h"

#include "Exception.h"

#include <algorithm>

// The first ask reads the page from the file and caches it in `pages_`; later asks return the
// cached copy with this write's changes. std::map nodes do not move on insert, so the returned
// reference stays valid while more pages are added.
std::vector<std::uint8_t>& TJetPageSet::Page(std::uint32_t number)
{
    const auto found = pages_.find(number);
    if (found != pages_.end())
        return found->second;
    std::vector<std::uint8_t> bytes;
    file_.ReadPage(number, bytes);
    return pages_.emplace(number, std::move(bytes)).first->second;
}

std::span<std::uint8_t> TJetPageSet::MapRow(std::uint32_t map)
{
    const TJetRowPointer pointer = JetRowPointer(map);
    std::vector<std::uint8_t>& page = Page(pointer.page);
    // The pointer splits into page and row; the page must be a data page and the row inside its
    // row count, and the slot must hold at least the type byte and the u32 after it. The returned
    // span points into the cached page, so writes through it change this write's copy.
    if (page[0] != kJetPageData || pointer.row >= JetRowCount(page, Layout()))
        throw EJetDamaged("a usage map names a row that does not exist");
    const TJetRowSlot slot = JetRowSlot(page, Layout(), pointer.row);
    if (slot.end - slot.start < 5)
        throw EJetDamaged("a usage map row is too short");
    return std::span<std::uint8_t>(page.data() + slot.start, slot.end - slot.start);
}

bool TJetPageSet::SetInMap(std::uint32_t map, std::uint32_t page, bool on)
{
    const std::span<std::uint8_t> row = MapRow(map);
    std::uint8_t* byte = nullptr;
    int bit = 0;
    // Type 0 keeps its bits in the row: bytes 1 to 4 give the first page, each bit from byte 5 on
    // is one page. Example: start 100 and a 9-byte row give 32 bits for pages 100 to 131; page 110
    // is byte 6, bit 2.
    if (row[0] == 0) {
        const std::uint32_t start = JetU32(row, 1);
        if (page < start || std::uint64_t(page - start) >= std::uint64_t(row.size() - 5) * 8)
            return false;
        byte = &row[5 + (page - start) / 8];
        bit = int((page - start) % 8);
    } else if (row[0] == 1) {
        const std::uint64_t perMap = (Layout().pageSize - 4) * 8;
        const std::size_t k = std::size_t(page / perMap);
        if (1 + 4 * k + 4 > row.size())
            return false;
        const std::uint32_t mapPage = JetU32(row, 1 + 4 * k);
        if (mapPage == 0)
            return false;
        std::vector<std::uint8_t>& bitmap = Page(mapPage);
        if (bitmap[0] != kJetPageUsageMap)
            throw EJetDamaged("a usage map page is no usage map");
        byte = &bitmap[4 + (page % perMap) / 8];
        bit = int(page % perMap % 8);
    } else {
        throw EJetDamaged("a usage map has an unknown type");
    }
    *byte = std::uint8_t(on ? *byte | 1 << bit : *byte & ~(1 << bit));
    return true;
}

std::uint32_t TJetPageSet::Allocate()
{
    const std::uint32_t count = file_.PageCount();
    std::uint32_t chosen = 0;
    // `taken_` holds each page this write has allocated, so a page that a later Free marks free
    // again is not handed out twice in one write.
    const std::span<std::uint8_t> row = MapRow(kJetFreePageMap);
    // A free page inside the file, lowest first; the header, the map's own
    // page and the catalog are never free, whatever a damaged map says.
    if (row[0] == 0) {
        const std::uint32_t start = JetU32(row, 1);
        // The scan stops at the first usable bit or at the file's end; the page number is built in
        // 64 bits so that start + i cannot wrap.
        for (std::size_t i = 0; chosen == 0 && i < (row.size() - 5) * 8; ++i) {
            const std::uint64_t page = std::uint64_t(start) + i;
            if (page >= count)
                break;
            if (page > 2 && (row[5 + i / 8] >> (i % 8) & 1) && !taken_.count(std::uint32_t(page)))
                chosen = std::uint32_t(page);
        }
    } else {
        for (std::uint32_t page = 3; chosen == 0 && page < count; ++page) {
            if (taken_.count(page))
                continue;
            // Only pages whose bit the map holds and sets count as free.
            const std::uint64_t perMap = (Layout().pageSize - 4) * 8;
            const std::size_t k = std::size_t(page / perMap);
            // A missing bitmap page ends the search, so the pages beyond it are treated as not
            // free and the page comes from the end of the file.
            if (1 + 4 * k + 4 > row.size() || JetU32(row, 1 + 4 * k) == 0)
                break;
            const std::vector<std::uint8_t>& bitmap = Page(JetU32(row, 1 + 4 * k));
            if (bitmap[4 + (page % perMap) / 8] >> (page % perMap % 8) & 1)
                chosen = page;
        }
    }
    // The grown file, count + appended_ + 1 pages, must fit in 2 GiB (Jet 4) or 1 GiB. Example,
    // Jet 4 with 4096-byte pages: at most 524288 pages. The new page's zeroed image goes straight
    // into `pages_`, so Page never reads past the file for it.
    if (chosen == 0) {
        const bool jet4 = Layout().version == TJetVersion::Jet4;
        const std::uint64_t limit = jet4 ? 2ull << 30 : 1ull << 30;
        if (std::uint64_t(count + appended_ + 1) * Layout().pageSize > limit)
            throw EDatabaseError(FormatMessage("The file '%s' would grow beyond the %s an Access file may hold. "
                                               "The change was not written.",
                                               {file_.Path(), jet4 ? "2 GB" : "1 GB"}));
        chosen = count + appended_++;
        pages_[chosen] = std::vector<std::uint8_t>(Layout().pageSize, 0);
    }
    // Pages beyond the map's bits are not free to begin with.
    SetInMap(kJetFreePageMap, chosen, false);
    taken_.insert(chosen);
    std::vector<std::uint8_t>& page = Page(chosen);
    // A reused page comes from the file with its old contents; zeroing drops them.
    std::fill(page.begin(), page.end(), 0);
    return chosen;
}

// The page is zeroed even when the map has no bit for it, so its image is still written out with
// the other pages.
bool TJetPageSet::Free(std::uint32_t number)
{
    std::vector<std::uint8_t>& page = Page(number);
    std::fill(page.begin(), page.end(), 0);
    return SetInMap(kJetFreePageMap, number, true);
}

// `pages_` is ordered by number, so the images come in ascending page order, each holding a copy
// of the page's bytes.
std::vector<TJetPageImage> TJetPageSet::Images() const
{
    std::vector<TJetPageImage> images;
    for (const auto& [number, bytes] : pages_)
        images.push_back({number, bytes});
    return images;
}
