#pragma once
// Reading a table's columns from a SQLite file and mapping their declared
// types to field types.

#include "SqliteConnection.h"
#include "StorageEngine.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A declared column type read as a field type. `size` is the number of
// characters of a text type as declared ("VARCHAR(30)"), enforced on
// writes; 0 when the declaration gives none (no limit) and for every other
// type.
struct TDeclaredType {
    TFieldType type = ftString;
    int size = 0;
};

// Maps a declared type such as "VARCHAR(30)", "currency" or "DOUBLE
// PRECISION" (letter case and spaces aside). Names it does not know, and an
// empty declaration, give ftString without a size limit.
TDeclaredType MapDeclaredType(std::string_view declared);

// One column as the engine sees it: what the data layer gets, plus what the
// engine needs to write it.
struct TSqliteColumn {
    TColumnInfo info;
};

// How the engine finds a row of the table again to change or delete it.
enum class TRowLocator {
    RowId,        // by the row id, named rowIdSql
    PrimaryKey,   // by the primary key columns (WITHOUT ROWID tables, and
                  // tables whose columns took every name of the row id)
    None,         // neither: the table can be read, not changed
};

struct TSqliteTable {
    std::string name;                     // as the file spells it
    bool isView = false;
    std::vector<TSqliteColumn> columns;   // hidden columns of virtual tables left out
    TRowLocator locator = TRowLocator::None;
    // RowId: how SQL names the row id: rowid, _rowid_ or oid, whichever no
    // column has taken, or else the quoted INTEGER PRIMARY KEY column, which
    // is the row id under a name of its own.
    std::string rowIdSql;
    std::vector<int> keyColumns;          // PrimaryKey: the key's columns in key order
    bool withoutRowid = false;            // WITHOUT ROWID: key values are never NULL
    // WITHOUT ROWID: the quoted key columns, in key order, and whether the
    // key orders the rows descending; empty when the key mixes directions
    // or a key column compares with another collation than its column.
    std::vector<std::string> keyOrderSql;
    bool keyDescending = false;
    int aliasColumn = -1;                 // the INTEGER PRIMARY KEY column, or -1

    // Whether rows can be changed, and if not, why (a text for the user).
    bool Writable() const { return !isView && locator != TRowLocator::None; }
    std::string WhyReadOnly() const;

    TTableSchema Schema() const;
};

// Finds the table or view named `name` (letter case aside) in the main
// database and reads its columns and how its rows are found again. Returns nothing when there is no such table. Throws
// EDatabaseError when the file cannot be read.
std::optional<TSqliteTable> LoadTable(const TSqliteConnection& db, const std::string& name);
