// The checker's index part: one B-tree per real index.
//
// An index page (0x03 node, 0x04 leaf) holds its owner at offset 4, the
// previous and next page of its level, a tail page and a prefix length
// (offsets in TJetLayout), then a bitmap whose bit i marks the end of an
// entry at idxEntries + i. Entries after the first leave out the first
// `prefix` bytes they share with the first. A leaf entry is the key then the
// row it names: 3 bytes of page (most significant first) and 1 byte of
// slot. A node entry is the same followed by a 4-byte child page (most
// significant first), and it equals the last entry of that child. A node's
// tail page is one more child, after those its entries name.
//
// The keys are built so that comparing entries byte by byte sorts them, so
// the checker needs no key encoding: the entries of each level, read in
// level order, must increase strictly. The free-space count (offset 2) is
// what the entries leave of the page.

#include "JetChecker.h"

#include <algorithm>

namespace {

struct TIndexPage {
    std::uint32_t number = 0;
    std::uint8_t type = 0;
    std::uint32_t prev = 0, next = 0, tail = 0;
    std::vector<std::vector<std::uint8_t>> entries; // whole entries, prefix restored
};

std::uint32_t BigEndian(const std::vector<std::uint8_t>& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | b[at + std::size_t(i)];
    return v;
}

} // namespace

