#pragma once
// Adding and removing the entries of one index, page by page, in a
// TJetPageSet.
//
// The trees this writer changes have a leaf as their root, or a node whose
// children are leaves; every such tree of the genuine files is of that
// kind. A full leaf is split into a newly allocated page (the upper half
// moves there), the parent gets an entry for it and the leaves of the level
// stay linked in key order; a root leaf that fills up becomes a node over
// two new leaves, so the table definition keeps its root page. A leaf that
// loses its last entry is taken out of its level and given back to the
// file. New pages go on the index's map of pages and off the file's map of
// free pages, and back.

#include "JetIndexPage.h"
#include "JetPageSet.h"
#include "JetTableDef.h"

#include <string>

class TJetIndexWriter
{
public:
    // `name` names the index in refusals. REQUIRES: `index` belongs to
    // `table`, whose definition `pages` read.
    TJetIndexWriter(TJetPageSet& pages, const TJetTableDef& table, const TJetRealIndex& index, std::string name);

    // Puts a leaf entry in its place. Throws EDatabaseError when the tree
    // is deeper than this writer handles or its root node is full, and
    // EJetDamaged when a page is broken.
    void Insert(const TJetIndexEntry& entry);

    // Takes out the leaf entry equal to `entry`; false when there is none.
    bool Remove(const TJetIndexEntry& entry);

    // True when a leaf entry has the key `key` and names another row than
    // `except`.
    bool HasKey(const std::vector<std::uint8_t>& key, TJetRowPointer except);

private:
    struct TPlace {
        TJetIndexPage root;
        TJetIndexPage leaf;      // the root itself when the root is a leaf
        std::size_t child = 0;   // the leaf's entry in the root; root.entries.size() for the tail
    };
    TJetIndexPage Read(std::uint32_t page);
    void Write(const TJetIndexPage& page);
    TPlace Find(const TJetIndexEntry& target);
    std::uint32_t NewPage();
    void FreePage(std::uint32_t page);
    [[noreturn]] void TooLarge();

    TJetPageSet& pages_;
    const TJetTableDef& table_;
    const TJetRealIndex& index_;
    std::string name_;
};
