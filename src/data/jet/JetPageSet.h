#pragma once
// TJetPageSet: the pages one write changes, kept in memory until they are
// committed together (JetCommit.h), and the maps that say which pages are
// free and which belong to whom.
//
// A page is read from the file the first time it is asked for; later asks
// get the changed copy. New pages come from the file's map of free pages
// (page 1, row 0: a set bit marks a free page) or, when it has none inside
// the file, from the end of the file.

#include "JetCommit.h"
#include "JetFile.h"

#include <map>
#include <set>
#include <vector>

class TJetPageSet
{
public:
    explicit TJetPageSet(const TJetFile& file) : file_(file) {}

    const TJetFile& File() const { return file_; }
    const TJetLayout& Layout() const { return file_.Layout(); }

    // The page as this write leaves it. Throws EJetDamaged when it lies
    // beyond the file (and was not added by Allocate).
    std::vector<std::uint8_t>& Page(std::uint32_t number);
    // The page as this write leaves it when the write has asked for it,
    // else nothing (read it from File()): for readers that must see the
    // write's changes without adding pages to it.
    const std::vector<std::uint8_t>* Find(std::uint32_t number) const
    {
        const auto found = pages_.find(number);
        return found == pages_.end() ? nullptr : &found->second;
    }

    // A page no one uses, taken off the file's map of free pages and zeroed,
    // else a new page after the end of the file. Throws EDatabaseError when
    // the file would grow beyond what Access opens (2 GB; Access 97: 1 GB).
    std::uint32_t Allocate();
    // Gives a page back: zeroed and marked free on the file's map. A page the
    // map does not reach stays unused, as pages at the end of a grown file
    // do; returns false then.
    bool Free(std::uint32_t number);

    // Sets (or clears) the bit of `page` in the usage map the row pointer
    // `map` names (page << 8 | row). Returns false when the map has no bit
    // for that page. Throws EJetDamaged when the map row is damaged.
    bool SetInMap(std::uint32_t map, std::uint32_t page, bool on);

    // Every changed page, in page order.
    std::vector<TJetPageImage> Images() const;
    // The pages added at the end of the file.
    std::uint32_t Appended() const { return appended_; }

private:
    // The bytes of a usage map row, inside Page().
    std::span<std::uint8_t> MapRow(std::uint32_t map);

    const TJetFile& file_;
    std::map<std::uint32_t, std::vector<std::uint8_t>> pages_;
    std::set<std::uint32_t> taken_;
    std::uint32_t appended_ = 0;
};

// The row pointer of the file's map of free pages.
inline constexpr std::uint32_t kJetFreePageMap = 1u << 8;
