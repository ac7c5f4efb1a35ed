#pragma once
// Finding a table on the server and reading its columns from the catalog.

#include "PgConnection.h"
#include "PgValues.h"
#include "StorageEngine.h"

#include <string>
#include <vector>

struct TPgTable {
    std::string oid;
    std::string qualifiedName;          // "schema"."table", quoted
    TTableSchema schema;                // as the data layer sees it
    std::vector<TPgValueColumn> values; // one per schema column
    std::vector<std::size_t> key;       // the primary key's columns, when the rows are found by it
    bool isView = false;                // a view, or another relation without ctid and xmin
    bool canInsert = false, canUpdate = false, canDelete = false;
};

// Finds the table `name` among the tables and views the connection's
// search path shows: the one spelt exactly so, else the one whose name
// matches without regard to letter case. Throws EDatabaseError naming the
// table and the database when there is none, or several.
TPgTable FindPgTable(TPgConnection& connection, const std::string& name);
