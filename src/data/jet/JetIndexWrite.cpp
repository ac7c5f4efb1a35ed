// Changing an index tree (see JetIndexWrite.h; the page layout is in
// JetIndexPage.h).

#include "JetIndexWrite.h"

#include "Exception.h"

#include <algorithm>

TJetIndexWriter::TJetIndexWriter(TJetPageSet& pages, const TJetTableDef& table, const TJetRealIndex& index,
                                 std::string name)
    : pages_(pages), table_(table), index_(index), name_(std::move(name))
{
}

TJetIndexPage TJetIndexWriter::Read(std::uint32_t page)
{
    if (page == 0)
        throw EJetDamaged("an index names page 0");
    const std::vector<std::uint8_t>& bytes = pages_.Page(page);
    if (JetU32(bytes, 4) != table_.page)
        throw EJetDamaged("index page " + std::to_string(page) + " belongs to another table");
    return ReadJetIndexPage(bytes, pages_.Layout(), page);
}

void TJetIndexWriter::TooLarge()
{
    throw EDatabaseError(FormatMessage("The index %s of the table has grown beyond what can be written to it yet. "
                                       "The file is unchanged.", {name_}));
}

void TJetIndexWriter::Write(const TJetIndexPage& page)
{
    if (!WriteJetIndexPage(page, pages_.Layout(), pages_.Page(page.number)))
        TooLarge();
}

std::uint32_t TJetIndexWriter::NewPage()
{
    const std::uint32_t page = pages_.Allocate();
    if (!pages_.SetInMap(index_.usageMap, page, true))
        TooLarge();
    std::vector<std::uint8_t>& bytes = pages_.Page(page);
    bytes[0] = kJetPageIndexLeaf;
    bytes[1] = 0x01;
    for (int i = 0; i < 4; ++i)
        bytes[4 + std::size_t(i)] = std::uint8_t(table_.page >> (8 * i));
    return page;
}

void TJetIndexWriter::FreePage(std::uint32_t page)
{
    if (!pages_.SetInMap(index_.usageMap, page, false))
        throw EJetDamaged("index page " + std::to_string(page) + " is not on its index's map");
    pages_.Free(page);
}

TJetIndexWriter::TPlace TJetIndexWriter::Find(const TJetIndexEntry& target)
{
    TPlace place;
    place.root = Read(index_.rootPage);
    if (place.root.IsLeaf()) {
        place.leaf = place.root;
        return place;
    }
    const std::vector<TJetIndexEntry>& entries = place.root.entries;
    place.child = entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TJetIndexEntry key = JetNodeEntryKey(entries[i]);
        if (!std::lexicographical_compare(key.begin(), key.end(), target.begin(), target.end())) {
            place.child = i;
            break;
        }
    }
    std::uint32_t child = place.child < entries.size() ? JetNodeEntryChild(entries[place.child]) : place.root.tail;
    if (child == 0 && !entries.empty()) { // no tail: the last entry's child holds the greatest keys
        place.child = entries.size() - 1;
        child = JetNodeEntryChild(entries.back());
    }
    place.leaf = Read(child);
    if (!place.leaf.IsLeaf())
        throw EDatabaseError(FormatMessage("The index %s of the table has more levels than can be written to yet. "
                                           "The file is unchanged.", {name_}));
    return place;
}

