// Deleted records (see JetDelete.h).
//
// A deleted slot is left as Access leaves one: both flags set (0xC000) and
// no bytes, the rows stored below it moved up by its length (they keep
// their slots, so no pointer to them changes) and the page's free space
// grown by it. A long value kept
// outside the row (its 12-byte header's kind 0x40000000: one row on a
// long-value page; kind 0: a chain of such rows, each starting with the
// pointer to the next) is freed the same way, piece by piece.

#include "JetDelete.h"

#include "Exception.h"
#include "JetCommit.h"
#include "JetDesign.h"
#include "JetIndexUpdate.h"
#include "JetLongWrite.h"
#include "JetPageCommit.h"
#include "JetReferences.h"
#include "JetRow.h"
#include "JetWrite.h"


namespace {

void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// Marks slot `slot` of `page` deleted.
void MarkDeleted(TJetPageSet& pages, std::uint32_t page, std::size_t slot)
{
    const TJetLayout& l = pages.Layout();
    std::vector<std::uint8_t>& bytes = pages.Page(page);
    if (bytes[0] != kJetPageData || slot >= JetRowCount(bytes, l))
        throw EJetDamaged("the record to delete names a row that does not exist");
    ReplaceJetRow(bytes, l, slot, {}); // shrinking always fits
    const std::size_t at = l.rowCountOffset + 2 + 2 * slot;
    bytes[at + 1] = std::uint8_t(bytes[at + 1] | (kJetRowDeleted | kJetRowOverflow) >> 8);
}

} // namespace

void PlanJetRowDelete(TJetPageSet& pages, TJetVersion version, const TJetTableDef& def, const TJetRowPlace& at,
                      const std::vector<TValue>& values)
{
    const TJetLayout& layout = pages.Layout();
    const std::vector<std::uint8_t> body = pages.Page(at.bodyPage);
    if (body[0] != kJetPageData || at.bodySlot >= JetRowCount(body, layout))
        throw EJetDamaged("the record to delete names a row that does not exist");
    std::vector<TJetField> fields;
    CrackJetRow(JetRowSlot(body, layout, at.bodySlot).Bytes(body), layout, def, fields);
    TJetLongValueWriter longValues(pages);
    for (std::size_t c = 0; c < def.columns.size(); ++c)
        if ((def.columns[c].type == kJetMemo || def.columns[c].type == kJetOle) && fields[c].present)
            longValues.Free(fields[c].data);
    longValues.Finish();
    MarkDeleted(pages, at.page, at.slot);
    if (at.bodyPage != at.page || at.bodySlot != at.slot)
        MarkDeleted(pages, at.bodyPage, at.bodySlot);
    UpdateJetIndexEntries(pages, def, version, {at.page, at.slot}, &values, nullptr);
    std::vector<std::uint8_t>& tdef = pages.Page(def.page);
    const std::uint32_t count = JetU32(tdef, layout.tdefRowCount);
    PutU32(tdef, layout.tdefRowCount, count > 0 ? count - 1 : 0);
}

void DeleteJetRow(const TJetUpdate& update, TJetLibmdb& libmdb, const std::vector<TValue>& original,
                  std::optional<TFileIdentity>& renamed)
{
    const TJetTableDef& table = *update.table;
    const std::size_t columns = table.columns.size();
    if (original.size() != columns)
        throw EDatabaseError("The record does not match the table's columns.");
    TJetWriteLock lock(update.path, update.identity);
    const TJetLayout& layout = JetLayout(update.version);
    try {
        TJetFile file(update.path);
        RequireSameFile(update.path, update.identity);
        file.SetLayout(layout);
        const TJetTableDef def = RereadJetTableDef(file, table, update.path, "The record was not deleted");

        // The row, where it was read, still holding the values read.
        const TJetRowPlace& at = update.place;
        TJetPageSet pages(file);
        const std::vector<std::uint8_t> home = pages.Page(at.page);
        if (!IsJetDataPageOf(home, def.page) || at.slot >= JetRowCount(home, layout))
            throw EUpdateConflict();
        const TJetRowSlot homeSlot = JetRowSlot(home, layout, at.slot);
        if (homeSlot.flags & kJetRowDeleted)
            throw EUpdateConflict();
        std::vector<std::uint8_t> body = home;
        if (homeSlot.flags & kJetRowOverflow) {
            const TJetBytes pointer = homeSlot.Bytes(home);
            if (pointer.size() < 4 || JetU32(pointer, 0) != (at.bodyPage << 8 | at.bodySlot))
                throw EUpdateConflict();
            body = pages.Page(at.bodyPage);
            if (!IsJetDataPageOf(body, def.page) || at.bodySlot >= JetRowCount(body, layout))
                throw EUpdateConflict();
        } else if (at.bodyPage != at.page || at.bodySlot != at.slot) {
            throw EUpdateConflict();
        }
        const TJetBytes row = JetRowSlot(body, layout, at.bodySlot).Bytes(body);
        std::vector<TJetField> fields;
        CrackJetRow(row, layout, def, fields);
        TJetTableReader reader(file, libmdb, def);
        std::vector<TValue> values;
        for (std::size_t c = 0; c < columns; ++c) {
            values.push_back(reader.Value(c, fields[c]));
            if (!(values[c] == original[c]))
                throw EUpdateConflict();
        }

        const bool fullCheck = file.Size() <= kJetFullCheckBytes;
        std::optional<std::vector<std::string>> problemsBefore;
        if (fullCheck)
            problemsBefore = JetProblemTexts(update.path);

        PlanJetRowDelete(pages, update.version, def, at, values);

        // Relationships: rows that refer to this one are refused or deleted
        // with it.
        TJetReferences(pages, libmdb, update, "The record was not deleted").RowDeleted(def, values);

        CommitJetPageSet(update.path, lock, pages, problemsBefore, [&](const TJetFile& copy) {
            std::vector<std::uint8_t> bytes;
            copy.ReadPage(at.page, bytes);
            if (!(JetRowSlot(bytes, layout, at.slot).flags & kJetRowDeleted))
                throw EDatabaseError(FormatMessage("The deleted record of '%s' read back as still there. The file "
                                                   "is unchanged.", {update.path}));
        }, renamed);
    } catch (const EJetDamaged& e) {
        throw EDatabaseError(
            FormatMessage("The file '%s' is damaged: %s. The record was not deleted.", {update.path, e.what()}));
    }
}
