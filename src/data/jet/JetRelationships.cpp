// Reading MSysRelationships (see JetRelationships.h). The table is found in
// the catalog like any other (MSysObjects, type 1), hidden and system flags
// notwithstanding, and read with the engine's own table reader.

#include "JetRelationships.h"

#include "JetCatalog.h"
#include "JetTableReader.h"

#include <map>

namespace {

constexpr int kTableType = 1;

// Returns the position of the column named `name`, matched by SameJetName. A system table that
// lacks the column counts as damage, and `owner` names that table in the message.
std::size_t ColumnOf(const TJetTableDef& table, const char* name, const char* owner)
{
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (SameJetName(table.columns[i].name, name))
            return i;
    throw EJetDamaged(std::string("the table ") + owner + " has no column " + name);
}

} // namespace

// Only ASCII letters are lowered, so "Orders" and "ORDERS" both give "orders"; every other byte
// stays as it is.
std::string JetNameKey(std::string name)
{
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return name;
}

std::map<std::string, std::uint32_t> ReadJetTablePages(const TJetFile& file, TJetLibmdb& libmdb)
{
    const TJetTableDef catalog = ReadJetTable(file, libmdb, kJetCatalogPage);
    const std::size_t idColumn = ColumnOf(catalog, "Id", "MSysObjects"),
                      nameColumn = ColumnOf(catalog, "Name", "MSysObjects"),
                      typeColumn = ColumnOf(catalog, "Type", "MSysObjects");
    std::map<std::string, std::uint32_t> pages;
    TJetTableReader reader(file, libmdb, catalog);
    reader.ForEachRow([&](const std::vector<TJetField>& fields) {
        const TValue type = reader.Value(typeColumn, fields[typeColumn]);
        // Rows whose Type is not an integer equal to kTableType are passed over.
        if (type.Kind() != TValueKind::Integer || type.AsInteger() != kTableType)
            return;
        const TValue text = reader.Value(nameColumn, fields[nameColumn]);
        const TValue id = reader.Value(idColumn, fields[idColumn]);
        // Rows with a non-text name or a non-integer Id are skipped. Where names are equal under
        // JetNameKey, the first row read wins, because emplace keeps an existing entry.
        if (text.Kind() == TValueKind::Text && id.Kind() == TValueKind::Integer)
            pages.emplace(JetNameKey(std::string(text.AsBytes())), std::uint32_t(id.AsInteger()) & 0x00FFFFFFu);
    });
    return pages;
}

std::uint32_t FindJetTablePage(const TJetFile& file, TJetLibmdb& libmdb, const std::string& name)
{
    // Each call reads the whole catalog again.
    const std::map<std::string, std::uint32_t> pages = ReadJetTablePages(file, libmdb);
    const auto found = pages.find(JetNameKey(name));
    return found == pages.end() ? 0 : found->second;
}

std::vector<TJetRelationship> ReadJetRelationships(const TJetFile& file, TJetLibmdb& libmdb)
{
    const std::uint32_t page = FindJetTablePage(file, libmdb, "MSysRelationships");
    // A file without this table has no relationships, which yields an empty list rather than an
    // error.
    if (page == 0)
        return {};
    const TJetTableDef table = ReadJetTable(file, libmdb, page);
    const char* const owner = "MSysRelationships";
    const std::size_t count = ColumnOf(table, "ccolumn", owner), flags = ColumnOf(table, "grbit", owner),
                      at = ColumnOf(table, "icolumn", owner), column = ColumnOf(table, "szColumn", owner),
                      object = ColumnOf(table, "szObject", owner),
                      referencedColumn = ColumnOf(table, "szReferencedColumn", owner),
                      referencedObject = ColumnOf(table, "szReferencedObject", owner),
                      name = ColumnOf(table, "szRelationship", owner);

    // One relationship being gathered: the fields of its first row, the column count that row
    // claims, and the column pairs seen so far, keyed by position.
    struct TPairs {
        TJetRelationship relationship;
        std::size_t count = 0;
        std::map<std::int64_t, std::pair<std::string, std::string>> pairs; // by icolumn
    };
    std::vector<TPairs> found;
    TJetTableReader reader(file, libmdb, table);
    reader.ForEachRow([&](const std::vector<TJetField>& fields) {
        const auto text = [&](std::size_t c) {
            const TValue v = reader.Value(c, fields[c]);
            // Any non-text or empty name field counts as damage, column names included.
            if (v.Kind() != TValueKind::Text || v.AsBytes().empty())
                throw EJetDamaged("a row of MSysRelationships lacks a name");
            return std::string(v.AsBytes());
        };
        const auto number = [&](std::size_t c) {
            const TValue v = reader.Value(c, fields[c]);
            if (v.Kind() != TValueKind::Integer)
                throw EJetDamaged("a row of MSysRelationships lacks a number");
            return v.AsInteger();
        };
        TJetRelationship r;
        r.name = text(name);
        r.table = text(object);
        r.referencedTable = text(referencedObject);
        r.flags = std::uint32_t(number(flags));
        const std::int64_t pairs = number(count), index = number(at);
        // E.g. a ccolumn of 2 allows only the icolumn values 0 and 1.
        if (pairs < 1 || index < 0 || index >= pairs)
            throw EJetDamaged("the relationship " + r.name + " numbers its columns wrongly");
        TPairs* into = nullptr;
        // Rows are grouped by exact relationship name.
        for (TPairs& p : found)
            if (p.relationship.name == r.name)
                into = &p;
        if (!into) {
            found.push_back({r, std::size_t(pairs), {}});
            into = &found.back();
        }
        // Every row of a group must repeat the first row's tables, flags and count.
        if (!SameJetName(into->relationship.table, r.table) ||
            !SameJetName(into->relationship.referencedTable, r.referencedTable) ||
            into->relationship.flags != r.flags || into->count != std::size_t(pairs))
            throw EJetDamaged("the rows of the relationship " + r.name + " disagree");
        if (!into->pairs.emplace(index, std::pair(text(column), text(referencedColumn))).second)
            throw EJetDamaged("the relationship " + r.name + " names a column twice");
    });

    std::vector<TJetRelationship> relationships;
    for (TPairs& p : found) {
        // Positions are confined to [0, count) and none repeats, so a size below count means some
        // position never appeared.
        if (p.pairs.size() != p.count)
            throw EJetDamaged("the relationship " + p.relationship.name + " lacks a column");
        // The map orders by icolumn, so rows read in the order 1, 0 still give columns in the
        // order 0, 1, which keeps the two lists aligned pair by pair.
        for (const auto& [index, pair] : p.pairs) {
            p.relationship.columns.push_back(pair.first);
            p.relationship.referencedColumns.push_back(pair.second);
        }
        relationships.push_back(std::move(p.relationship));
    }
    return relationships;
}
