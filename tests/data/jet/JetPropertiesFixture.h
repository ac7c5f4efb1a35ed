#pragma once
// For the tests of the file's field rules: the tables of a fixture with
// their names, their properties as parsed, a property's value in the form
// mdb-prop prints it.

#include "JetCatalog.h"
#include "JetProperties.h"
#include "JetTableReader.h"
#include "JetValue.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace jetfixture {

inline const TJetLayout& LayoutOf(const std::string& path)
{
    TJetFile file(path);
    std::vector<std::uint8_t> start(0x20);
    file.ReadStart(start);
    return JetLayout(start[0x14] == 0 ? TJetVersion::Jet3 : TJetVersion::Jet4);
}

// Every table the catalog lists, system tables included: name and first
// definition page.
inline std::vector<std::pair<std::string, std::uint32_t>> NamedTables(const std::string& path)
{
    TJetFile file(path);
    file.SetLayout(LayoutOf(path));
    TJetLibmdb libmdb(path);
    const TJetTableDef catalog = ReadJetTable(file, libmdb, kJetCatalogPage);
    std::size_t id = 0, type = 0, name = 0;
    for (std::size_t i = 0; i < catalog.columns.size(); ++i) {
        const std::string& n = catalog.columns[i].name;
        if (n == "Id")
            id = i;
        else if (n == "Type")
            type = i;
        else if (n == "Name")
            name = i;
    }
    std::vector<std::pair<std::string, std::uint32_t>> tables;
    TJetTableReader reader(file, libmdb, catalog);
    reader.ForEachRow([&](const std::vector<TJetField>& fields) {
        const TValue t = reader.Value(type, fields[type]), i = reader.Value(id, fields[id]),
                     n = reader.Value(name, fields[name]);
        if (t.Kind() == TValueKind::Integer && t.AsInteger() == 1 && i.Kind() == TValueKind::Integer &&
            n.Kind() == TValueKind::Text)
            tables.emplace_back(std::string(n.AsBytes()), std::uint32_t(i.AsInteger()) & 0x00FFFFFFu);
    });
    return tables;
}

// The parsed properties blob of the table whose definition starts at `page`.
inline std::vector<TJetPropertyGroup> ReadGroups(const std::string& path, std::uint32_t page)
{
    TJetFile file(path);
    file.SetLayout(LayoutOf(path));
    TJetLibmdb libmdb(path);
    const std::string blob = ReadJetPropertiesBlob(file, libmdb, page);
    return ParseJetProperties(TJetBytes(reinterpret_cast<const std::uint8_t*>(blob.data()), blob.size()),
                              file.Layout().version, [&](TJetBytes b) { return libmdb.Jet3Text(b); });
}

// A property's value as mdb-prop prints it (16 bytes of binary as a GUID).
inline std::string PropertyText(const TJetProperty& p)
{
    switch (p.value.Kind()) {
    case TValueKind::Integer:
        if (p.type == kJetBool)
            return p.value.AsInteger() ? "yes" : "no";
        return std::to_string(p.value.AsInteger());
    case TValueKind::Float: {
        char text[64];
        std::snprintf(text, sizeof text, "%g", p.value.AsFloat());
        return text;
    }
    case TValueKind::Text: return std::string(p.value.AsBytes());
    default: break;
    }
    if ((p.type == kJetGuid || p.type == kJetBinary) && p.bytes.size() == 16) {
        // Three little-endian groups, then eight bytes in order.
        const auto b = [&](std::size_t i) { return unsigned(std::uint8_t(p.bytes[i])); };
        char text[64];
        std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X%02X%02X}", b(3),
                      b(2), b(1), b(0), b(5), b(4), b(7), b(6), b(8), b(9), b(10), b(11), b(12), b(13), b(14), b(15));
        return text;
    }
    return "(binary data of length " + std::to_string(p.bytes.size()) + ")";
}

} // namespace jetfixture
