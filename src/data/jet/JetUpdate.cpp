// An update of one row, from the values posted to the committed page.
//
//   refuse   every changed column must be writable (JetColumnRefusal)
//   lock     the file's write lock (JetCommit.h): not locked by another
//            program, no Access lock file, still the file that was opened
//   re-read  the table definition must still match; the row must still be
//            at its place and hold the values read (else EUpdateConflict)
//   build    encode the changed values, build the row, put it in its page;
//            memo and OLE values too long for the row go onto long-value
//            pages (JetLongWrite.h), the replaced value's rows are freed;
//            move the row's entries in every index whose key changes
//            (JetIndexUpdate.h), which may split or free index pages
//            (PlanJetRowUpdate: the same for any row of any table)
//   relate   the file's enforced relationships (JetReferences.h): a changed
//            foreign key must name an existing row; a changed key that
//            rows refer to is refused, or changes them too where updates
//            cascade, in the same page set
//   commit   the pages, checked on the copy before the rename: every page
//            reads back as planned, every row on the row's page decodes,
//            and the changed columns read back as posted; and, for files up to
//            kJetFullCheckBytes, the consistency checker finds on the copy
//            exactly what it finds on the file (its cost grows with the
//            tables' data, so larger files get the page check alone)
//
// Nothing else in the file changes (but the rows a cascade changes): not
// the table definition (row count and AutoNumber counter stay), no index page but those of changed keys,
// no map but the file's map of free pages when a page is taken or given
// back (the row's page keeps its place in the table and its free space only
// moves within the page). Long values change long-value pages, which no
// table map lists.

#include "JetUpdate.h"

#include "Exception.h"
#include "JetCheck.h"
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
#include <cmath>

namespace {

[[noreturn]] void Damaged(const std::string& path, const EJetDamaged& e)
{
    throw EDatabaseError(
        FormatMessage("The file '%s' is damaged: %s. The change was not written.", {path, e.what()}));
}

// True when `stored` (read back) is what posting `wanted` must give.
bool ReadsAsPosted(const TJetColumn& c, const TValue& stored, const TValue& wanted)
{
    const auto number = [](const TValue& v) {
        return v.Kind() == TValueKind::Integer ? double(v.AsInteger()) : v.Kind() == TValueKind::Float ? v.AsFloat() : NAN;
    };
    if (c.type == kJetBool)
        return stored.Kind() == TValueKind::Integer &&
               stored.AsInteger() == (!wanted.IsNull() && number(wanted) != 0 ? 1 : 0);
    if (wanted.IsNull() || stored.IsNull())
        return wanted.IsNull() && stored.IsNull();
    switch (c.type) {
    case kJetByte: case kJetInt: case kJetLong:
        return stored.Kind() == TValueKind::Integer && double(stored.AsInteger()) == number(wanted);
    case kJetMoney: {
        const std::optional<std::int64_t> a = JetCurrencyUnits(stored), b = JetCurrencyUnits(wanted);
        return a && b && *a == *b;
    }
    case kJetFloat: return number(stored) == double(float(number(wanted)));
    case kJetDouble: return number(stored) == number(wanted);
    case kJetDateTime: {
        const auto a = JetDateDays(stored.AsBytes()), b = JetDateDays(wanted.AsBytes());
        return a && b && std::fabs(*a - *b) * 86400.0 < 0.5;
    }
    case kJetOle: return stored.Kind() == TValueKind::Blob && stored.AsBytes() == wanted.AsBytes();
    case kJetNumeric: return JetSameDecimal(stored, wanted);
    default: return stored.Kind() == TValueKind::Text && stored.AsBytes() == wanted.AsBytes();
    }
}

} // namespace

