#pragma once
// The definition of one table (its TDEF) and the list of its data pages.

#include "JetFile.h"
#include "JetProperties.h"

#include <string>
#include <vector>

struct TJetColumn {
    std::string name;              // filled in by the caller (see TJetLibmdb::ReadColumns)
    std::uint8_t type = 0;         // TJetColumnType, or a code this engine does not know
    std::uint16_t number = 0;      // physical number, deleted columns counted: the null-mask bit
    std::uint16_t varIndex = 0;    // slot in the row's variable-length offset table
    std::uint16_t fixedOffset = 0; // offset in the row's fixed-length area
    std::uint16_t length = 0;      // bytes (Jet 4 text: two per character); 0 for memo, OLE, yes/no
    std::uint8_t flags = 0;
    std::uint8_t precision = 0;    // decimal columns only
    std::uint8_t scale = 0;
    // Jet 4: the column may store its text in the compressed form: a text
    // column with bit 0x01 of the byte after the flags, every memo column
    // (genuine files hold compressed memos in columns without the bit).
    bool compressible = false;

    bool IsFixed() const { return flags & 0x01; }
    // The file hands out the values of two column types itself: a Long
    // Integer with flag 0x04 (a counter) and a replication ID (GUID) with
    // flag 0x40. Genuine files carry 0x40 on columns of other types too
    // (flag bytes 0x42 and 0x43 on text, date, currency and integer
    // columns); there it gives no value and the column is an ordinary one.
    bool IsAutoLong() const { return type == kJetLong && (flags & 0x04); }
    bool IsAutoGuid() const { return type == kJetGuid && (flags & 0x40); }
    bool IsAutomatic() const { return IsAutoLong() || IsAutoGuid(); }
};

// One physical ("real") index of a table, as its definition lists it.
struct TJetRealIndex {
    std::vector<std::uint16_t> columns;   // column numbers, most significant first
    std::vector<bool> descending;         // per entry of `columns`: sorted high to low
    std::uint32_t usageMap = 0;           // pointer (page << 8 | row) to the map of its pages
    std::uint32_t rootPage = 0;
    std::uint8_t flags = 0;               // 0x01 unique, 0x02 ignores NULL keys, 0x08 NULL refused
};

struct TJetTableDef {
    std::uint32_t page = 0;               // first TDEF page
    std::vector<std::uint32_t> defPages;  // the TDEF chain, `page` first
    std::uint32_t rowCount = 0;           // as the TDEF records it
    std::uint32_t autoNumber = 0;         // last AutoNumber value handed out
    std::uint32_t usageMap = 0;           // pointer to the row listing the table's pages
    std::uint32_t freeMap = 0;            // pointer to the row listing its pages with free space
    std::vector<TJetRealIndex> realIndexes; // empty and indexesDamaged set when they run off the end
    bool indexesDamaged = false;
    std::uint16_t varColumnCount = 0;     // variable-length slots per row, deleted columns counted
    std::vector<TJetColumn> columns;      // by physical number, i.e. the table's column order
    std::vector<std::uint32_t> dataPages; // pages the usage map assigns to the table, ascending
    // The field rules kept in the catalog (JetCatalog.h); ReadJetTableDef
    // leaves them empty.
    TJetTableProperties properties;
};

// Bytes of a column's value in the fixed-length area for the fixed types
// (0 for yes/no), or -1 for types stored with a variable length.
int JetFixedSize(std::uint8_t type);

// Reads and checks the table definition starting at `page`: its page chain,
// counts, column entries, name lengths, the usage-map and free-map pointers
// (everything libmdb's own reader touches), then the usage map. Names are
// left empty. Throws EJetDamaged when any of it is out of bounds or
// inconsistent.
TJetTableDef ReadJetTableDef(const TJetFile& file, std::uint32_t page);

// The pages a usage map row lists, ascending, and in `mapPages` (when given)
// the pages that hold the map itself: the row's page and any bitmap pages.
// `tdef` names the owner in error texts. Pages at or beyond the end of the
// file are an error unless `clip`, when they are left out (the file's own
// map of free pages covers pages the file does not have yet). Throws
// EJetDamaged.
std::vector<std::uint32_t> ReadJetUsageMap(const TJetFile& file, std::uint32_t tdef, std::uint32_t pointer,
                                           std::vector<std::uint32_t>* mapPages = nullptr, bool clip = false);
