// The pages of one write (JetPageSet.h).

#include "JetPageSet.h"

#include "Exception.h"
#include "JetTableDef.h"

namespace {

constexpr std::uint32_t kFreeMapPage = 1;
constexpr std::uint32_t kFreeMapRow = kFreeMapPage << 8; // row 0 of page 1

} // namespace

TJetPageSet::TJetPageSet(const TJetFile& file) : file_(file), pageCount_(file.PageCount()) {}

std::vector<std::uint8_t>& TJetPageSet::Change(std::uint32_t page)
{
    std::vector<std::uint8_t>& bytes = Load(page);
    changed_.insert(page);
    return bytes;
}

const std::vector<std::uint8_t>& TJetPageSet::Read(std::uint32_t page)
{
    return Load(page);
}

std::vector<std::uint8_t>& TJetPageSet::Load(std::uint32_t page)
{
    auto it = pages_.find(page);
    if (it != pages_.end())
        return it->second;
    if (page >= file_.PageCount())
        throw EJetDamaged("a page beyond the end of the file is used");
    std::vector<std::uint8_t> bytes;
    file_.ReadPage(page, bytes);
    return pages_.emplace(page, std::move(bytes)).first->second;
}

std::uint32_t TJetPageSet::Take()
{
    if (!freeRead_) {
        const std::vector<std::uint32_t> free = ReadJetUsageMap(file_, kFreeMapPage, kFreeMapRow, nullptr, true);
        free_.insert(free.begin(), free.end());
        // The header, the map's own page and the catalog are never free,
        // whatever a damaged map says.
        for (const std::uint32_t never : {0u, kFreeMapPage, 2u})
            free_.erase(never);
        freeRead_ = true;
    }
    std::uint32_t page;
    if (!free_.empty()) {
        page = *free_.begin();
        free_.erase(free_.begin());
    } else {
        // Access opens files up to 2 GB (Access 97: 1 GB).
        const std::uint64_t limit = file_.Layout().version == TJetVersion::Jet4 ? 2ull << 30 : 1ull << 30;
        if (std::uint64_t(pageCount_ + 1) * file_.Layout().pageSize > limit)
            throw EDatabaseError(FormatMessage("The file '%s' would grow beyond the %s an Access file may hold. "
                                               "The change was not written.",
                                               {file_.Path(), file_.Layout().version == TJetVersion::Jet4 ? "2 GB" : "1 GB"}));
        page = pageCount_++;
    }
    SetFree(page, false);
    pages_[page].assign(file_.Layout().pageSize, 0);
    changed_.insert(page);
    return page;
}

void TJetPageSet::GiveBack(std::uint32_t page)
{
    if (page < file_.PageCount() && SetFree(page, true))
        free_.insert(page);
}

std::vector<TJetPageImage> TJetPageSet::Changed() const
{
    std::vector<TJetPageImage> images;
    for (const std::uint32_t page : changed_)
        images.push_back({page, pages_.at(page)});
    return images;
}

bool TJetPageSet::SetFree(std::uint32_t page, bool free)
{
    const TJetLayout& layout = file_.Layout();
    std::vector<std::uint8_t>& mapPage = Change(kFreeMapPage);
    const TJetRowSlot slot = JetRowSlot(mapPage, layout, 0);
    if (slot.end - slot.start < 5)
        throw EJetDamaged("the file's map of free pages is too short");
    std::uint8_t* byte = nullptr;
    std::uint64_t bit = 0;
    if (mapPage[slot.start] == 0) {
        const std::uint64_t first = JetU32(mapPage, slot.start + 1);
        bit = std::uint64_t(page) - first;
        if (page < first || 5 + bit / 8 >= slot.end - slot.start)
            return false;
        byte = &mapPage[slot.start + 5 + bit / 8];
    } else if (mapPage[slot.start] == 1) {
        const std::uint64_t perPage = (layout.pageSize - 4) * 8;
        const std::uint64_t k = page / perPage;
        bit = page % perPage;
        if (1 + 4 * k + 4 > slot.end - slot.start)
            return false;
        const std::uint32_t bitmapPage = JetU32(mapPage, slot.start + 1 + 4 * std::size_t(k));
        if (bitmapPage == 0 || bitmapPage >= file_.PageCount())
            return false;
        std::vector<std::uint8_t>& bitmap = Change(bitmapPage);
        if (bitmap[0] != kJetPageUsageMap)
            throw EJetDamaged("the file's map of free pages names a page that is no map");
        byte = &bitmap[4 + bit / 8];
    } else {
        throw EJetDamaged("the file's map of free pages is of an unknown type");
    }
    const std::uint8_t mask = std::uint8_t(1u << (bit % 8));
    *byte = std::uint8_t(free ? *byte | mask : *byte & ~mask);
    return true;
}
