// Changing an index tree (see JetIndexWrite.h; the page layout is in
// JetIndexPage.h).

#include "JetIndexWrite.h"

#include "Exception.h"

#include <algorithm>

namespace {

// Deeper than this, a tree is taken for damaged (the checker says the same).
constexpr int kMaxDepth = 16;

// The last entry of a page as its parent's entry repeats it (without the
// parent's child pointer); nothing for a page without entries.
std::optional<TJetIndexEntry> LastOf(const TJetIndexPage& page)
{
    if (page.entries.empty())
        return std::nullopt;
    return page.IsLeaf() ? page.entries.back() : JetNodeEntryKey(page.entries.back());
}

} // namespace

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
    throw EDatabaseError(FormatMessage("The index %s of the table has grown beyond what can be written to it. "
                                       "The file is unchanged.", {name_}));
}

bool TJetIndexWriter::Fits(const TJetIndexPage& page)
{
    std::vector<std::uint8_t> probe(pages_.Layout().pageSize, 0);
    return WriteJetIndexPage(page, pages_.Layout(), probe);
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

void TJetIndexWriter::Unlink(const TJetIndexPage& page)
{
    if (page.prev != 0) {
        TJetIndexPage before = Read(page.prev);
        before.next = page.next;
        Write(before);
    }
    if (page.next != 0) {
        TJetIndexPage after = Read(page.next);
        after.prev = page.prev;
        Write(after);
    }
}

// The child of `node` whose keys take `target`: the first entry not below
// it, else the tail, else (a node without a tail) the last entry.
std::size_t TJetIndexWriter::ChildAt(const TJetIndexPage& node, const std::vector<std::uint8_t>& target)
{
    const std::vector<TJetIndexEntry>& entries = node.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TJetIndexEntry key = JetNodeEntryKey(entries[i]);
        if (!std::lexicographical_compare(key.begin(), key.end(), target.begin(), target.end()))
            return i;
    }
    if (node.tail != 0)
        return entries.size();
    if (entries.empty())
        throw EJetDamaged("index page " + std::to_string(node.number) + " is a node without children");
    return entries.size() - 1;
}

// Puts what happened to the child at `at` of `node` into its entries.
void TJetIndexWriter::Absorb(TJetIndexPage& node, std::size_t at, const TChange& change)
{
    const bool named = at < node.entries.size();
    const std::uint32_t child = named ? JetNodeEntryChild(node.entries[at]) : node.tail;
    if (change.emptied) {
        if (named) {
            node.entries.erase(node.entries.begin() + std::ptrdiff_t(at));
        } else if (!node.entries.empty()) {
            // The last named child becomes the tail.
            node.tail = JetNodeEntryChild(node.entries.back());
            node.entries.pop_back();
        } else {
            node.tail = 0;
        }
        return;
    }
    if (change.splitRight != 0) {
        if (named) {
            node.entries[at] = JetNodeEntry(*change.splitLast, child);
            node.entries.insert(node.entries.begin() + std::ptrdiff_t(at) + 1,
                                JetNodeEntry(*change.last, change.splitRight));
        } else {
            node.entries.push_back(JetNodeEntry(*change.splitLast, child));
            node.tail = change.splitRight;
        }
        return;
    }
    if (named && change.last)
        node.entries[at] = JetNodeEntry(*change.last, child);
}

