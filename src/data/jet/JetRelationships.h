#pragma once
// The relationships between the tables of a Jet file, as the system table
// MSysRelationships stores them: one row per pair of columns, named by the
// relationship (szRelationship), the referencing table and column (szObject,
// szColumn), the referenced table and column (szReferencedObject,
// szReferencedColumn), the pair's place (icolumn, from 0) among the
// relationship's ccolumn pairs, and the relationship's flags (grbit).
//
// The flags, as the genuine files show them: the referencing table's
// definition holds a foreign-key index for each relationship whose
// integrity is enforced, and that index's two cascade bytes agree with
// grbit on every relationship of the fixtures: 0x100 cascades updates of
// the referenced key, 0x1000 cascades deletes of the referenced row (both
// on the relationships between system tables of Access 2000 files).
// 0x2 marks a relationship whose integrity is not enforced; a relationship
// with it is listed here but guards nothing.

#include "JetLibmdb.h"
#include "JetTableDef.h"

#include <map>
#include <string>
#include <vector>

inline constexpr std::uint32_t kJetRelationNotEnforced = 0x2;
inline constexpr std::uint32_t kJetRelationCascadeUpdates = 0x100;
inline constexpr std::uint32_t kJetRelationCascadeDeletes = 0x1000;

struct TJetRelationship {
    std::string name;
    std::string table;                           // the referencing table
    std::vector<std::string> columns;            // its foreign columns, in the relationship's order
    std::string referencedTable;
    std::vector<std::string> referencedColumns;  // the key each foreign column refers to
    std::uint32_t flags = 0;                     // grbit

    bool Enforced() const { return !(flags & kJetRelationNotEnforced); }
    bool CascadesUpdates() const { return flags & kJetRelationCascadeUpdates; }
    bool CascadesDeletes() const { return flags & kJetRelationCascadeDeletes; }
};

// Every relationship of the file, in the order of their first rows, each
// with its column pairs in icolumn order; none when the file has no
// MSysRelationships. Throws EJetDamaged when a relationship's rows
// disagree (on the tables, the flags or the count of pairs) or a pair is
// missing or given twice.
std::vector<TJetRelationship> ReadJetRelationships(const TJetFile& file, TJetLibmdb& libmdb);

// The first page of the definition of every table of the catalog, system
// tables too, by name with ASCII letters in lower case (as SameJetName
// compares names). Throws EJetDamaged.
std::map<std::string, std::uint32_t> ReadJetTablePages(const TJetFile& file, TJetLibmdb& libmdb);
// The name as ReadJetTablePages keys it.
std::string JetNameKey(std::string name);

// The first page of the definition of the table named `name` (system
// tables too), or 0 when the catalog has no such table. Throws EJetDamaged.
std::uint32_t FindJetTablePage(const TJetFile& file, TJetLibmdb& libmdb, const std::string& name);