void TJetIndexWriter::Insert(const TJetIndexEntry& entry)
{
    TPlace place = Find(entry);
    TJetIndexPage& leaf = place.leaf;
    const auto at = std::lower_bound(leaf.entries.begin(), leaf.entries.end(), entry);
    const bool last = at == leaf.entries.end();
    leaf.entries.insert(at, entry);
    std::vector<std::uint8_t> probe = pages_.Page(leaf.number);
    if (WriteJetIndexPage(leaf, pages_.Layout(), probe)) {
        Write(leaf);
        if (!place.root.IsLeaf() && last && place.child < place.root.entries.size()) {
            place.root.entries[place.child] = JetNodeEntry(entry, leaf.number);
            Write(place.root);
        }
        return;
    }

    // The leaf is full: its upper half moves to a new page.
    const std::size_t half = leaf.entries.size() / 2;
    TJetIndexPage right;
    right.type = kJetPageIndexLeaf;
    right.entries.assign(leaf.entries.begin() + std::ptrdiff_t(half), leaf.entries.end());
    leaf.entries.resize(half);
    if (place.root.IsLeaf()) {
        // The root stays where the table definition names it and becomes a
        // node over two new leaves.
        TJetIndexPage left = leaf;
        left.number = NewPage();
        right.number = NewPage();
        left.prev = 0;
        left.next = right.number;
        right.prev = left.number;
        right.next = 0;
        TJetIndexPage root;
        root.number = index_.rootPage;
        root.type = kJetPageIndexNode;
        root.entries = {JetNodeEntry(left.entries.back(), left.number)};
        root.tail = right.number;
        Write(left);
        Write(right);
        Write(root);
        return;
    }
    right.number = NewPage();
    right.prev = leaf.number;
    right.next = leaf.next;
    if (leaf.next != 0) {
        TJetIndexPage after = Read(leaf.next);
        after.prev = right.number;
        Write(after);
    }
    leaf.next = right.number;
    TJetIndexPage& root = place.root;
    if (place.child < root.entries.size()) {
        root.entries[place.child] = JetNodeEntry(leaf.entries.back(), leaf.number);
        root.entries.insert(root.entries.begin() + std::ptrdiff_t(place.child) + 1,
                            JetNodeEntry(right.entries.back(), right.number));
    } else {
        root.entries.push_back(JetNodeEntry(leaf.entries.back(), leaf.number));
        root.tail = right.number;
    }
    Write(leaf);
    Write(right);
    Write(root);
}

bool TJetIndexWriter::Remove(const TJetIndexEntry& entry)
{
    TPlace place = Find(entry);
    TJetIndexPage& leaf = place.leaf;
    const auto at = std::find(leaf.entries.begin(), leaf.entries.end(), entry);
    if (at == leaf.entries.end())
        return false;
    const bool last = at + 1 == leaf.entries.end();
    leaf.entries.erase(at);
    TJetIndexPage& root = place.root;
    if (root.IsLeaf()) {
        Write(leaf);
        return true;
    }
    const bool named = place.child < root.entries.size();
    if (!leaf.entries.empty()) {
        Write(leaf);
        if (named && last) {
            root.entries[place.child] = JetNodeEntry(leaf.entries.back(), leaf.number);
            Write(root);
        }
        return true;
    }

    // The leaf is empty: out of its level, back to the file.
    if (leaf.prev != 0) {
        TJetIndexPage before = Read(leaf.prev);
        before.next = leaf.next;
        Write(before);
    }
    if (leaf.next != 0) {
        TJetIndexPage after = Read(leaf.next);
        after.prev = leaf.prev;
        Write(after);
    }
    FreePage(leaf.number);
    if (named) {
        root.entries.erase(root.entries.begin() + std::ptrdiff_t(place.child));
    } else if (!root.entries.empty()) {
        root.tail = JetNodeEntryChild(root.entries.back());
        root.entries.pop_back();
    } else {
        root.tail = 0;
    }
    if (root.entries.empty()) {
        // One child or none left: the root becomes a leaf again.
        TJetIndexPage only;
        if (root.tail != 0) {
            only = Read(root.tail);
            FreePage(root.tail);
        }
        TJetIndexPage newRoot;
        newRoot.number = root.number;
        newRoot.type = kJetPageIndexLeaf;
        newRoot.entries = only.entries;
        Write(newRoot);
        return true;
    }
    Write(root);
    return true;
}

bool TJetIndexWriter::HasKey(const std::vector<std::uint8_t>& key, TJetRowPointer except)
{
    TPlace place = Find(key);
    TJetIndexPage page = place.leaf;
    for (;;) {
        for (const TJetIndexEntry& e : page.entries) {
            const std::vector<std::uint8_t> k(e.begin(), e.end() - 4);
            if (k == key) {
                const TJetRowPointer row = JetLeafEntryRow(e);
                if (row.page != except.page || row.row != except.row)
                    return true;
            } else if (std::lexicographical_compare(key.begin(), key.end(), k.begin(), k.end())) {
                return false;
            }
        }
        if (page.next == 0)
            return false;
        page = Read(page.next);
    }
}
