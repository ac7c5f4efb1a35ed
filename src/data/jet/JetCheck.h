#pragma once
// A consistency checker for Jet 3 and Jet 4 files: it reads the whole file
// and reports every broken invariant it finds, with the page and the offset
// in that page, instead of stopping at the first.
//
// What it checks:
// - the header (a Jet 3 or Jet 4 file, whole pages, not encoded);
// - the file's map of free pages (page 1) against every page some table
//   uses; the types of the pages each table uses;
// - each table's definition chain, its map of pages and its map of pages
//   with free space (a subset of the first);
// - every data page: the slot table, the free-space count, the slot flags
//   (0x4000 a home slot pointing at the moved row, 0x8000 deleted or the
//   moved row), and that every live row and every value decodes;
// - the row count of the definition against the live rows (in a system
//   table a count that differs is only a note: Access leaves such counts
//   stale, and every reader goes by the rows), and the AutoNumber counter
//   (the last value handed out) against the column's largest value;
// - long-value chains: in bounds, ending, no piece shared by two values;
// - index trees: entries in order, each node entry equal to its child's
//   last entry, the tail page and the prev/next links of each level, every
//   index page on the index's map, and the leaf entries one to one with the
//   live rows (rows with NULL keys may be left out of indexes that ignore
//   NULLs).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TJetProblem {
    std::uint32_t page = 0;  // the page where the invariant breaks
    std::size_t offset = 0;  // the byte in that page
    std::string what;

    // "page P, offset O: what"
    std::string Text() const;
};

// Checks the file at `path`. Returns the problems found, none for a sound
// file; `notes` (when given) gets what is worth telling but no damage,
// such as a stale row count in a system table. Never throws for a damaged
// file; a file that cannot be opened or read is one problem on page 0.
std::vector<TJetProblem> CheckJetFile(const std::string& path, std::vector<TJetProblem>* notes = nullptr);
