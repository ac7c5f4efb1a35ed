// Index entries of a changed row (see JetIndexUpdate.h).

#include "JetIndexUpdate.h"

#include "Exception.h"
#include "JetIndexKey.h"
#include "JetIndexWrite.h"

namespace {

// Maps the index's column numbers to positions in table.columns, in the index's order. A number
// that matches no column adds nothing.
std::vector<std::size_t> KeyColumns(const TJetTableDef& table, const TJetRealIndex& index)
{
    std::vector<std::size_t> out;
    for (const std::uint16_t n : index.columns)
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            if (table.columns[c].number == n)
                out.push_back(c);
    return out;
}

// "'A', 'B'": the names of the columns of an index.
std::string ColumnNames(const TJetTableDef& table, const std::vector<std::size_t>& columns)
{
    std::string out;
    for (const std::size_t c : columns)
        out += (out.empty() ? "'" : ", '") + table.columns[c].name + "'";
    return out;
}

// Only integers and text are shown as themselves; every other kind appears as "?".
std::string ValueText(const TValue& v)
{
    switch (v.Kind()) {
    case TValueKind::Integer: return std::to_string(v.AsInteger());
    case TValueKind::Text: return std::string(v.AsBytes());
    default: return "?";
    }
}

} // namespace

void UpdateJetIndexEntries(TJetPageSet& pages, const TJetTableDef& table, TJetVersion version, TJetRowPointer row,
                           const std::vector<TValue>* before, const std::vector<TValue>* after)
{
    for (const TJetRealIndex& index : table.realIndexes) {
        const std::vector<std::size_t> columns = KeyColumns(table, index);
        // Flag 0x02 is read as ignoring NULLs. Further down, 0x08 makes a NULL key column an error
        // and 0x01 makes a duplicate key an error.
        const bool ignoresNulls = index.flags & 0x02;
        // A new or deleted row always counts as a change. An update counts only when at least one
        // key column's value differs.
        bool changed = !before || !after;
        for (const std::size_t c : columns)
            if (before && after && !((*before)[c] == (*after)[c]))
                changed = true;
        if (!changed)
            continue;
        const std::string name = "on " + ColumnNames(table, columns);
        TJetIndexWriter writer(pages, table, index, name);
        // The NULL check runs before any key is built or any page is changed.
        if (after && (index.flags & 0x08))
            for (const std::size_t c : columns)
                if ((*after)[c].IsNull())
                    throw EDatabaseError(FormatMessage("The column '%s' cannot be left empty: the table's index on "
                                                       "it requires a value. The file is unchanged.",
                                                       {table.columns[c].name}));
        // The new key first, so that a value posted is refused for itself.
        const bool entered = after && !(ignoresNulls && JetIndexKeyAllNull(table, index, *after));
        // If no entry is due, the key stays empty and is never used.
        const std::vector<std::uint8_t> key = entered ? JetIndexKey(table, index, *after, version)
                                                      : std::vector<std::uint8_t>();
        // An old entry is looked for only where one would have been made: not when every key
        // column was NULL in an index that ignores NULLs.
        if (before && !(ignoresNulls && JetIndexKeyAllNull(table, index, *before))) {
            std::vector<std::uint8_t> oldKey;
            // If the stored values cannot be given a key, the old entry cannot be located, so the
            // refusal is rethrown with that reason.
            try {
                oldKey = JetIndexKey(table, index, *before, version);
            } catch (const EJetKeyRefused& e) {
                throw EDatabaseError(FormatMessage("The record's present value for '%s' has no index key here (%s), "
                                                   "so its entry in the table's index cannot be found. The file is "
                                                   "unchanged.", {e.column, e.why}));
            }
            // Remove reports false when no leaf holds this exact key together with this row's page
            // and slot.
            if (!writer.Remove(JetLeafEntry(oldKey, row.page, row.row)))
                throw EDatabaseError(FormatMessage("The table's index %s has no entry for the record as it was; the "
                                                   "file may be damaged. The file is unchanged.", {name}));
        }
        if (!entered)
            continue;
        // A row with any NULL key column skips the duplicate check.
        bool anyNull = false;
        for (const std::size_t c : columns)
            anyNull = anyNull || (*after)[c].IsNull();
        // Access keeps NULLs apart: only whole values can be duplicates.
        if ((index.flags & 0x01) && !anyNull && writer.HasKey(key, row)) {
            // HasKey passes over entries that point at this same row, so only another record's
            // equal key is refused.
            std::string values;
            for (const std::size_t c : columns)
                values += (values.empty() ? "'" : ", '") + ValueText((*after)[c]) + "'";
            throw EDatabaseError(FormatMessage("The value %s for %s is already in another record, and the table's "
                                               "index on it allows each value once. The file is unchanged.",
                                               {values, ColumnNames(table, columns)}));
        }
        // The new entry goes in after the old one is removed, so an unchanged row pointer never
        // appears twice.
        writer.Insert(JetLeafEntry(key, row.page, row.row));
    }
}
