#pragma once
// The pages one write changes, kept in memory until the commit: pages read
// from the file on first use, pages taken for new use and pages given back.
//
// Page 1 holds, in its row 0, the file's map of free pages (a usage map:
// type 0 with a first page and a bitmap, or type 1 naming bitmap pages). A
// page taken for new use is one the map marks free, else a new page after
// the end of the file; either way its bit is cleared, as bits beyond the end
// of the file count as free. A page given back gets its bit set where the
// map covers it.

#include "JetCommit.h"
#include "JetFile.h"

#include <map>
#include <set>
#include <vector>

class TJetPageSet
{
public:
    // REQUIRES: `file` has its layout set and outlives the set.
    explicit TJetPageSet(const TJetFile& file);
    const TJetLayout& Layout() const { return file_.Layout(); }

    // The page as this write leaves it so far (read from the file on first
    // use), marked as changed. Throws EJetDamaged for a page beyond the file
    // that was not taken here.
    std::vector<std::uint8_t>& Change(std::uint32_t page);
    // The page as this write leaves it so far, for reading.
    const std::vector<std::uint8_t>& Read(std::uint32_t page);

    // A page for new use, all zeros, marked as changed. Throws EJetDamaged
    // when the map of free pages cannot be read or changed, EDatabaseError
    // when the file would grow beyond the size Access opens.
    std::uint32_t Take();
    // Gives `page` back to the file: the map marks it free when it covers
    // it (a page it does not cover is left unused, as a grown file leaves
    // pages at its end). The page's bytes stay as they are.
    void GiveBack(std::uint32_t page);

    // Every changed page, ascending, pages after the end of the file included.
    std::vector<TJetPageImage> Changed() const;

private:
    // The page as this write leaves it so far, read from the file on first use.
    std::vector<std::uint8_t>& Load(std::uint32_t page);
    // Sets or clears the bit of `page` in the map of free pages; false when
    // the map does not cover the page.
    bool SetFree(std::uint32_t page, bool free);

    const TJetFile& file_;
    std::map<std::uint32_t, std::vector<std::uint8_t>> pages_;
    std::set<std::uint32_t> changed_;
    std::set<std::uint32_t> free_;     // free pages inside the file, not yet taken
    bool freeRead_ = false;            // free_ is read from the map on the first Take
    std::uint32_t pageCount_ = 0;      // the file's pages and those added after its end
};