void TJetChecker::CheckIndex(const TJetTableDef& table, std::size_t number, const TLiveRows& rows)
{
    const TJetRealIndex& index = table.realIndexes[number];
    const TJetLayout& l = file_->Layout();
    const std::string owner = "index " + std::to_string(number) + " of the table defined on page " +
                              std::to_string(table.page);
    std::set<std::uint32_t> mapped;
    std::vector<std::uint32_t> mapPages;
    try {
        const std::vector<std::uint32_t> pages = ReadJetUsageMap(*file_, table.page, index.usageMap, &mapPages);
        mapped.insert(pages.begin(), pages.end());
    } catch (const EJetDamaged& e) {
        Report(table.page, 0, owner + ": " + e.what());
    }
    for (const std::uint32_t page : mapPages)
        Claim(page, "usage maps", true);

    // Reads one index page; reports and returns false when it is broken.
    std::vector<std::uint8_t> buffer;
    const auto read = [&](std::uint32_t page, TIndexPage& out) {
        if (page == 0 || page >= file_->PageCount()) {
            Report(table.page, 0, owner + " names page " + std::to_string(page) + ", outside the file");
            return false;
        }
        file_->ReadPage(page, buffer);
        const TJetBytes b(buffer);
        out.number = page;
        out.type = b[0];
        if (out.type != kJetPageIndexNode && out.type != kJetPageIndexLeaf) {
            Report(page, 0, owner + " uses this page, which is no index page (type " + std::to_string(b[0]) + ")");
            return false;
        }
        if (JetU32(b, 4) != table.page)
            Report(page, 4, "this index page of " + owner + " names another owner");
        out.prev = JetU32(b, l.idxPrev);
        out.next = JetU32(b, l.idxNext);
        out.tail = JetU32(b, l.idxTail);
        const std::size_t prefix = l.idxPrefixSize == 1 ? b[l.idxPrefix] : JetU16(b, l.idxPrefix);
        const std::size_t trailer = out.type == kJetPageIndexLeaf ? 4 : 8;
        std::size_t start = l.idxEntries;
        for (std::size_t bit = 1; bit < (l.idxEntries - l.idxBitmap) * 8; ++bit) {
            if (!(b[l.idxBitmap + bit / 8] >> (bit % 8) & 1))
                continue;
            const std::size_t end = l.idxEntries + bit;
            if (end > b.size()) {
                Report(page, l.idxBitmap + bit / 8, "an index entry ends beyond the page");
                return false;
            }
            std::vector<std::uint8_t> entry;
            if (!out.entries.empty()) {
                if (prefix > out.entries.front().size()) {
                    Report(page, l.idxPrefix, "the shared prefix is longer than the first entry");
                    return false;
                }
                entry.assign(out.entries.front().begin(), out.entries.front().begin() + std::ptrdiff_t(prefix));
            }
            entry.insert(entry.end(), b.begin() + std::ptrdiff_t(start), b.begin() + std::ptrdiff_t(end));
            if (entry.size() <= trailer) {
                Report(page, start, "an index entry is too short for its key and row");
                return false;
            }
            out.entries.push_back(std::move(entry));
            start = end;
        }
        if (JetU16(b, kJetPageFreeSpace) != b.size() - start)
            Report(page, kJetPageFreeSpace, "the free-space count is " + std::to_string(JetU16(b, kJetPageFreeSpace)) +
                                                "; the entries leave " + std::to_string(b.size() - start));
        return true;
    };

    std::vector<std::uint32_t> level = {index.rootPage};
    std::set<std::uint32_t> seen;
    std::set<TRowPlace> pointed;
    for (int depth = 0; !level.empty(); ++depth) {
        if (depth == 16) {
            Report(index.rootPage, 0, owner + " is more than 16 levels deep");
            return;
        }
        std::vector<TIndexPage> pages;
        for (const std::uint32_t number : level) {
            if (!seen.insert(number).second) {
                Report(number, 0, owner + " reaches this page twice");
                return;
            }
            TIndexPage page;
            if (!read(number, page))
                return;
            Claim(number, owner);
            if (!mapped.count(number))
                Report(number, 0, "this page of " + owner + " is not on the index's map");
            pages.push_back(std::move(page));
        }
        const bool leaves = pages.front().type == kJetPageIndexLeaf;
        std::vector<std::uint32_t> children;
        const std::vector<std::uint8_t>* previous = nullptr;
        for (std::size_t k = 0; k < pages.size(); ++k) {
            const TIndexPage& page = pages[k];
            if ((page.type == kJetPageIndexLeaf) != leaves)
                Report(page.number, 0, owner + " mixes node and leaf pages on one level");
            const std::uint32_t wantPrev = k == 0 ? 0 : pages[k - 1].number;
            const std::uint32_t wantNext = k + 1 == pages.size() ? 0 : pages[k + 1].number;
            if (page.prev != wantPrev)
                Report(page.number, l.idxPrev, "the previous page is " + std::to_string(page.prev) + ", not " +
                                                   std::to_string(wantPrev));
            if (page.next != wantNext)
                Report(page.number, l.idxNext, "the next page is " + std::to_string(page.next) + ", not " +
                                                   std::to_string(wantNext));
            if (page.type == kJetPageIndexLeaf && page.tail != 0)
                Report(page.number, l.idxTail, "a leaf page names a tail page");
            const std::size_t trailer = page.type == kJetPageIndexLeaf ? 0 : 4;
            for (const std::vector<std::uint8_t>& entry : page.entries) {
                const std::vector<std::uint8_t> key(entry.begin(), entry.end() - std::ptrdiff_t(trailer));
                if (previous && !std::lexicographical_compare(previous->begin(), previous->end() -
                                                                  std::ptrdiff_t(leaves ? 0 : 4),
                                                              key.begin(), key.end()))
                    Report(page.number, 0, owner + ": the entries are out of order");
                previous = &entry;
                if (page.type == kJetPageIndexLeaf) {
                    const std::size_t at = entry.size() - 4;
                    const TRowPlace place{BigEndian(entry, at, 3), entry[at + 3]};
                    if (!rows.nulls.count(place))
                        Report(page.number, 0, owner + " names page " + std::to_string(place.page) + " slot " +
                                                   std::to_string(place.slot) + ", which holds no live row");
                    else if (!pointed.insert(place).second)
                        Report(page.number, 0, owner + " names page " + std::to_string(place.page) + " slot " +
                                                   std::to_string(place.slot) + " twice");
                } else {
                    children.push_back(BigEndian(entry, entry.size() - 4, 4));
                }
            }
            if (page.type == kJetPageIndexNode && page.tail != 0)
                children.push_back(page.tail);
        }
        if (!leaves) {
            // Each node entry must equal the last entry of the child it names.
            std::size_t child = 0;
            std::vector<TIndexPage> next;
            for (const TIndexPage& page : pages)
                for (const std::vector<std::uint8_t>& entry : page.entries) {
                    TIndexPage c;
                    if (child < children.size() && read(children[child], c) && !c.entries.empty()) {
                        const std::vector<std::uint8_t>& last = c.entries.back();
                        const std::size_t cut = c.type == kJetPageIndexLeaf ? 0 : 4;
                        if (!std::equal(entry.begin(), entry.end() - 4, last.begin(), last.end() - std::ptrdiff_t(cut)))
                            Report(page.number, 0, owner + ": an entry differs from the last entry of its child, page " +
                                                       std::to_string(children[child]));
                    }
                    ++child;
                }
        }
        level = children;
        if (leaves)
            break;
    }
    for (const std::uint32_t page : mapped)
        if (!seen.count(page))
            Report(page, 0, "is on the map of " + owner + " but not in its tree");

    std::vector<std::size_t> keyColumns;
    for (const std::uint16_t n : index.columns)
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            if (table.columns[c].number == n)
                keyColumns.push_back(c);
    for (const auto& [place, nulls] : rows.nulls) {
        if (pointed.count(place))
            continue;
        const bool allNull = std::all_of(keyColumns.begin(), keyColumns.end(), [&](std::size_t c) { return nulls[c]; });
        if (!(allNull && (index.flags & 0x02)))
            Report(place.page, 0, owner + " has no entry for the row in slot " + std::to_string(place.slot));
    }
}
