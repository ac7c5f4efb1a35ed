// Checks and cascades of relationships (see JetReferences.h).
//
// Cascades run from a list of work, not by recursion: each deleted row, and
// each row whose key changed, is an item; a deleted row is found no more by
// later reads of the page set, and a cascaded change gives the referring
// rows the new key, after which they no longer hold the old one, so the
// work ends also where relationships form a cycle.

#include "JetReferences.h"

#include "Exception.h"
#include "JetCatalog.h"
#include "JetDelete.h"
#include "JetIndexKey.h"
#include "JetIndexWrite.h"
#include "JetPageSet.h"
#include "JetTableReader.h"
#include "JetWrite.h"

#include <deque>

// One relationship resolved against the file: the page of the referring table and of the
// referenced one, and for each key pair k the position of its column in each table's column list,
// paired by that same k.
struct TJetReferences::TLink {
    const TJetRelationship* relationship = nullptr;
    std::uint32_t page = 0, referencedPage = 0;
    std::vector<std::size_t> columns, referencedColumns; // indexes into each table's columns
};

namespace {

// The text a refusal shows for a value: NULL bare, numbers unquoted (a float goes through
// std::to_string, so 1.5 reads "1.500000"), and any other kind quoted as its bytes.
std::string ValueText(const TValue& v)
{
    switch (v.Kind()) {
    case TValueKind::Null: return "NULL";
    case TValueKind::Integer: return std::to_string(v.AsInteger());
    case TValueKind::Float: return std::to_string(v.AsFloat());
    default: return "'" + std::string(v.AsBytes()) + "'";
    }
}

} // namespace

TJetReferences::TJetReferences(TJetPageSet& pages, TJetLibmdb& libmdb, const TJetUpdate& write, std::string notDone)
    : pages_(pages), libmdb_(libmdb), write_(write), notDone_(std::move(notDone))
{
    // Only enforced relationships are kept, so no method here ever checks or cascades a
    // relationship that is not enforced.
    for (TJetRelationship& r : ReadJetRelationships(pages.File(), libmdb))
        if (r.Enforced())
            relationships_.push_back(std::move(r));
}

void TJetReferences::Refuse(const std::string& text) const
{
    // Every refusal ends with the caller's text, e.g. "... and there is none. The record was not
    // added."
    throw EDatabaseError(text + " " + notDone_ + ".");
}

std::uint32_t TJetReferences::TablePage(const std::string& name)
{
    // The catalog is read on the first lookup only; every later lookup in this instance reuses the
    // same map.
    if (!tablePages_)
        tablePages_ = ReadJetTablePages(pages_.File(), libmdb_);
    const auto found = tablePages_->find(JetNameKey(name));
    // 0 stands for no such table. Resolve refuses on it, and the loops that compare a
    // relationship's table page with a real table's page simply find no match. Names are matched
    // through JetNameKey, so "Orders" and "ORDERS" find the same page.
    return found == tablePages_->end() ? 0 : found->second;
}

const TJetTableDef& TJetReferences::Table(std::uint32_t page)
{
    const auto found = tables_.find(page);
    if (found != tables_.end())
        return found->second;
    // std::map keeps its elements in place when others are inserted, so the references this
    // returns stay valid while later calls add tables. Resolve relies on this, since it holds
    // `from` and `to` at the same time.
    return tables_.emplace(page, ReadJetTable(pages_.File(), libmdb_, page)).first->second;
}

TJetReferences::TLink TJetReferences::Resolve(const TJetRelationship& r)
{
    TLink link;
    link.relationship = &r;
    link.page = TablePage(r.table);
    link.referencedPage = TablePage(r.referencedTable);
    if (link.page == 0 || link.referencedPage == 0)
        Refuse(FormatMessage("The relationship '%s' names a table the file does not have ('%s').",
                             {r.name, link.page == 0 ? r.table : r.referencedTable}));
    const TJetTableDef& from = Table(link.page);
    const TJetTableDef& to = Table(link.referencedPage);
    // Refuse never returns, so the lambda yields an index only when a column of that name exists,
    // compared with SameJetName.
    const auto find = [&](const TJetTableDef& table, const std::string& tableName, const std::string& column) {
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            if (SameJetName(table.columns[c].name, column))
                return c;
        Refuse(FormatMessage("The relationship '%s' names a column '%s' that the table '%s' does not have.",
                             {r.name, column, tableName}));
    };
    // The key columns pair by position: column k of the referring table is matched against column
    // k of the referenced one.
    for (std::size_t k = 0; k < r.columns.size(); ++k) {
        link.columns.push_back(find(from, r.table, r.columns[k]));
        link.referencedColumns.push_back(find(to, r.referencedTable, r.referencedColumns[k]));
        const TJetColumn& a = from.columns[link.columns.back()];
        const TJetColumn& b = to.columns[link.referencedColumns.back()];
        // The types must be equal because a key built from one table's columns is compared byte
        // for byte with keys built from the other table's columns.
        if (a.type != b.type)
            Refuse(FormatMessage("The relationship '%s' joins '%s' and '%s', columns of different types, whose "
                                 "values cannot be compared here.", {r.name, a.name, b.name}));
    }
    return link;
}

