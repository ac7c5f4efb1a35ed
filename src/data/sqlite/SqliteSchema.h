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
    bool hasDefault = false;     // the file supplies a value when none is given
};

struct TSqliteTable {
    std::string name;                     // as the file spells it
    std::vector<TSqliteColumn> columns;   // hidden columns of virtual tables left out
    // How SQL names the row id ("rowid", or "_rowid_" or "oid" when a column
    // takes that name); empty when the table has no row id (WITHOUT ROWID),
    // and then the engine cannot find rows again and only reads.
    std::string rowidName;
    int aliasColumn = -1;                 // the INTEGER PRIMARY KEY column, or -1

    TTableSchema Schema() const;
};

// Finds the table named `name` (letter case aside) in the main database and
// reads its columns. Returns nothing when there is no such table. Throws
// EDatabaseError when the file cannot be read.
std::optional<TSqliteTable> LoadTable(const TSqliteConnection& db, const std::string& name);
