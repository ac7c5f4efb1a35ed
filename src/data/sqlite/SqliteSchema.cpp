// Column types of SQLite tables.
//
// SQLite keeps the type a column was declared with as free text and stores
// any value in any column. The field type is taken from that text: the name
// before the parentheses (letter case and spacing aside) picks the type, and
// for text types the first number inside the parentheses is the size, e.g.
// "VARCHAR(30)" -> ftString of 30 characters. Names are looked up exactly,
// not by SQLite's substring rules for affinity, so that an unknown name shows
// as text instead of being guessed.
//
// The columns come from pragma_table_xinfo with the table name bound as a
// parameter. An INTEGER PRIMARY KEY column is SQLite's alias of the row id:
// the file assigns it on insert, so it becomes ftAutoInc. Generated columns
// are read-only; hidden columns of virtual tables are left out.
//
// The table, its kind (table or view) and whether it has row ids come from
// pragma_table_list. Rows are found again by the row id when SQL can name
// it, otherwise by the primary key; a view, or a table with neither, can
// only be read.

#include "SqliteSchema.h"

#include <algorithm>
#include <sqlite3.h>

#include <cctype>

namespace {

struct TTypeName {
    const char* name;
    TFieldType type;
};

constexpr TTypeName kTypeNames[] = {
    // SQLite keeps up to 64 bits in every whole-number column, whatever
    // its declaration, so every one of them is 64-bit here.
    {"INTEGER", ftLargeint}, {"INT", ftLargeint}, {"SMALLINT", ftLargeint}, {"TINYINT", ftLargeint},
    {"MEDIUMINT", ftLargeint}, {"INT2", ftLargeint}, {"INT4", ftLargeint}, {"LONG", ftLargeint},
    {"BYTE", ftLargeint}, {"BIGINT", ftLargeint}, {"INT8", ftLargeint}, {"UNSIGNED BIG INT", ftLargeint},
    {"LONGINTEGER", ftLargeint},
    {"REAL", ftFloat}, {"DOUBLE", ftFloat}, {"DOUBLE PRECISION", ftFloat}, {"FLOAT", ftFloat},
    {"SINGLE", ftFloat}, {"NUMERIC", ftFloat}, {"DECIMAL", ftFloat},
    {"CURRENCY", ftCurrency}, {"MONEY", ftCurrency},
    {"BOOLEAN", ftBoolean}, {"BOOL", ftBoolean}, {"BIT", ftBoolean}, {"YESNO", ftBoolean},
    {"LOGICAL", ftBoolean},
    {"DATE", ftDate}, {"TIME", ftTime}, {"DATETIME", ftDateTime}, {"TIMESTAMP", ftDateTime},
    {"TEXT", ftString}, {"VARCHAR", ftString}, {"CHAR", ftString}, {"CHARACTER", ftString},
    {"NCHAR", ftString}, {"NVARCHAR", ftString}, {"VARYING CHARACTER", ftString},
    {"CHARACTER VARYING", ftString}, {"NATIVE CHARACTER", ftString}, {"STRING", ftString},
    {"MEMO", ftMemo}, {"LONGTEXT", ftMemo}, {"MEDIUMTEXT", ftMemo}, {"LONGCHAR", ftMemo},
    {"NOTE", ftMemo}, {"CLOB", ftMemo},
    {"BLOB", ftBlob}, {"OLE", ftBlob}, {"OLEOBJECT", ftBlob}, {"LONGBINARY", ftBlob},
    {"BINARY", ftBlob}, {"VARBINARY", ftBlob},
    {"IMAGE", ftGraphic}, {"PICTURE", ftGraphic}, {"GRAPHIC", ftGraphic},
};

// Upper case, runs of blanks folded to one space, no blanks at either end.
std::string NormalizeName(std::string_view text)
{
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// The first whole number inside "( ... )", or 0.
int SizeInParentheses(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    long size = 0;
    bool any = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && size < 1'000'000'000; ++i) {
        size = size * 10 + (text[i] - '0');
        any = true;
    }
    return any ? int(size) : 0;
}

bool SameNameNoCase(std::string_view a, std::string_view b)
{
    return sqlite3_strnicmp(a.data(), b.data(), int(a.size())) == 0 && a.size() == b.size();
}

} // namespace