// Writes `page` back; a page too full for its entries is split in two (the
// root grows a level instead). Says what its parent must change.
TJetIndexWriter::TChange TJetIndexWriter::Store(TJetIndexPage& page, std::optional<TJetIndexEntry> oldLast)
{
    TChange change;
    if (Fits(page)) {
        Write(page);
        if (LastOf(page) != oldLast)
            change.last = LastOf(page);
        return change;
    }
    if (page.number == index_.rootPage) {
        GrowRoot(page);
        return change;
    }
    // The upper half moves to a new page after this one on its level; the
    // tail, if any, goes with it. The cut is moved off the middle when one
    // half of entries of unequal length would not fit.
    const std::size_t n = page.entries.size();
    TJetIndexPage left = page, right;
    right.type = page.type;
    right.tail = page.tail;
    left.tail = 0;
    std::size_t cut = 0;
    for (std::size_t step = 0; step < n && cut == 0; ++step) {
        const std::size_t h = step % 2 == 0 ? n / 2 + step / 2 : n / 2 - (step + 1) / 2;
        if (h == 0 || h >= n)
            continue;
        left.entries.assign(page.entries.begin(), page.entries.begin() + std::ptrdiff_t(h));
        right.entries.assign(page.entries.begin() + std::ptrdiff_t(h), page.entries.end());
        if (Fits(left) && Fits(right))
            cut = h;
    }
    if (cut == 0)
        TooLarge();
    right.number = NewPage();
    right.prev = left.number;
    right.next = left.next;
    if (left.next != 0) {
        TJetIndexPage after = Read(left.next);
        after.prev = right.number;
        Write(after);
    }
    left.next = right.number;
    Write(left);
    Write(right);
    change.splitLast = LastOf(left);
    change.splitRight = right.number;
    change.last = LastOf(right);
    return change;
}

// The root's entries no longer fit it: they move into two new pages, and
// the root, where the table definition names it, becomes a node over them.
void TJetIndexWriter::GrowRoot(TJetIndexPage& root)
{
    const std::size_t n = root.entries.size();
    TJetIndexPage left, right;
    left.type = right.type = root.type;
    right.tail = root.tail;
    std::size_t cut = 0;
    for (std::size_t step = 0; step < n && cut == 0; ++step) {
        const std::size_t h = step % 2 == 0 ? n / 2 + step / 2 : n / 2 - (step + 1) / 2;
        if (h == 0 || h >= n)
            continue;
        left.entries.assign(root.entries.begin(), root.entries.begin() + std::ptrdiff_t(h));
        right.entries.assign(root.entries.begin() + std::ptrdiff_t(h), root.entries.end());
        if (Fits(left) && Fits(right))
            cut = h;
    }
    if (cut == 0)
        TooLarge();
    left.number = NewPage();
    right.number = NewPage();
    left.next = right.number;
    right.prev = left.number;
    TJetIndexPage top;
    top.number = root.number;
    top.type = kJetPageIndexNode;
    top.entries = {JetNodeEntry(*LastOf(left), left.number)};
    top.tail = right.number;
    Write(left);
    Write(right);
    Write(top);
}

// A root node with one child or none: the child's entries move up into the
// root, level by level, until the root has two children or is a leaf.
void TJetIndexWriter::ShrinkRoot()
{
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        const TJetIndexPage root = Read(index_.rootPage);
        if (root.IsLeaf())
            return;
        std::uint32_t only = 0;
        if (root.entries.empty())
            only = root.tail;
        else if (root.entries.size() == 1 && root.tail == 0)
            only = JetNodeEntryChild(root.entries.front());
        else
            return;
        TJetIndexPage replaced;
        replaced.number = root.number;
        replaced.type = kJetPageIndexLeaf;
        if (only != 0) {
            const TJetIndexPage child = Read(only);
            replaced.type = child.type;
            replaced.entries = child.entries;
            replaced.tail = child.tail;
            FreePage(only);
        }
        Write(replaced);
    }
}