std::vector<TValue> PlanJetRowUpdate(TJetPageSet& pages, TJetLibmdb& libmdb, const TJetUpdate& update,
                                     const TJetTableDef& def, const std::vector<TValue>& before,
                                     const std::vector<TValue>& after)
{
    const TJetLayout& layout = pages.Layout();
    const std::size_t columns = def.columns.size();
    const TJetRowPlace& at = update.place;
    const std::vector<std::uint8_t> body = pages.Page(at.bodyPage);
    if (body[0] != kJetPageData || at.bodySlot >= JetRowCount(body, layout))
        throw EJetDamaged("the record to change names a row that does not exist");
    const TJetBytes row = JetRowSlot(body, layout, at.bodySlot).Bytes(body);
    std::vector<TJetField> fields;
    CrackJetRow(row, layout, def, fields);
    TJetTableReader reader(pages.File(), libmdb, def);

    // Memo and OLE values may use long-value pages: the old value's rows
    // are freed, the new value may share the row's other pages.
    TJetLongValueWriter longValues(pages);
    for (std::size_t c = 0; c < columns; ++c)
        if ((def.columns[c].type == kJetMemo || def.columns[c].type == kJetOle) && fields[c].present)
            longValues.Share(fields[c].data);
    std::map<std::size_t, TJetStoredValue> changes;
    for (std::size_t c = 0; c < columns; ++c) {
        if (before[c] == after[c])
            continue;
        const TJetColumn& column = def.columns[c];
        changes[c] = column.type == kJetMemo || column.type == kJetOle
                         ? StoreJetLongValue(longValues, column, fields[c], after[c], update.version, update.codePage)
                         : EncodeJetValue(column, after[c], update.version, update.codePage);
    }
    longValues.Finish();
    const std::vector<std::uint8_t> newRow = RebuildJetRow(row, layout, def, changes);
    std::vector<std::uint8_t> bytes = body;
    if (!ReplaceJetRow(bytes, layout, at.bodySlot, newRow))
        throw EDatabaseError(FormatMessage("The record has grown too long for the file's space beside it. "
                                           "The change was not written; '%s' is unchanged.", {update.path}));
    pages.Page(at.bodyPage) = bytes;

    // The row's entries in the indexes whose keys change, from the values
    // as the new row stores them (long values, which no index covers, as
    // posted: their new pages are not in the file yet).
    std::vector<TJetField> f;
    CrackJetRow(newRow, layout, def, f);
    std::vector<TValue> stored;
    for (std::size_t c = 0; c < columns; ++c) {
        const bool isLong = def.columns[c].type == kJetMemo || def.columns[c].type == kJetOle;
        stored.push_back(isLong ? after[c] : reader.Value(c, f[c]));
    }
    UpdateJetIndexEntries(pages, def, update.version, {at.page, at.slot}, &before, &stored);
    return stored;
}

