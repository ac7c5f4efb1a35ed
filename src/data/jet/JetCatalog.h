#pragma once
// The catalog of a Jet file (its user tables) and complete table definitions.

#include "JetLibmdb.h"
#include "JetProperties.h"
#include "JetTableDef.h"

#include <string>
#include <vector>

struct TJetCatalogTable {
    std::string name;
    std::uint32_t page = 0; // first page of its definition
};

// Page of the catalog's own definition (the system table MSysObjects).
inline constexpr std::uint32_t kJetCatalogPage = 2;

// A table definition checked by ReadJetTableDef, with the column names as
// libmdb reads them. Throws EJetDamaged when either finds it damaged or the
// two disagree on the columns.
TJetTableDef ReadJetTable(const TJetFile& file, TJetLibmdb& libmdb, std::uint32_t page);

// ReadJetTable, with the table's properties (ReadJetTableProperties).
TJetTableDef ReadJetTableWithProperties(const TJetFile& file, TJetLibmdb& libmdb, std::uint32_t page);

// The properties blob of the table whose definition starts at `page`: the
// long value LvProp of its row in the catalog; empty when the row has none.
// Throws EJetDamaged when the catalog is damaged or has no row for the
// table.
std::string ReadJetPropertiesBlob(const TJetFile& file, TJetLibmdb& libmdb, std::uint32_t page);

// The field rules the file holds now for `table` (from ReadJetTable, with
// names). A blob that cannot be read gives rules whose `problem` says why.
// Throws EJetDamaged when the catalog is damaged.
TJetTableProperties ReadJetTableProperties(const TJetFile& file, TJetLibmdb& libmdb, const TJetTableDef& table);

// The user tables, in catalog order: rows of MSysObjects of type 1 (table)
// without the system or hidden flag (0x80000000, 0x2) and not named
// "MSys...". Throws EJetDamaged.
std::vector<TJetCatalogTable> ReadJetCatalog(const TJetFile& file, TJetLibmdb& libmdb);

// Compares names as Access does for table names: ASCII letters without
// regard to case, other characters exactly.
bool SameJetName(std::string_view a, std::string_view b);
