// The catalog queries: pg_class for the table (in the search path, so that
// an unqualified name means what it means to the server's own tools),
// pg_attribute for its columns in their order, pg_index for the primary key.
// A domain column takes the type it is based on.

#include "PgSchema.h"

#include <charconv>

namespace {

// Parses decimal text; empty or unparsable text gives 0, because from_chars leaves v untouched on
// failure.
int ToInt(std::string_view text)
{
    int v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// Key columns can find a row only when their values are held exactly.
bool HeldExactly(TPgKind kind)
{
    // Float, Money, TimestampTz, Bytea and Other fall to default, and a primary key with any of
    // them is dropped at the end of FindPgTable.
    switch (kind) {
    case TPgKind::Integer: case TPgKind::Numeric: case TPgKind::Boolean: case TPgKind::Date:
    case TPgKind::Text: case TPgKind::Time: case TPgKind::Timestamp:
        return true;
    default:
        return false;
    }
}

} // namespace

TPgTable FindPgTable(TPgConnection& connection, const std::string& name)
{
    // Matches the name without regard to case among visible tables, partitioned tables, views,
    // materialized views and foreign tables. It returns the oid, the quoted qualified name, the
    // name as stored, the relkind, and the three privileges as 't' or 'f'.
    const TPgResult found = connection.Exec(
        "SELECT c.oid, quote_ident(n.nspname) || '.' || quote_ident(c.relname), c.relname, c.relkind, "
        "has_table_privilege(c.oid, 'INSERT'), has_table_privilege(c.oid, 'UPDATE'), "
        "has_table_privilege(c.oid, 'DELETE') "
        "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND pg_catalog.pg_table_is_visible(c.oid) "
        "AND lower(c.relname) = lower($1) ORDER BY c.relname",
        {name});
    // The exact spelling wins; with none, a single case-insensitive match is taken. For example,
    // asking for "orders" when only "Orders" exists gives row 0, while "Orders" and "ORDERS"
    // together throw and list both.
    int row = -1;
    std::string names;
    for (int i = 0; i < found.Rows(); ++i) {
        // Collects every candidate, quoted, for the error message below.
        names += std::string(names.empty() ? "'" : ", '") + std::string(found.Text(i, 2)) + "'";
        if (found.Text(i, 2) == name)
            row = i;
    }
    if (row < 0 && found.Rows() == 1)
        row = 0;
    if (row < 0 && found.Rows() == 0)
        throw EDatabaseError("The table '" + name + "' was not found in " + connection.Where() + ".");
    if (row < 0)
        throw EDatabaseError("The table '" + name + "' was not found in " + connection.Where() +
                             ". Several tables match its name without regard to letter case: " + names + ".");
    TPgTable table;
    table.oid = found.Text(row, 0);
    table.qualifiedName = found.Text(row, 1);
    table.schema.name = found.Text(row, 2);
    const std::string_view kind = found.Text(row, 3);
    // Views, materialized views and foreign tables all count as views, so the engine treats them
    // as read-only.
    table.isView = kind != "r" && kind != "p";
    table.canInsert = found.Text(row, 4) == "t";
    table.canUpdate = found.Text(row, 5) == "t";
    table.canDelete = found.Text(row, 6) == "t";

    // For a domain, this takes the base type's name and the domain's typmod. A column is
    // autoIncrement when it is an identity column or its default starts with nextval(. The last
    // column is 't' when the column is in the primary index, and false through coalesce when the
    // table has no primary key.
    const TPgResult columns = connection.Exec(
        "SELECT a.attname, bt.typname, "
        "CASE WHEN t.typtype = 'd' THEN t.typtypmod ELSE a.atttypmod END, "
        "a.attnotnull, a.atthasdef, a.attidentity <> '' OR "
        "  coalesce(pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false), "
        "a.attgenerated <> '', format_type(a.atttypid, a.atttypmod), "
        "coalesce(a.attnum = ANY (i.indkey), false) "
        "FROM pg_catalog.pg_attribute a "
        "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
        "JOIN pg_catalog.pg_type bt ON bt.oid = CASE WHEN t.typtype = 'd' THEN t.typbasetype ELSE t.oid END "
        "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
        "LEFT JOIN pg_catalog.pg_index i ON i.indrelid = a.attrelid AND i.indisprimary "
        "WHERE a.attrelid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
        {table.oid});
    bool keyExact = true;
    for (int i = 0; i < columns.Rows(); ++i) {
        TColumnInfo info;
        TPgValueColumn value;
        info.name = value.name = columns.Text(i, 0);
        value.kind = PgKindOfType(columns.Text(i, 1));
        // A type without a modifier has typmod -1.
        const int typmod = ToInt(columns.Text(i, 2));
        info.required = columns.Text(i, 3) == "t";
        info.hasDefault = columns.Text(i, 4) == "t";
        info.autoIncrement = columns.Text(i, 5) == "t";
        const bool generated = columns.Text(i, 6) == "t";
        const std::string typeText(columns.Text(i, 7));
        switch (value.kind) {
        case TPgKind::Integer: info.type = ftLargeint; break;
        case TPgKind::Numeric:
            info.type = ftFMTBcd;
            if (typmod >= 4) {
                // Numeric packs precision and scale into (precision << 16 | scale) + 4. For
                // numeric(10,2) that is 655366, so 655362 >> 16 gives 10 and 655362 & 0xFFFF gives
                // 2. Unbounded numeric (typmod -1) leaves both at their defaults.
                value.precision = ((typmod - 4) >> 16) & 0xFFFF;
                value.scale = (typmod - 4) & 0xFFFF;
            }
            break;
        case TPgKind::Float: info.type = ftFloat; break;
        case TPgKind::Money: info.type = ftCurrency; value.scale = 2; break;
        case TPgKind::Boolean: info.type = ftBoolean; break;
        case TPgKind::Date: info.type = ftDate; break;
        case TPgKind::Time: info.type = ftTime; break;
        case TPgKind::Timestamp: case TPgKind::TimestampTz: info.type = ftDateTime; break;
        case TPgKind::Text:
            // char(n) and varchar(n) count characters; unbounded text is a memo.
            info.type = typmod > 4 ? ftString : ftMemo;
            info.size = typmod > 4 ? typmod - 4 : 0;
            break;
        case TPgKind::Bytea: info.type = ftBlob; break;
        case TPgKind::Other:
            info.type = ftString;
            info.readOnly = true;
            info.readOnlyReason = "Its type, " + typeText +
                                  ", is shown as the server's text only; change it with a tool that knows that type.";
            break;
        }
        // This comes after the switch, so a generated column's reason replaces the one set for
        // Other.
        if (generated) {
            info.readOnly = true;
            info.readOnlyReason = "The server computes its value (a generated column).";
        }
        if (columns.Text(i, 8) == "t") {
            // Holds column positions in attnum order, which need not be the primary index's own
            // column order.
            table.key.push_back(std::size_t(i));
            keyExact = keyExact && HeldExactly(value.kind);
        }
        table.schema.columns.push_back(info);
        table.values.push_back(value);
    }
    // One inexact key column discards the whole key, leaving key empty just as a table without a
    // primary key does.
    if (!keyExact)
        table.key.clear();  // found by ctid instead
    return table;
}
