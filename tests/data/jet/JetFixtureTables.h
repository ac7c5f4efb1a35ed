#pragma once
// For the Jet engine's tests that walk whole fixtures: the tables of a file,
// system tables included.

#include "JetCatalog.h"
#include "JetTableReader.h"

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

} // namespace jetfixture
