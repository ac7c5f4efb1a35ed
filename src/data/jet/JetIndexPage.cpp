// Reading and writing index pages (the layout is described in
// JetIndexPage.h).

#include "JetIndexPage.h"

#include <algorithm>
#include <set>

namespace {

// Writes `v` into four bytes starting at `at`, least significant byte first; for example,
// 0x01020304 becomes 04 03 02 01. The caller must leave room for all four bytes.
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// Reads `bytes` bytes starting at `at`, most significant byte first; for example, 00 01 02 read
// with bytes 3 gives 0x000102 = 258. At most 4 bytes fit in the result.
std::uint32_t BigEndian(const TJetIndexEntry& e, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | e[at + std::size_t(i)];
    return v;
}

} // namespace

TJetIndexPage ReadJetIndexPage(TJetBytes b, const TJetLayout& l, std::uint32_t number)
{
    TJetIndexPage out;
    out.number = number;
    out.type = b[0];
    if (out.type != kJetPageIndexNode && out.type != kJetPageIndexLeaf)
        throw EJetDamaged("page " + std::to_string(number) + " is no index page");
    out.prev = JetU32(b, l.idxPrev);
    out.next = JetU32(b, l.idxNext);
    out.tail = JetU32(b, l.idxTail);
    // Depending on the layout, the shared-prefix length is stored in one byte or two.
    const std::size_t prefix = l.idxPrefixSize == 1 ? b[l.idxPrefix] : JetU16(b, l.idxPrefix);
    // A leaf entry ends in a 4-byte row pointer, and a node entry adds a 4-byte child page after
    // that. Any entry no longer than this has no key byte, so it counts as damage.
    const std::size_t trailer = out.IsLeaf() ? 4 : 8;
    std::size_t start = l.idxEntries;
    // The bitmap covers every byte between idxBitmap and idxEntries, giving 8 bits per byte. Bit 0
    // is skipped because an entry ending there would be empty. Each set bit closes the entry that
    // began at the previous end.
    for (std::size_t bit = 1; bit < (l.idxEntries - l.idxBitmap) * 8; ++bit) {
        if (!(b[l.idxBitmap + bit / 8] >> (bit % 8) & 1))
            continue;
        const std::size_t end = l.idxEntries + bit;
        if (end > b.size() || end <= start)
            throw EJetDamaged("an entry of index page " + std::to_string(number) + " ends outside the page");
        TJetIndexEntry entry;
        // The first entry is stored whole. Every later entry gets the first `prefix` bytes of the
        // first entry put back in front of its own bytes.
        if (!out.entries.empty()) {
            if (prefix > out.entries.front().size())
                throw EJetDamaged("index page " + std::to_string(number) + " has a prefix longer than its first entry");
            entry.assign(out.entries.front().begin(), out.entries.front().begin() + std::ptrdiff_t(prefix));
        }
        entry.insert(entry.end(), b.begin() + std::ptrdiff_t(start), b.begin() + std::ptrdiff_t(end));
        if (entry.size() <= trailer)
            throw EJetDamaged("an entry of index page " + std::to_string(number) + " is too short");
        out.entries.push_back(std::move(entry));
        start = end;
    }
    return out;
}