// Moves the entries of the child after position `at` of `node` into the
// child at `at` when they fit one page together, so that pages emptied by
// deletes give way and the tree can shrink again. The merged page takes
// the place (and the parent's entry or tail) of the second child, whose
// page goes back to the file.
void TJetIndexWriter::Merge(TJetIndexPage& node, std::size_t at)
{
    if (at >= node.entries.size())
        return;
    const bool intoTail = at + 1 == node.entries.size();
    if (intoTail && node.tail == 0)
        return;
    const std::uint32_t first = JetNodeEntryChild(node.entries[at]);
    const std::uint32_t second = intoTail ? node.tail : JetNodeEntryChild(node.entries[at + 1]);
    TJetIndexPage merged = Read(first);
    const TJetIndexPage right = Read(second);
    if (merged.type != right.type || merged.next != second)
        throw EJetDamaged("index page " + std::to_string(first) + " is not followed by its sibling");
    merged.entries.insert(merged.entries.end(), right.entries.begin(), right.entries.end());
    merged.tail = right.tail;
    merged.next = right.next;
    if (!Fits(merged))
        return;
    Write(merged);
    if (right.next != 0) {
        TJetIndexPage after = Read(right.next);
        after.prev = merged.number;
        Write(after);
    }
    FreePage(second);
    if (intoTail)
        node.tail = first;
    else
        node.entries[at + 1] = JetNodeEntry(JetNodeEntryKey(node.entries[at + 1]), first);
    node.entries.erase(node.entries.begin() + std::ptrdiff_t(at));
}

TJetIndexWriter::TChange TJetIndexWriter::InsertBelow(std::uint32_t number, const TJetIndexEntry& entry, int depth)
{
    if (depth >= kMaxDepth)
        throw EJetDamaged("an index tree is more than 16 levels deep");
    TJetIndexPage page = Read(number);
    const std::optional<TJetIndexEntry> oldLast = LastOf(page);
    if (page.IsLeaf()) {
        page.entries.insert(std::lower_bound(page.entries.begin(), page.entries.end(), entry), entry);
    } else {
        const std::size_t at = ChildAt(page, entry);
        const std::uint32_t child = at < page.entries.size() ? JetNodeEntryChild(page.entries[at]) : page.tail;
        Absorb(page, at, InsertBelow(child, entry, depth + 1));
    }
    return Store(page, oldLast);
}

TJetIndexWriter::TChange TJetIndexWriter::RemoveBelow(std::uint32_t number, const TJetIndexEntry& entry, int depth)
{
    if (depth >= kMaxDepth)
        throw EJetDamaged("an index tree is more than 16 levels deep");
    TJetIndexPage page = Read(number);
    const std::optional<TJetIndexEntry> oldLast = LastOf(page);
    if (page.IsLeaf()) {
        const auto at = std::find(page.entries.begin(), page.entries.end(), entry);
        if (at == page.entries.end()) {
            TChange missing;
            missing.found = false;
            return missing;
        }
        page.entries.erase(at);
    } else {
        const std::size_t at = ChildAt(page, entry);
        const std::uint32_t child = at < page.entries.size() ? JetNodeEntryChild(page.entries[at]) : page.tail;
        const TChange below = RemoveBelow(child, entry, depth + 1);
        if (!below.found)
            return below;
        Absorb(page, at, below);
        if (below.splitRight == 0 && at > 0)
            Merge(page, at - 1);
        if (below.splitRight == 0)
            Merge(page, at);
    }
    if (page.number != index_.rootPage && page.entries.empty() && page.tail == 0) {
        // Empty: out of its level, back to the file.
        Unlink(page);
        FreePage(page.number);
        TChange emptied;
        emptied.emptied = true;
        return emptied;
    }
    return Store(page, oldLast);
}

void TJetIndexWriter::Insert(const TJetIndexEntry& entry)
{
    InsertBelow(index_.rootPage, entry, 0);
}

bool TJetIndexWriter::Remove(const TJetIndexEntry& entry)
{
    if (!RemoveBelow(index_.rootPage, entry, 0).found)
        return false;
    ShrinkRoot();
    return true;
}

bool TJetIndexWriter::HasKey(const std::vector<std::uint8_t>& key, TJetRowPointer except)
{
    TJetIndexPage page = Read(index_.rootPage);
    for (int depth = 0; !page.IsLeaf(); ++depth) {
        if (depth >= kMaxDepth)
            throw EJetDamaged("an index tree is more than 16 levels deep");
        const std::size_t at = ChildAt(page, key);
        page = Read(at < page.entries.size() ? JetNodeEntryChild(page.entries[at]) : page.tail);
    }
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
