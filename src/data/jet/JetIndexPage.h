#pragma once
// Index pages (0x03 node, 0x04 leaf) read into their entries and written
// back from them.
//
// An index page holds its owner (the table's definition page) at offset 4,
// the previous and next page of its level, a tail page and a prefix length
// (offsets in TJetLayout), then a bitmap whose bit i marks the end of an
// entry at idxEntries + i. Entries after the first leave out the first
// `prefix` bytes, which all entries of the page share. A leaf entry is the
// key then the row it names: 3 bytes of page (most significant first) and 1
// byte of slot. A node entry is the same followed by a 4-byte child page
// (most significant first); it equals the last entry of that child. The
// tail page of a node is its last child, which has no entry.

#include "JetFile.h"

#include <cstdint>
#include <vector>

using TJetIndexEntry = std::vector<std::uint8_t>;

struct TJetIndexPage {
    std::uint32_t number = 0;
    std::uint8_t type = kJetPageIndexLeaf;
    std::uint32_t prev = 0, next = 0, tail = 0;
    std::vector<TJetIndexEntry> entries; // whole entries, prefix restored

    bool IsLeaf() const { return type == kJetPageIndexLeaf; }
};

// Reads the index page `bytes` (page number `number`). Throws EJetDamaged
// when it is no index page or its entries do not fit it.
TJetIndexPage ReadJetIndexPage(TJetBytes bytes, const TJetLayout& layout, std::uint32_t number);

// Writes `page` over `bytes` (a whole page; the bytes no field above names
// are kept): the links, the longest prefix all entries share, the bitmap,
// the entries and the free-space count. Returns false, with `bytes`
// unchanged, when the entries do not fit one page.
bool WriteJetIndexPage(const TJetIndexPage& page, const TJetLayout& layout, std::vector<std::uint8_t>& bytes);

// The leaf entry of a row: the key, then the row's page (3 bytes) and slot.
TJetIndexEntry JetLeafEntry(const std::vector<std::uint8_t>& key, std::uint32_t page, std::uint8_t slot);

// A node entry without its child page: what it shares with a leaf entry.
inline TJetIndexEntry JetNodeEntryKey(const TJetIndexEntry& entry)
{
    return TJetIndexEntry(entry.begin(), entry.end() - 4);
}
std::uint32_t JetNodeEntryChild(const TJetIndexEntry& entry);
TJetIndexEntry JetNodeEntry(const TJetIndexEntry& leafEntry, std::uint32_t child);

// The row a leaf entry names.
TJetRowPointer JetLeafEntryRow(const TJetIndexEntry& entry);

// Every leaf entry of the index whose root is `root`, in order: down the
// first children to the first leaf, then along the leaves' next links.
// Throws EJetDamaged when a page is broken or the walk does not end.
std::vector<TJetIndexEntry> ReadJetIndexLeafEntries(const TJetFile& file, std::uint32_t root);