std::optional<std::vector<std::uint8_t>> TJetReferences::Key(const TLink& link, const TJetTableDef& table,
                                                             const std::vector<std::size_t>& columns,
                                                             const std::vector<TValue>& values)
{
    // The key is built as for an ascending index over exactly these columns, in this order. Keys
    // built for either table of a link therefore compare directly.
    TJetRealIndex index;
    for (const std::size_t c : columns) {
        // One NULL column means there is no key at all, and the row refers to nothing.
        if (values[c].IsNull())
            return std::nullopt;
        index.columns.push_back(table.columns[c].number);
        index.descending.push_back(false);
    }
    try {
        return JetIndexKey(table, index, values, write_.version);
    } catch (const EJetKeyRefused& e) {
        // The value shown is the one in the column the refusal names, falling back to the first
        // key column when no name matches.
        std::size_t at = columns.front();
        for (const std::size_t c : columns)
            if (table.columns[c].name == e.column)
                at = c;
        Refuse(FormatMessage("The relationship '%s' cannot be checked for the value %s of '%s': %s.",
                             {link.relationship->name, ValueText(values[at]), e.column, e.why}));
    }
}

std::string TJetReferences::KeyText(const TJetTableDef& table, const std::vector<std::size_t>& columns,
                                    const std::vector<TValue>& values) const
{
    std::string text;
    for (const std::size_t c : columns)
        text += (text.empty() ? "" : ", ") + table.columns[c].name + " = " + ValueText(values[c]);
    return text;
}

std::vector<TJetReferences::TRow> TJetReferences::RowsWithKey(const TLink& link, const TJetTableDef& table,
                                                              const std::vector<std::size_t>& columns,
                                                              const std::vector<std::uint8_t>& key, bool whole,
                                                              bool firstOnly)
{
    const TJetLayout& layout = pages_.Layout();
    const TJetFile& file = pages_.File();
    TJetTableReader reader(file, libmdb_, table);
    std::vector<TRow> rows;
    std::vector<std::uint8_t> homeBuffer, bodyBuffer;
    // A page that the planned write has changed is served from the page set; any other page is
    // read from the file into `buffer`, which must outlive the returned reference.
    const auto page = [&](std::uint32_t number, std::vector<std::uint8_t>& buffer) -> const std::vector<std::uint8_t>& {
        if (const std::vector<std::uint8_t>* changed = pages_.Find(number))
            return *changed;
        file.ReadPage(number, buffer);
        return buffer;
    };
    std::vector<TJetField> fields;
    for (const std::uint32_t number : table.dataPages) {
        const std::vector<std::uint8_t>& home = page(number, homeBuffer);
        // Pages listed for the table that are no longer its data pages are passed over.
        if (!IsJetDataPageOf(home, table.page))
            continue;
        for (std::size_t s = 0; s < JetRowCount(home, layout); ++s) {
            const TJetRowSlot slot = JetRowSlot(home, layout, s);
            if (slot.flags & kJetRowDeleted)
                continue;
            TRow row;
            // Home and body start out the same; only a moved row gets a different body half,
            // below.
            row.place = {number, std::uint8_t(s), number, std::uint8_t(s)};
            TJetBytes bytes = slot.Bytes(home);
            if (slot.flags & kJetRowOverflow) {
                // A row that grew lives where its home slot points; such a
                // body is not moved again by this engine.
                if (bytes.size() < 4)
                    throw EJetDamaged("a moved row's pointer leads nowhere");
                const TJetRowPointer to = JetRowPointer(JetU32(bytes, 0));
                const std::vector<std::uint8_t>& body = page(to.page, bodyBuffer);
                if (!IsJetDataPageOf(body, table.page) || to.row >= JetRowCount(body, layout))
                    throw EJetDamaged("a moved row's pointer leads nowhere");
                const TJetRowSlot bodySlot = JetRowSlot(body, layout, to.row);
                if (bodySlot.flags & kJetRowOverflow)
                    throw EJetDamaged("a moved row's pointer leads to another pointer");
                row.place.bodyPage = to.page;
                row.place.bodySlot = to.row;
                bytes = bodySlot.Bytes(body);
            }
            // Only the key columns are decoded at first, so a row whose key differs costs no full
            // decode.
            CrackJetRow(bytes, layout, table, fields);
            row.values.assign(table.columns.size(), TValue());
            for (const std::size_t c : columns)
                row.values[c] = reader.Value(c, fields[c]);
            const std::optional<std::vector<std::uint8_t>> rowKey = Key(link, table, columns, row.values);
            // Rows with a NULL key column never match, because Key gives nothing for them.
            if (!rowKey || *rowKey != key)
                continue;
            if (whole)
                for (std::size_t c = 0; c < table.columns.size(); ++c)
                    row.values[c] = reader.Value(c, fields[c]);
            rows.push_back(std::move(row));
            // With firstOnly the scan stops at the first match, which is enough for an existence
            // check.
            if (firstOnly)
                return rows;
        }
    }
    return rows;
}