std::vector<TValue> UpdateJetRow(const TJetUpdate& update, TJetLibmdb& libmdb, const std::vector<TValue>& original,
                                 const std::vector<TValue>& current, std::optional<TFileIdentity>& renamed)
{
    const TJetTableDef& table = *update.table;
    const std::size_t columns = table.columns.size();
    if (original.size() != columns || current.size() != columns)
        throw EDatabaseError("The record does not match the table's columns.");
    std::vector<std::size_t> changed;
    for (std::size_t c = 0; c < columns; ++c)
        if (!(original[c] == current[c]))
            changed.push_back(c);
    if (changed.empty())
        return original;
    for (const std::size_t c : changed)
        if (const std::string why = JetColumnRefusal(table, c); !why.empty())
            throw EDatabaseError(FormatMessage("The column '%s' cannot be changed in an Access file yet: %s. "
                                               "The file is unchanged.", {table.columns[c].name, why}));

    TJetWriteLock lock(update.path, update.identity);
    const TJetLayout& layout = JetLayout(update.version);
    TJetPageImage image;
    std::vector<TValue> stored;
    try {
        TJetFile file(update.path);
        RequireSameFile(update.path, update.identity);
        file.SetLayout(layout);
        const TJetTableDef def = RereadJetTableDef(file, table, update.path, "The change was not written");
        CheckJetChangedRecord(file, libmdb, def, original, current); // the file's field rules

        // The row, where it was read, still holding the values read.
        std::vector<std::uint8_t> home, body;
        if (update.place.page >= file.PageCount() || update.place.bodyPage >= file.PageCount())
            throw EUpdateConflict(); // a file another writer renamed over ours is shorter
        file.ReadPage(update.place.page, home);
        if (!IsJetDataPageOf(home, table.page) || update.place.slot >= JetRowCount(home, layout))
            throw EUpdateConflict();
        const TJetRowSlot homeSlot = JetRowSlot(home, layout, update.place.slot);
        if (homeSlot.flags & kJetRowDeleted)
            throw EUpdateConflict();
        if (homeSlot.flags & kJetRowOverflow) {
            const TJetBytes pointer = homeSlot.Bytes(home);
            if (pointer.size() < 4 ||
                JetU32(pointer, 0) != (update.place.bodyPage << 8 | update.place.bodySlot))
                throw EUpdateConflict();
            file.ReadPage(update.place.bodyPage, body);
            if (!IsJetDataPageOf(body, table.page) || update.place.bodySlot >= JetRowCount(body, layout))
                throw EUpdateConflict();
        } else {
            if (update.place.bodyPage != update.place.page || update.place.bodySlot != update.place.slot)
                throw EUpdateConflict();
            body = home;
        }
        const TJetRowSlot bodySlot = JetRowSlot(body, layout, update.place.bodySlot);
        const TJetBytes row = bodySlot.Bytes(body);
        std::vector<TJetField> fields;
        CrackJetRow(row, layout, def, fields);
        TJetTableReader reader(file, libmdb, def);
        for (std::size_t c = 0; c < columns; ++c)
            if (!(reader.Value(c, fields[c]) == original[c]))
                throw EUpdateConflict();

        TJetPageSet pages(file);
        const std::vector<TValue> after = PlanJetRowUpdate(pages, libmdb, update, def, original, current);

        // Relationships: a changed foreign key must name an existing row; a
        // changed key other rows refer to is refused or cascades to them.
        {
            TJetReferences references(pages, libmdb, update, "The change was not written");
            references.CheckReferences(def, &original, after);
            references.KeyChanged(def, original, after);
        }
        image.page = update.place.bodyPage;
        std::optional<std::vector<std::string>> problemsBefore;
        if (file.Size() <= kJetFullCheckBytes)
            problemsBefore = JetProblemTexts(update.path);
        // On the copy, besides every page reading back as planned: the
        // row's page decodes, and the changed columns read back as posted.
        CommitJetPageSet(update.path, lock, pages, problemsBefore, [&](const TJetFile& copy) {
            std::vector<std::uint8_t> page;
            copy.ReadPage(image.page, page);
            std::vector<TJetField> f;
            for (std::size_t s = 0; s < JetRowCount(page, layout); ++s) {
                const TJetRowSlot slot = JetRowSlot(page, layout, s);
                if (!(slot.flags & (kJetRowDeleted | kJetRowOverflow)))
                    CrackJetRow(slot.Bytes(page), layout, def, f);
            }
            CrackJetRow(JetRowSlot(page, layout, update.place.bodySlot).Bytes(page), layout, def, f);
            TJetTableReader back(copy, libmdb, def);
            stored.clear();
            for (std::size_t c = 0; c < columns; ++c)
                stored.push_back(back.Value(c, f[c]));
            for (std::size_t c = 0; c < columns; ++c) {
                const bool posted = std::find(changed.begin(), changed.end(), c) != changed.end();
                if (posted ? !ReadsAsPosted(def.columns[c], stored[c], current[c]) : !(stored[c] == original[c]))
                    throw EDatabaseError(FormatMessage("The value of '%s' read back differently from the copy of "
                                                       "'%s'. The file is unchanged.",
                                                       {def.columns[c].name, update.path}));
            }
        }, renamed);
    } catch (const EJetDamaged& e) {
        Damaged(update.path, e);
    }
    return stored;
}
