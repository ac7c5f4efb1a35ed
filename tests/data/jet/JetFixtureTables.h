#pragma once
// For the Jet engine's tests: the tables of a file, system tables included,
// and one table opened and read through the engine.

#include "JetCatalog.h"
#include "JetStorage.h"
#include "JetTableReader.h"
#include "RowStore.h"

#include <memory>

namespace jetfixture {

// The first definition page of every table the catalog lists, system tables
// included.
inline std::vector<std::uint32_t> EveryTable(const TJetFile& file, TJetLibmdb& libmdb)
{
    const TJetTableDef catalog = ReadJetTable(file, libmdb, kJetCatalogPage);
    std::size_t id = 0, type = 0;
    for (std::size_t i = 0; i < catalog.columns.size(); ++i) {
        if (catalog.columns[i].name == "Id")
            id = i;
        if (catalog.columns[i].name == "Type")
            type = i;
    }
    std::vector<std::uint32_t> pages;
    TJetTableReader reader(file, libmdb, catalog);
    reader.ForEachRow([&](const std::vector<TJetField>& fields) {
        const TValue t = reader.Value(type, fields[type]), i = reader.Value(id, fields[id]);
        if (t.Kind() == TValueKind::Integer && t.AsInteger() == 1 && i.Kind() == TValueKind::Integer)
            pages.push_back(std::uint32_t(i.AsInteger()) & 0x00FFFFFFu);
    });
    return pages;
}

// A table opened through the engine, with every row read.
struct TOpenedTable {
    std::unique_ptr<TStorageEngine> engine;
    TTableSchema schema;
    TRowStore rows;
};

// Opens `path` with a fresh engine and reads every row of `table`.
inline TOpenedTable OpenTableRead(const std::string& path, const std::string& table)
{
    TOpenedTable o;
    o.engine = OpenJetStorage(path);
    o.schema = o.engine->OpenTable(table);
    o.engine->ReadAll(o.rows);
    return o;
}

} // namespace jetfixture