std::vector<TValue> TJetReferences::Referring(const TLink& link, const TJetTableDef& referring,
                                              const std::vector<TValue>& referenced) const
{
    std::vector<TValue> values(referring.columns.size());
    for (std::size_t k = 0; k < link.columns.size(); ++k)
        values[link.columns[k]] = referenced[link.referencedColumns[k]];
    return values;
}

bool TJetReferences::AnyWithKey(const TLink& link, const TJetTableDef& table, const std::vector<std::size_t>& columns,
                                const std::vector<TValue>& values, const std::vector<std::uint8_t>& key)
{
    for (const TJetRealIndex& index : table.realIndexes) {
        // Only an index whose columns are exactly the link's, in the same order, can answer. The
        // first such index decides, since every path past this check either returns or leaves the
        // loop.
        bool same = index.columns.size() == columns.size();
        for (std::size_t k = 0; same && k < columns.size(); ++k)
            same = index.columns[k] == table.columns[columns[k]].number;
        if (!same)
            continue;
        // The index's own key (its columns may sort descending); the row
        // pointer on page 0, where no row lives, excepts none.
        std::vector<TValue> lookup(table.columns.size());
        for (const std::size_t c : columns)
            lookup[c] = values[c];
        std::vector<std::uint8_t> indexKey;
        try {
            indexKey = JetIndexKey(table, index, lookup, write_.version);
        } catch (const EJetKeyRefused&) {
            // A value this index cannot key is looked up by reading the table instead.
            break;
        }
        try {
            return TJetIndexWriter(pages_, table, index, link.relationship->name).HasKey(indexKey, {0, 0});
        } catch (const EJetDamaged&) {
            // Damage is passed on rather than hidden by the fallback scan.
            throw;
        } catch (const EDatabaseError&) {
            break; // a tree deeper than the index code walks: read the table
        }
    }
    // Without a usable index the table is read only until its first matching row.
    return !RowsWithKey(link, table, columns, key, false, true).empty();
}

void TJetReferences::CheckReferences(const TJetTableDef& def, const std::vector<TValue>* before,
                                     const std::vector<TValue>& after)
{
    // try_emplace leaves an entry already cached for this page alone; otherwise the caller's
    // definition becomes the one Table returns for that page.
    tables_.try_emplace(def.page, def);
    for (const TJetRelationship& r : relationships_) {
        // Only relationships in which `def` is the referring table are checked.
        if (TablePage(r.table) != def.page)
            continue;
        const TLink link = Resolve(r);
        // A new row counts as setting every foreign column. For a change, `*before` is reached
        // only when `before` is not null, because `||` stops at the first true.
        bool changes = before == nullptr;
        for (const std::size_t c : link.columns)
            changes = changes || !((*before)[c] == after[c]);
        if (!changes)
            continue;
        const std::optional<std::vector<std::uint8_t>> key = Key(link, def, link.columns, after);
        if (!key)
            continue; // a NULL foreign column refers to nothing
        const TJetTableDef& referenced = Table(link.referencedPage);
        // The wanted values are placed at the referenced table's column positions, as AnyWithKey's
        // index lookup expects.
        std::vector<TValue> wantedValues(referenced.columns.size());
        for (std::size_t k = 0; k < link.columns.size(); ++k)
            wantedValues[link.referencedColumns[k]] = after[link.columns[k]];
        if (!AnyWithKey(link, referenced, link.referencedColumns, wantedValues, *key)) {
            std::string wanted;
            for (std::size_t k = 0; k < link.columns.size(); ++k)
                wanted += (wanted.empty() ? "" : ", ") + referenced.columns[link.referencedColumns[k]].name + " = " +
                          ValueText(after[link.columns[k]]);
            Refuse(FormatMessage("The relationship '%s' requires a record in the table '%s' with %s, and there "
                                 "is none.", {r.name, r.referencedTable, wanted}));
        }
    }
}