TDeclaredType MapDeclaredType(std::string_view declared)
{
    const auto open = declared.find('(');
    const std::string name = NormalizeName(declared.substr(0, open));
    TDeclaredType result;   // unknown names: ftString without a limit
    for (const auto& entry : kTypeNames) {
        if (name == entry.name) {
            result.type = entry.type;
            break;
        }
    }
    if (result.type != ftString) {
        result.size = 0;
        return result;
    }
    const int size = open == std::string_view::npos ? 0 : SizeInParentheses(declared.substr(open + 1));
    result.size = std::max(size, 0);
    return result;
}

TTableSchema TSqliteTable::Schema() const
{
    TTableSchema schema;
    schema.name = name;
    for (const auto& column : columns)
        schema.columns.push_back(column.info);
    return schema;
}

std::string TSqliteTable::WhyReadOnly() const
{
    if (isView)
        return "'" + name + "' is a view: its records can be read but not changed.";
    if (locator == TRowLocator::None)
        return "The table '" + name + "' has neither a row id nor a primary key, so a changed record could not be "
               "told apart from an equal one: its records can be read but not changed.";
    return {};
}

// The order in which a WITHOUT ROWID table keeps its rows: its key's
// columns and direction, from the key's own index; none when the key mixes
// directions or compares other than its columns do.
void LoadKeyOrder(const TSqliteConnection& db, TSqliteTable& table)
{
    TSqliteStatement order = db.Prepare(
        "SELECT x.name, x.\"desc\", x.coll FROM pragma_index_list(?1, 'main') AS l, "
        "pragma_index_xinfo(l.name, 'main') AS x WHERE l.origin = 'pk' AND x.key = 1 ORDER BY x.seqno");
    BindValue(order.Get(), 1, TValue::Text(table.name));
    std::vector<std::string> sql;
    int descending = 0;
    int rc;
    while ((rc = sqlite3_step(order.Get())) == SQLITE_ROW) {
        const auto* column = reinterpret_cast<const char*>(sqlite3_column_text(order.Get(), 0));
        const auto* collation = reinterpret_cast<const char*>(sqlite3_column_text(order.Get(), 2));
        if (!column || !collation)
            return;
        // The key must compare as its column does: a COLLATE term in a
        // row-value comparison keeps SQLite from searching the key, and
        // every slice would scan the table from its start.
        const char* declared = nullptr;
        if (sqlite3_table_column_metadata(db.Db(), "main", table.name.c_str(), column, nullptr, &declared, nullptr,
                                          nullptr, nullptr) != SQLITE_OK ||
            !declared || sqlite3_stricmp(declared, collation) != 0)
            return;
        descending += sqlite3_column_int(order.Get(), 1) != 0 ? 1 : 0;
        sql.push_back(QuoteIdentifier(column));
    }
    if (rc != SQLITE_DONE || sql.size() != table.keyColumns.size())
        return;
    if (descending != 0 && descending != int(sql.size()))
        return;
    table.keyOrderSql = std::move(sql);
    table.keyDescending = descending != 0;
}

