#pragma once
// For the tests of the file's field rules: the tables of a fixture with
// their names, their properties as parsed, a property's value in the form
// mdb-prop prints it; and copies whose properties hold rules, written the
// way a properties blob is laid out (JetProperties.cpp) into the catalog
// row through the engine's own update of a row.

#include "FileIdentity.h"
#include "JetCatalog.h"
#include "JetHeader.h"
#include "JetProperties.h"
#include "JetTableReader.h"
#include "JetUpdate.h"
#include "JetValue.h"

#include <cstdio>
#include <functional>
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

// Names and texts as the blob stores them: UCS-2 in Jet 4, bytes in Jet 3.
// REQUIRES: ASCII.
inline std::string BlobText(const std::string& ascii, TJetVersion version)
{
    if (version == TJetVersion::Jet3)
        return ascii;
    std::string out;
    for (const char c : ascii)
        out += std::string{c, '\0'};
    return out;
}

inline TJetProperty TextProperty(const std::string& name, const std::string& text, TJetVersion version)
{
    TJetProperty p;
    p.name = name;
    p.type = kJetText;
    p.bytes = BlobText(text, version);
    p.value = TValue::Text(text);
    return p;
}

inline TJetProperty YesNoProperty(const std::string& name, bool yes)
{
    TJetProperty p;
    p.name = name;
    p.type = kJetBool;
    p.bytes = yes ? "\xFF" : std::string(1, '\0');
    p.value = TValue::Integer(yes);
    return p;
}

// Puts `p` into the group of column `column` (the table's group for ""),
// replacing a property of the same name.
inline void SetProperty(std::vector<TJetPropertyGroup>& groups, const std::string& column, const TJetProperty& p)
{
    for (TJetPropertyGroup& g : groups) {
        if (g.name != column || (column.empty() != (g.kind == kJetTablePropertyGroup)))
            continue;
        for (TJetProperty& old : g.properties)
            if (old.name == p.name) {
                old = p;
                return;
            }
        g.properties.push_back(p);
        return;
    }
    TJetPropertyGroup g;
    g.kind = column.empty() ? kJetTablePropertyGroup : kJetColumnPropertyGroup;
    g.name = column;
    g.properties.push_back(p);
    groups.push_back(g);
}

// The blob of `groups`: the mark, one name list, a chunk per group.
inline std::string BuildBlob(const std::vector<TJetPropertyGroup>& groups, TJetVersion version)
{
    const auto u16 = [](std::size_t v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)}; };
    const auto u32 = [&](std::size_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
    std::vector<std::string> names;
    for (const TJetPropertyGroup& g : groups)
        for (const TJetProperty& p : g.properties)
            if (std::find(names.begin(), names.end(), p.name) == names.end())
                names.push_back(p.name);
    std::string list;
    for (const std::string& n : names)
        list += u16(BlobText(n, version).size()) + BlobText(n, version);
    std::string blob = version == TJetVersion::Jet4 ? std::string("MR2\0", 4) : std::string("KKD\0", 4);
    blob += u32(list.size() + 6) + u16(0x80) + list;
    for (const TJetPropertyGroup& g : groups) {
        const std::string name = BlobText(g.name, version);
        std::string body = u32(name.size() + 6) + u16(name.size()) + name;
        for (const TJetProperty& p : g.properties) {
            const std::size_t index = std::size_t(std::find(names.begin(), names.end(), p.name) - names.begin());
            body += u16(8 + p.bytes.size()) + char(p.flags) + char(p.type) + u16(index) + u16(p.bytes.size()) + p.bytes;
        }
        blob += u32(body.size() + 6) + u16(g.kind) + body;
    }
    return blob;
}

// Sets the column `column` of the catalog row of `table` in the file at
// `path` to `value`, as the engine changes any row.
inline void SetCatalogValue(const std::string& path, const std::string& table, const std::string& column,
                            const TValue& value)
{
    std::vector<TValue> original, current;
    TJetUpdate update;
    TJetTableDef catalog;
    {
        TJetFile file(path);
        file.SetLayout(LayoutOf(path));
        std::vector<std::uint8_t> page0(kJetHeaderBytes);
        file.ReadStart(page0);
        TJetLibmdb libmdb(path);
        catalog = ReadJetTable(file, libmdb, kJetCatalogPage);
        std::uint32_t page = 0;
        for (const auto& [name, first] : NamedTables(path))
            if (name == table)
                page = first;
        ASSERT_NE(page, 0u) << table;
        std::size_t id = 0, type = 0, props = 0;
        for (std::size_t i = 0; i < catalog.columns.size(); ++i) {
            const std::string& n = catalog.columns[i].name;
            id = n == "Id" ? i : id;
            type = n == "Type" ? i : type;
            props = n == column ? i : props;
        }
        TJetTableReader reader(file, libmdb, catalog);
        reader.ForEachRow([&](const std::vector<TJetField>& fields) {
            const TValue i = reader.Value(id, fields[id]), t = reader.Value(type, fields[type]);
            if (i.Kind() == TValueKind::Integer && (std::uint32_t(i.AsInteger()) & 0xFFFFFFu) == page &&
                t.Kind() == TValueKind::Integer && t.AsInteger() == 1) {
                update.place = reader.Place();
                for (std::size_t c = 0; c < fields.size(); ++c)
                    original.push_back(reader.Value(c, fields[c]));
            }
        });
        ASSERT_FALSE(original.empty());
        current = original;
        current[props] = value;
        update.path = path;
        update.identity = *FileIdentityOf(path);
        update.version = file.Layout().version;
        update.codePage = ReadJetHeader(page0).codePage;
    }
    update.table = &catalog;
    TJetLibmdb libmdb(path);
    std::optional<TFileIdentity> renamed;
    UpdateJetRow(update, libmdb, original, current, renamed);
    ASSERT_TRUE(renamed.has_value());
}

// Replaces the properties blob of `table` in the file at `path` by `blob`:
// the catalog row's LvProp.
inline void WritePropertiesBlob(const std::string& path, const std::string& table, const std::string& blob)
{
    SetCatalogValue(path, table, "LvProp", TValue::Blob(blob));
}

// Gives the table `table` of the file at `path` the properties `change`
// makes of its own.
inline void ChangeTableProperties(const std::string& path, const std::string& table,
                                  const std::function<void(std::vector<TJetPropertyGroup>&, TJetVersion)>& change)
{
    const TJetVersion version = LayoutOf(path).version;
    std::uint32_t page = 0;
    for (const auto& [name, first] : NamedTables(path))
        page = name == table ? first : page;
    std::vector<TJetPropertyGroup> groups = ReadGroups(path, page);
    change(groups, version);
    WritePropertiesBlob(path, table, BuildBlob(groups, version));
}

} // namespace jetfixture
