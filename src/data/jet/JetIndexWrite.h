#pragma once
// Adding and removing the entries of one index, page by page, in a
// TJetPageSet.
//
// Trees of any depth. Each level's pages are linked in key order. A node
// entry equals the last entry of the child it names; a node's tail page is
// one more child after those, holding greater keys, and only the root and
// the tail pages below it (the right edge of the tree) have one, so every
// node an entry names ends with its greatest key. A full page (leaf or
// node) is split into a newly allocated page (the upper half moves there)
// and its parent gets an entry for it; a full root moves into two new pages
// and becomes a node over them, a new level, so the table definition keeps
// its root page. A page that loses its last entry is taken out of its level
// and given back to the file; after a delete, two neighbouring children of
// one node whose entries fit one page are merged into one, and a root left
// with one child takes that child's place, so the tree shrinks again. New pages go on the index's map of pages and off the file's map of
// free pages, and back.

#include "JetIndexPage.h"
#include "JetPageSet.h"
#include "JetTableDef.h"

#include <optional>
#include <string>

class TJetIndexWriter
{
public:
    // `name` names the index in refusals. REQUIRES: `index` belongs to
    // `table`, whose definition `pages` read.
    TJetIndexWriter(TJetPageSet& pages, const TJetTableDef& table, const TJetRealIndex& index, std::string name);

    // Puts a leaf entry in its place. Throws EDatabaseError when the tree
    // would grow deeper than 16 levels or an entry does not fit an empty
    // page, and EJetDamaged when a page is broken.
    void Insert(const TJetIndexEntry& entry);

    // Takes out the leaf entry equal to `entry`; false when there is none.
    bool Remove(const TJetIndexEntry& entry);

    // True when a leaf entry has the key `key` and names another row than
    // `except`.
    bool HasKey(const std::vector<std::uint8_t>& key, TJetRowPointer except);

private:
    // What a change below a node asks of it for the child it went into.
    struct TChange {
        bool found = true;                         // Remove: the entry was there
        bool emptied = false;                      // the child lost its last entry and was freed
        std::optional<TJetIndexEntry> last;        // the child's new last entry, when it changed
        std::optional<TJetIndexEntry> splitLast;   // split: the last entry left on the child...
        std::uint32_t splitRight = 0;              // ... and the new page after it
    };
    TJetIndexPage Read(std::uint32_t page);
    void Write(const TJetIndexPage& page);
    bool Fits(const TJetIndexPage& page);
    std::size_t ChildAt(const TJetIndexPage& node, const std::vector<std::uint8_t>& target);
    TChange InsertBelow(std::uint32_t page, const TJetIndexEntry& entry, int depth);
    TChange RemoveBelow(std::uint32_t page, const TJetIndexEntry& entry, int depth);
    void Absorb(TJetIndexPage& node, std::size_t at, const TChange& change);
    TChange Store(TJetIndexPage& page, std::optional<TJetIndexEntry> oldLast);
    void Merge(TJetIndexPage& node, std::size_t at);
    void GrowRoot(TJetIndexPage& root);
    void ShrinkRoot();
    void Unlink(const TJetIndexPage& page);
    std::uint32_t NewPage();
    void FreePage(std::uint32_t page);
    [[noreturn]] void TooLarge();

    TJetPageSet& pages_;
    const TJetTableDef& table_;
    const TJetRealIndex& index_;
    std::string name_;
};
