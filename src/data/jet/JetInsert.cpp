// New records (see JetInsert.h).
//
// The row is built as an empty row (every column NULL, the fixed-length
// area zeroed, no variable-length slot) with the values put in by
// RebuildJetRow, so it has the layout of every other row this writer
// builds. Its column count is the highest column number plus one: the null
// mask then has a bit for every column, deleted ones counted.
//
// A data page takes a new row in the slot after its last; the row is stored
// below the lowest row of the page. A page holds at most 255 slots, as index
// entries and row pointers name a slot with one byte.

#include "JetInsert.h"

#include "Exception.h"
#include "JetCommit.h"
#include "JetDesign.h"
#include "JetIndexUpdate.h"
#include "JetLongWrite.h"
#include "JetPageCommit.h"
#include "JetRecordRules.h"
#include "JetReferences.h"
#include "JetRow.h"
#include "JetWrite.h"

#include <algorithm>

namespace {

void PutU16(std::vector<std::uint8_t>& b, std::size_t at, std::size_t v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

std::vector<std::uint8_t> EmptyRow(const TJetTableDef& table, const TJetLayout& l)
{
    std::size_t columnCount = 0, fixedSize = 0;
    for (const TJetColumn& c : table.columns) {
        columnCount = std::max<std::size_t>(columnCount, c.number + 1u);
        if (c.IsFixed() && c.type != kJetBool)
            fixedSize = std::max<std::size_t>(fixedSize, c.fixedOffset + std::size_t(c.length));
    }
    std::vector<std::uint8_t> row(l.rowColumnCountSize + fixedSize, 0);
    row[0] = std::uint8_t(columnCount);
    if (l.rowColumnCountSize == 2)
        row[1] = std::uint8_t(columnCount >> 8);
    if (table.varColumnCount > 0) {
        const std::size_t end = row.size();
        if (l.version == TJetVersion::Jet4) {
            row.insert(row.end(), {std::uint8_t(end), std::uint8_t(end >> 8), 0, 0}); // end of data, no slot
        } else {
            row.insert(row.end(), {std::uint8_t(end), 0});
        }
    }
    row.insert(row.end(), (columnCount + 7) / 8, 0);
    return row;
}

// Puts `row` into a new slot of the data page `page`; the slot's number, or
// -1 when the page has no room or no slot left.
int AddRow(std::vector<std::uint8_t>& page, const TJetLayout& l, TJetBytes row)
{
    const std::size_t count = JetU16(page, l.rowCountOffset);
    if (count >= 255)
        return -1;
    const std::size_t tableEnd = l.rowCountOffset + 2 + 2 * count;
    std::size_t lowest = page.size();
    for (std::size_t i = 0; i < count; ++i)
        lowest = std::min<std::size_t>(lowest, JetU16(page, l.rowCountOffset + 2 + 2 * i) & kJetRowOffsetMask);
    if (lowest < tableEnd + 2 || lowest - tableEnd - 2 < row.size())
        return -1;
    const std::size_t start = lowest - row.size();
    std::copy(row.begin(), row.end(), page.begin() + std::ptrdiff_t(start));
    PutU16(page, tableEnd, start);
    PutU16(page, l.rowCountOffset, count + 1);
    PutU16(page, kJetPageFreeSpace, start - (tableEnd + 2));
    return int(count);
}

} // namespace

std::vector<TValue> InsertJetRow(const TJetUpdate& update, TJetLibmdb& libmdb, const std::vector<TValue>& posted,
                                 TJetRowPlace& place, std::optional<TFileIdentity>& renamed)
{
    const TJetTableDef& table = *update.table;
    const std::size_t columns = table.columns.size();
    if (posted.size() != columns)
        throw EDatabaseError("The record does not match the table's columns.");
    TJetWriteLock lock(update.path, update.identity);
    const TJetLayout& layout = JetLayout(update.version);
    std::vector<TValue> stored;
    try {
        TJetFile file(update.path);
        RequireSameFile(update.path, update.identity);
        file.SetLayout(layout);
        const TJetTableDef def = RereadJetTableDef(file, table, update.path, "The record was not added");
        // The file's field rules: defaults, Required, validation rules.
        const std::vector<TValue> values = JetNewRecordValues(file, libmdb, def, posted);

        // The values as the row stores them; memo and OLE values too long
        // for the row go onto long-value pages.
        TJetPageSet pages(file);
        TJetLongValueWriter longValues(pages);
        std::map<std::size_t, TJetStoredValue> changes;
        std::uint32_t counter = def.autoNumber;
        for (std::size_t c = 0; c < columns; ++c) {
            const TJetColumn& column = def.columns[c];
            if (column.IsAutoLong()) {
                if (counter == 0x7FFFFFFFu)
                    throw EDatabaseError(FormatMessage("The AutoNumber column '%s' has used up its values. The "
                                                       "record was not added.", {column.name}));
                changes[c] = EncodeJetValue(column, TValue::Integer(std::int64_t(++counter)), update.version,
                                            update.codePage);
                continue;
            }
            if (column.IsAutoGuid())
                throw EDatabaseError(FormatMessage("The column '%s' gets a new replication ID for every record, "
                                                   "which cannot be made in an Access file yet. The record was "
                                                   "not added.", {column.name}));
            if (values[c].IsNull() && column.type != kJetBool)
                continue;
            if (const std::string why = JetColumnRefusal(def, c); !why.empty())
                throw EDatabaseError(FormatMessage("The column '%s' cannot be written in an Access file yet: %s. "
                                                   "The record was not added.", {column.name, why}));
            changes[c] = column.type == kJetMemo || column.type == kJetOle
                             ? StoreJetLongValue(longValues, column, TJetField(), values[c], update.version,
                                                 update.codePage)
                             : EncodeJetValue(column, values[c], update.version, update.codePage);
        }
        longValues.Finish();
        const std::vector<std::uint8_t> row = RebuildJetRow(EmptyRow(def, layout), layout, def, changes);

        const bool fullCheck = file.Size() <= kJetFullCheckBytes;
        std::optional<std::vector<std::string>> problemsBefore;
        if (fullCheck)
            problemsBefore = JetProblemTexts(update.path);

        // A page of the table with room, the last first; else a new one.
        int slot = -1;
        std::uint32_t page = 0;
        for (auto p = def.dataPages.rbegin(); slot < 0 && p != def.dataPages.rend(); ++p) {
            std::vector<std::uint8_t>& bytes = pages.Page(*p);
            if (IsJetDataPageOf(bytes, def.page) && (slot = AddRow(bytes, layout, row)) >= 0)
                page = *p;
        }
        if (slot < 0) {
            page = pages.Allocate();
            std::vector<std::uint8_t>& bytes = pages.Page(page);
            bytes[0] = kJetPageData;
            bytes[1] = 0x01;
            PutU32(bytes, 4, def.page);
            PutU16(bytes, kJetPageFreeSpace, layout.pageSize - layout.rowCountOffset - 2);
            if (!pages.SetInMap(def.usageMap, page, true))
                throw EDatabaseError(FormatMessage("The table in '%s' has no room for another page on its map of "
                                                   "pages. The record was not added.", {update.path}));
            pages.SetInMap(def.freeMap, page, true); // its map of pages with room, where it reaches
            slot = AddRow(bytes, layout, row);
            if (slot < 0)
                throw EDatabaseError("The record is too long for an empty page. The record was not added.");
        }
        place = {page, std::uint8_t(slot), page, std::uint8_t(slot)};

        // The definition counts the row and the AutoNumber handed out.
        std::vector<std::uint8_t>& tdef = pages.Page(def.page);
        PutU32(tdef, layout.tdefRowCount, JetU32(tdef, layout.tdefRowCount) + 1);
        PutU32(tdef, layout.tdefAutoNumber, counter);

        TJetTableReader reader(file, libmdb, def);
        std::vector<TJetField> fields;
        CrackJetRow(row, layout, def, fields);
        std::vector<TValue> after;
        for (std::size_t c = 0; c < columns; ++c) {
            // Long values, which no index covers, as given: their pages are
            // not in the file yet.
            const bool isLong = def.columns[c].type == kJetMemo || def.columns[c].type == kJetOle;
            after.push_back(isLong ? values[c] : reader.Value(c, fields[c]));
        }
        UpdateJetIndexEntries(pages, def, update.version, {page, std::uint8_t(slot)}, nullptr, &after);

        // Relationships: the row's foreign keys must name existing rows.
        TJetReferences(pages, libmdb, update, "The record was not added").CheckReferences(def, nullptr, after);

        CommitJetPageSet(update.path, lock, pages, problemsBefore, [&](const TJetFile& copy) {
            std::vector<std::uint8_t> bytes;
            copy.ReadPage(page, bytes);
            std::vector<TJetField> f;
            CrackJetRow(JetRowSlot(bytes, layout, std::size_t(slot)).Bytes(bytes), layout, def, f);
            TJetTableReader back(copy, libmdb, def);
            stored.clear();
            for (std::size_t c = 0; c < columns; ++c)
                stored.push_back(back.Value(c, f[c]));
            if (stored != after)
                throw EDatabaseError(FormatMessage("The new record read back differently from the copy of '%s'. "
                                                   "The file is unchanged.", {update.path}));
        }, renamed);
    } catch (const EJetDamaged& e) {
        throw EDatabaseError(
            FormatMessage("The file '%s' is damaged: %s. The record was not added.", {update.path, e.what()}));
    }
    return stored;
}