void TJetReferences::RowDeleted(const TJetTableDef& def, const std::vector<TValue>& values)
{
    tables_.try_emplace(def.page, def);
    // Each work item is a table page and the values of a row deleted from that table; the first
    // item is the caller's row.
    std::deque<std::pair<std::uint32_t, std::vector<TValue>>> work{{def.page, values}};
    while (!work.empty()) {
        const auto [page, deleted] = std::move(work.front());
        work.pop_front();
        for (const TJetRelationship& r : relationships_) {
            // Only relationships in which this item's table is the referenced one are followed.
            if (TablePage(r.referencedTable) != page)
                continue;
            const TLink link = Resolve(r);
            const TJetTableDef& referenced = Table(page);
            const std::optional<std::vector<std::uint8_t>> key =
                Key(link, referenced, link.referencedColumns, deleted);
            if (!key)
                continue;
            const TJetTableDef& referring = Table(link.page);
            // With no referring row there is nothing to refuse or cascade.
            if (!AnyWithKey(link, referring, link.columns, Referring(link, referring, deleted), *key))
                continue;
            if (!r.CascadesDeletes())
                Refuse(FormatMessage("The table '%s' has records that refer to this one (%s) through the "
                                     "relationship '%s'.",
                                     {r.table, KeyText(referenced, link.referencedColumns, deleted), r.name}));
            // The referring rows are found by reading the table whole. Each delete is planned into
            // the page set, so later scans no longer see that row. Its values join the work list,
            // so rows referring to it are handled in turn.
            for (TRow& row : RowsWithKey(link, referring, link.columns, *key, true, false)) {
                PlanJetRowDelete(pages_, write_.version, referring, row.place, row.values);
                ++cascadedDeletes_;
                work.emplace_back(link.page, std::move(row.values));
            }
        }
    }
}

void TJetReferences::KeyChanged(const TJetTableDef& def, const std::vector<TValue>& before,
                                const std::vector<TValue>& after)
{
    tables_.try_emplace(def.page, def);
    // `before` holds the row as read, `after` the row as it will be stored.
    struct TChange {
        std::uint32_t page;
        std::vector<TValue> before, after;
    };
    std::deque<TChange> work{{def.page, before, after}};
    while (!work.empty()) {
        const TChange change = std::move(work.front());
        work.pop_front();
        for (const TJetRelationship& r : relationships_) {
            if (TablePage(r.referencedTable) != change.page)
                continue;
            const TLink link = Resolve(r);
            const TJetTableDef& referenced = Table(change.page);
            bool touched = false;
            // The relationship matters only if one of its referenced columns changes value.
            for (const std::size_t c : link.referencedColumns)
                touched = touched || !(change.before[c] == change.after[c]);
            if (!touched)
                continue;
            const std::optional<std::vector<std::uint8_t>> oldKey =
                Key(link, referenced, link.referencedColumns, change.before);
            // An old key with a NULL column had no rows referring to it.
            if (!oldKey)
                continue;
            // A key that sorts as the old one (only the case of a letter
            // changed) is still the key the rows refer to.
            if (oldKey == Key(link, referenced, link.referencedColumns, change.after))
                continue;
            const TJetTableDef& referring = Table(link.page);
            if (!AnyWithKey(link, referring, link.columns, Referring(link, referring, change.before), *oldKey))
                continue;
            if (!r.CascadesUpdates())
                Refuse(FormatMessage("The table '%s' has records that refer to %s through the relationship '%s'.",
                                     {r.table, KeyText(referenced, link.referencedColumns, change.before), r.name}));
            for (TRow& row : RowsWithKey(link, referring, link.columns, *oldKey, true, false)) {
                std::vector<TValue> changed = row.values;
                for (std::size_t k = 0; k < link.columns.size(); ++k) {
                    const std::size_t c = link.columns[k];
                    // A foreign column that the engine cannot write yet stops the cascade with the
                    // reason JetColumnRefusal gives.
                    if (const std::string why = JetColumnRefusal(referring, c); !why.empty())
                        Refuse(FormatMessage("The relationship '%s' would change the column '%s' of the table "
                                             "'%s', which cannot be changed in an Access file yet: %s.",
                                             {r.name, referring.columns[c].name, r.table, why}));
                    // E.g. with the key pair OrderID → ID, a parent whose ID changes from 5 to 9
                    // gives each referring row OrderID 9, and its other columns stay as read.
                    changed[c] = change.after[link.referencedColumns[k]];
                }
                // Each cascaded update goes through a copy of the caller's write settings, aimed
                // at this table and this row's place.
                TJetUpdate write = write_;
                write.table = &referring;
                write.place = row.place;
                // The values as stored, not as asked for, become the next item's `after`, so
                // further cascades key on what the file will hold.
                std::vector<TValue> stored = PlanJetRowUpdate(pages_, libmdb_, write, referring, row.values, changed);
                ++cascadedUpdates_;
                work.push_back({link.page, std::move(row.values), std::move(stored)});
            }
        }
    }
}