bool WriteJetIndexPage(const TJetIndexPage& page, const TJetLayout& l, std::vector<std::uint8_t>& bytes)
{
    // The longest prefix every entry shares with the first, leaving each
    // entry at least one byte of its own.
    std::size_t prefix = 0;
    // With one entry or none, the prefix stays 0. Otherwise it starts at the first entry's length
    // minus one, so the first entry keeps a byte of its own, and each later entry can only shrink
    // it.
    if (page.entries.size() > 1) {
        prefix = page.entries.front().size() - 1;
        for (std::size_t i = 1; i < page.entries.size(); ++i) {
            const TJetIndexEntry &a = page.entries.front(), &e = page.entries[i];
            std::size_t same = 0;
            // The check `same + 1 < e.size()` keeps at least one byte of `e` outside the prefix.
            // For example, first 0A 0B 0C and then 0A 0B 0D: the limit is 2, both bytes match, and
            // the prefix is 2.
            while (same < prefix && same + 1 < e.size() && a[same] == e[same])
                ++same;
            prefix = same;
        }
    }
    // A one-byte prefix field cannot hold more than 255.
    if (l.idxPrefixSize == 1)
        prefix = std::min<std::size_t>(prefix, 0xFF);
    std::size_t end = l.idxEntries;
    for (std::size_t i = 0; i < page.entries.size(); ++i)
        end += page.entries[i].size() - (i == 0 ? 0 : prefix);
    // This refuses when the entries would run past the page, or when the last entry's end bit
    // would fall outside the bitmap. Nothing has been written yet, so `bytes` is unchanged.
    if (end > l.pageSize || end - l.idxEntries >= (l.idxEntries - l.idxBitmap) * 8)
        return false;

    bytes[0] = page.type;
    PutU32(bytes, l.idxPrev, page.prev);
    PutU32(bytes, l.idxNext, page.next);
    PutU32(bytes, l.idxTail, page.tail);
    bytes[l.idxPrefix] = std::uint8_t(prefix);
    if (l.idxPrefixSize == 2)
        bytes[l.idxPrefix + 1] = std::uint8_t(prefix >> 8);
    // This clears the bitmap and everything after it, so no bits or entry bytes from the page's
    // earlier contents are left behind.
    std::fill(bytes.begin() + std::ptrdiff_t(l.idxBitmap), bytes.end(), 0);
    std::size_t at = l.idxEntries;
    for (std::size_t i = 0; i < page.entries.size(); ++i) {
        const TJetIndexEntry& e = page.entries[i];
        const std::size_t skip = i == 0 ? 0 : prefix;
        std::copy(e.begin() + std::ptrdiff_t(skip), e.end(), bytes.begin() + std::ptrdiff_t(at));
        at += e.size() - skip;
        // The bit is the entry's end offset, counted from idxEntries.
        const std::size_t bit = at - l.idxEntries;
        bytes[l.idxBitmap + bit / 8] = std::uint8_t(bytes[l.idxBitmap + bit / 8] | 1 << (bit % 8));
    }
    // The free-space count is stored in two bytes, low byte first.
    const std::size_t free = l.pageSize - at;
    bytes[kJetPageFreeSpace] = std::uint8_t(free);
    bytes[kJetPageFreeSpace + 1] = std::uint8_t(free >> 8);
    return true;
}

TJetIndexEntry JetLeafEntry(const std::vector<std::uint8_t>& key, std::uint32_t page, std::uint8_t slot)
{
    TJetIndexEntry e = key;
    // The page goes in as 3 bytes, most significant first, and any higher byte is dropped. For
    // example, page 0x000203 with slot 5 appends 00 02 03 05.
    e.insert(e.end(), {std::uint8_t(page >> 16), std::uint8_t(page >> 8), std::uint8_t(page), slot});
    return e;
}

// The child page is the last 4 bytes, read most significant first.
std::uint32_t JetNodeEntryChild(const TJetIndexEntry& entry) { return BigEndian(entry, entry.size() - 4, 4); }

TJetIndexEntry JetNodeEntry(const TJetIndexEntry& leafEntry, std::uint32_t child)
{
    TJetIndexEntry e = leafEntry;
    e.insert(e.end(), {std::uint8_t(child >> 24), std::uint8_t(child >> 16), std::uint8_t(child >> 8),
                       std::uint8_t(child)});
    return e;
}

TJetRowPointer JetLeafEntryRow(const TJetIndexEntry& entry)
{
    // The row's page is the 3 bytes before the last one, and the slot is the last byte.
    return {BigEndian(entry, entry.size() - 4, 3), entry.back()};
}

std::vector<TJetIndexEntry> ReadJetIndexLeafEntries(const TJetFile& file, std::uint32_t root)
{
    const TJetLayout& l = file.Layout();
    std::vector<std::uint8_t> buffer;
    std::set<std::uint32_t> seen;
    std::uint32_t page = root;
    // This refuses page 0, pages beyond the file, and any page already visited, so a cycle in the
    // links ends in EJetDamaged instead of an endless walk.
    const auto read = [&](std::uint32_t number) {
        if (number == 0 || number >= file.PageCount() || !seen.insert(number).second)
            throw EJetDamaged("an index walk reaches page " + std::to_string(number) + " wrongly");
        file.ReadPage(number, buffer);
        return ReadJetIndexPage(buffer, l, number);
    };
    TJetIndexPage current = read(page);
    // Nodes are descended through the first entry's child, or through the tail when a node has no
    // entries, which leads to the leftmost leaf.
    while (!current.IsLeaf())
        current = read(current.entries.empty() ? current.tail : JetNodeEntryChild(current.entries.front()));
    std::vector<TJetIndexEntry> entries;
    for (;;) {
        // Each leaf's entries are appended in the order the next links give.
        entries.insert(entries.end(), current.entries.begin(), current.entries.end());
        if (current.next == 0)
            return entries;
        current = read(current.next);
    }
}