std::optional<TSqliteTable> LoadTable(const TSqliteConnection& db, const std::string& name)
{
    TSqliteTable table;
    bool withoutRowid = false;
    {
        TSqliteStatement find = db.Prepare(
            "SELECT name, type, wr FROM pragma_table_list WHERE schema = 'main' AND name = ?1 COLLATE NOCASE"
            " AND type IN ('table', 'view', 'virtual')");
        BindValue(find.Get(), 1, TValue::Text(name));
        const int rc = sqlite3_step(find.Get());
        if (rc == SQLITE_DONE)
            return std::nullopt;
        if (rc != SQLITE_ROW)
            db.Fail(rc, TSqliteAction::Read);
        table.name = reinterpret_cast<const char*>(sqlite3_column_text(find.Get(), 0));
        table.isView = std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(find.Get(), 1))) == "view";
        withoutRowid = sqlite3_column_int(find.Get(), 2) != 0;
    }

    TSqliteStatement info = db.Prepare(
        "SELECT name, type, \"notnull\", dflt_value IS NOT NULL, pk, hidden FROM pragma_table_xinfo(?1, 'main')");
    BindValue(info.Get(), 1, TValue::Text(table.name));
    std::vector<std::pair<int, int>> keyOrder;   // (position in the key, column)
    int integerKey = -1;
    int rc;
    while ((rc = sqlite3_step(info.Get())) == SQLITE_ROW) {
        const int hidden = sqlite3_column_int(info.Get(), 5);
        if (hidden == 1)
            continue;
        const auto* declared = reinterpret_cast<const char*>(sqlite3_column_text(info.Get(), 1));
        const std::string_view declaredType = declared ? declared : "";
        const TDeclaredType mapped = MapDeclaredType(declaredType);
        TSqliteColumn column;
        column.info.name = reinterpret_cast<const char*>(sqlite3_column_text(info.Get(), 0));
        column.info.type = mapped.type;
        column.info.size = mapped.size;
        // Sizes count characters (code points), as SQLite's length() does.
        column.info.counting = {TTextUnit::Characters, 0};
        column.info.required = sqlite3_column_int(info.Get(), 2) != 0;
        column.info.readOnly = hidden == 2 || hidden == 3;
        if (column.info.readOnly)
            column.info.readOnlyReason = "The database computes its value (a generated column).";
        column.info.hasDefault = sqlite3_column_int(info.Get(), 3) != 0;
        if (const int pk = sqlite3_column_int(info.Get(), 4); pk > 0) {
            keyOrder.emplace_back(pk, int(table.columns.size()));
            if (NormalizeName(declaredType) == "INTEGER")
                integerKey = int(table.columns.size());
        }
        table.columns.push_back(std::move(column));
    }
    if (rc != SQLITE_DONE)
        db.Fail(rc, TSqliteAction::Read);
    std::sort(keyOrder.begin(), keyOrder.end());

    if (table.isView)
        return table;
    table.withoutRowid = withoutRowid;

    // A lone INTEGER PRIMARY KEY of a table with row ids is the row id under
    // another name: the file assigns it on insert.
    if (!withoutRowid && keyOrder.size() == 1 && integerKey >= 0) {
        TColumnInfo& key = table.columns[std::size_t(integerKey)].info;
        key.type = ftAutoInc;
        key.autoIncrement = true;
        table.aliasColumn = integerKey;
    }

    // The row id is reachable as rowid, _rowid_ or oid unless a column has
    // taken that name (the probe also fails for tables without row ids, and
    // for virtual tables that have none).
    if (!withoutRowid) {
        for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
            bool taken = false;
            for (const auto& column : table.columns)
                taken = taken || SameNameNoCase(column.info.name, candidate);
            if (taken)
                continue;
            sqlite3_stmt* probe = nullptr;
            const std::string sql = "SELECT " + std::string(candidate) + " FROM main." + QuoteIdentifier(table.name);
            if (sqlite3_prepare_v2(db.Db(), sql.c_str(), -1, &probe, nullptr) == SQLITE_OK)
                table.rowIdSql = candidate;
            sqlite3_finalize(probe);
            break;
        }
        if (table.rowIdSql.empty() && table.aliasColumn >= 0)
            table.rowIdSql = QuoteIdentifier(table.columns[std::size_t(table.aliasColumn)].info.name);
    }
    if (!table.rowIdSql.empty()) {
        table.locator = TRowLocator::RowId;
    } else if (!keyOrder.empty()) {
        table.locator = TRowLocator::PrimaryKey;
        for (const auto& [position, column] : keyOrder)
            table.keyColumns.push_back(column);
        if (withoutRowid)
            LoadKeyOrder(db, table);
    }
    return table;
}
