// The catalog is the system table MSysObjects, whose definition is on page
// 2; it is read like any table. Of its columns this engine needs Id (the
// object's TDEF page in the low 24 bits), Name, Type and Flags, and LvProp
// (the object's properties, JetProperties.h).

#include "JetCatalog.h"

#include "JetTableReader.h"

#include <optional>

namespace {

// The Type value of the catalog rows that both readers below take as tables.
constexpr int kTableType = 1;
// A catalog row with any of these Flags bits set is left out of ReadJetCatalog's list.
constexpr std::uint32_t kHiddenFlags = 0x80000002u;

// Column names are matched exactly, with letter case. A missing column makes the catalog count as
// damaged rather than being skipped.
std::size_t CatalogColumn(const TJetTableDef& catalog, const char* name)
{
    for (std::size_t i = 0; i < catalog.columns.size(); ++i)
        if (catalog.columns[i].name == name)
            return i;
    throw EJetDamaged(std::string("the table catalog has no column ") + name);
}

} // namespace

bool SameJetName(std::string_view a, std::string_view b)
{
    // Folds only ASCII A–Z, so letters outside ASCII must match byte for byte. Texts of different
    // lengths never match.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

TJetTableDef ReadJetTable(const TJetFile& file, TJetLibmdb& libmdb, std::uint32_t page)
{
    // The definition gives column numbers and types, while the names come from libmdb. Each name
    // is paired with the column of the same number and type, and if several match, the last one
    // wins.
    TJetTableDef def = ReadJetTableDef(file, page);
    const std::vector<TJetLibmdb::TColumnName> names = libmdb.ReadColumns(page);
    const std::string where = "the table definition on page " + std::to_string(page);
    // The counts are checked first, so every column of the definition must end up named, or the
    // read fails.
    if (names.size() != def.columns.size())
        throw EJetDamaged(where + " lists its columns inconsistently");
    for (TJetColumn& column : def.columns) {
        for (const TJetLibmdb::TColumnName& n : names)
            if (n.number == column.number && n.type == column.type)
                column.name = n.name;
        if (column.name.empty())
            throw EJetDamaged(where + " has a column without a name");
    }
    return def;
}

std::string ReadJetPropertiesBlob(const TJetFile& file, TJetLibmdb& libmdb, std::uint32_t page)
{
    const TJetTableDef catalog = ReadJetTable(file, libmdb, kJetCatalogPage);
    const std::size_t idColumn = CatalogColumn(catalog, "Id"), typeColumn = CatalogColumn(catalog, "Type"),
                      propColumn = CatalogColumn(catalog, "LvProp");
    std::optional<std::string> blob;
    TJetTableReader reader(file, libmdb, catalog);
    reader.ForEachRow([&](const std::vector<TJetField>& fields) {
        const TValue id = reader.Value(idColumn, fields[idColumn]);
        const TValue type = reader.Value(typeColumn, fields[typeColumn]);
        // Only the first row whose Id, masked to its low 24 bits, names this page and whose Type
        // is a table is used; later rows are ignored once `blob` is set.
        if (blob || id.Kind() != TValueKind::Integer || (std::uint32_t(id.AsInteger()) & 0x00FFFFFFu) != page ||
            type.Kind() != TValueKind::Integer || type.AsInteger() != kTableType)
            return;
        const TValue props = reader.Value(propColumn, fields[propColumn]);
        // A matching row with no Blob in LvProp gives an empty string, which still counts as
        // found, unlike a missing row.
        blob = props.Kind() == TValueKind::Blob ? std::string(props.AsBytes()) : std::string();
    });
    if (!blob)
        throw EJetDamaged("the table catalog has no row for the table on page " + std::to_string(page));
    return *blob;
}

TJetTableProperties ReadJetTableProperties(const TJetFile& file, TJetLibmdb& libmdb, const TJetTableDef& table)
{
    const std::string blob = ReadJetPropertiesBlob(file, libmdb, table.page);
    std::vector<std::string> names;
    for (const TJetColumn& c : table.columns)
        names.push_back(c.name);
    try {
        const TJetBytes bytes(reinterpret_cast<const std::uint8_t*>(blob.data()), blob.size());
        return JetTablePropertiesOf(
            ParseJetProperties(bytes, file.Layout().version, [&](TJetBytes b) { return libmdb.Jet3Text(b); }), names);
    } catch (const EJetDamaged& e) {
        TJetTableProperties out;
        out.columns.resize(names.size());
        out.problem = e.what();
        return out;
    }
}

TJetTableDef ReadJetTableWithProperties(const TJetFile& file, TJetLibmdb& libmdb, std::uint32_t page)
{
    TJetTableDef def = ReadJetTable(file, libmdb, page);
    // Properties are read after the definition because they are matched against its column names.
    def.properties = ReadJetTableProperties(file, libmdb, def);
    return def;
}

std::vector<TJetCatalogTable> ReadJetCatalog(const TJetFile& file, TJetLibmdb& libmdb)
{
    const TJetTableDef catalog = ReadJetTable(file, libmdb, kJetCatalogPage);
    const std::size_t idColumn = CatalogColumn(catalog, "Id"), nameColumn = CatalogColumn(catalog, "Name"),
                      typeColumn = CatalogColumn(catalog, "Type"), flagsColumn = CatalogColumn(catalog, "Flags");
    std::vector<TJetCatalogTable> tables;
    TJetTableReader reader(file, libmdb, catalog);
    reader.ForEachRow([&](const std::vector<TJetField>& fields) {
        const TValue id = reader.Value(idColumn, fields[idColumn]);
        const TValue name = reader.Value(nameColumn, fields[nameColumn]);
        const TValue type = reader.Value(typeColumn, fields[typeColumn]);
        const TValue flags = reader.Value(flagsColumn, fields[flagsColumn]);
        if (id.Kind() != TValueKind::Integer || name.Kind() != TValueKind::Text ||
            type.Kind() != TValueKind::Integer || type.AsInteger() != kTableType)
            return;
        if (flags.Kind() == TValueKind::Integer && (std::uint32_t(flags.AsInteger()) & kHiddenFlags))
            return;
        const std::string_view text = name.AsBytes();
        // A name of four characters or more is tested on its first four for "MSys" in any letter
        // case; shorter names never match.
        if (text.empty() || SameJetName(text.substr(0, std::min<std::size_t>(4, text.size())), "MSys"))
            return;
        // The low 24 bits of Id give the table's definition page.
        tables.push_back({std::string(text), std::uint32_t(id.AsInteger()) & 0x00FFFFFFu});
    });
    return tables;
}
