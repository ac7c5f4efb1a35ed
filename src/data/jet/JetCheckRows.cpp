// The checker's data-page part: slot tables, free-space counts, slot flags,
// rows and values, the row count and the AutoNumber counter, long values.
//
// A data page's slot offsets must fall between the end of the slot table
// and the end of the page and must not grow from one slot to the next (rows
// are stored backwards from the end of the page); its free-space count
// (offset 2) is the gap between the slot table and the lowest row. A slot
// flagged 0x8000 is deleted or holds the new home of a moved row; a slot
// flagged 0x4000 alone is the old home of a moved row and holds a 4-byte
// pointer to it, which must name a 0x8000 slot of the same table that no
// other home names. Live rows are the home slots without 0x8000.

#include "JetChecker.h"

#include "JetRow.h"
#include "JetTableReader.h"

#include <algorithm>

namespace {

// In a Jet 4 file, a data page with this tag is skipped by CheckRows and accepted by
// CheckLongValue as a long-value page. In a Jet 3 file, such a page on a table's map is reported
// as another table's page.
constexpr std::uint32_t kLongValueTag = 0x4C41564C; // "LVAL" where the owner would be

std::string SlotText(std::size_t slot) { return "slot " + std::to_string(slot); }

} // namespace

// Works in two passes. The first walks the pages on the table's map and, through CheckDataPage,
// collects the bytes of each live row, following moved rows. The second decodes each row and
// value, checks long values, the AutoNumber counter and the row count. The result maps each live
// row's place to which columns are NULL, for the index check.
TJetChecker::TLiveRows TJetChecker::CheckRows(const TJetTableDef& table, const std::set<std::uint32_t>& owned,
                                              const std::string& owner)
{
    const TJetLayout& layout = file_->Layout();
    // Counts how many home slots point at each moved row. It is judged only after all pages, since
    // a home may sit on any page of the table.
    std::map<TRowPlace, int> movedTargets;
    std::vector<std::pair<TRowPlace, std::vector<std::uint8_t>>> rows;
    std::vector<std::uint8_t> buffer;
    for (const std::uint32_t page : owned) {
        file_->ReadPage(page, buffer);
        const TJetBytes bytes(buffer);
        // A page of the wrong type is reported and its rows are left out, which can also show up
        // as a wrong row count and as index entries that name no live row.
        if (bytes[0] != kJetPageData) {
            Report(page, 0, "is on the map of " + owner + " but is no data page (type " + std::to_string(bytes[0]) + ")");
            continue;
        }
        const std::uint32_t pageOwner = JetU32(bytes, 4);
        if (pageOwner == kLongValueTag && layout.version == TJetVersion::Jet4)
            continue; // long values: checked through the values that use them
        // A page naming another owner is reported at offset 4, where the owner is stored, and is
        // not read for rows.
        if (pageOwner != table.page) {
            Report(page, 4, "is on the map of " + owner + " but belongs to the table defined on page " +
                                std::to_string(pageOwner));
            continue;
        }
        CheckDataPage(table, page, bytes, owned, movedTargets, rows);
    }
    for (const auto& [place, count] : movedTargets)
        if (count > 1)
            Report(place.page, 0, SlotText(place.slot) + " is the moved row of " + std::to_string(count) + " home slots");

    TLiveRows live;
    TJetTableReader reader(*file_, *libmdb_, table);
    std::vector<TJetField> fields;
    std::int64_t autoMax = 0;
    bool hasAuto = false;
    for (const auto& [place, row] : rows) {
        // Offset of the row's entry in the slot table, used as the position of row problems: slot
        // 3 lies at rowCountOffset + 8.
        const std::size_t slotAt = layout.rowCountOffset + 2 + 2 * place.slot;
        try {
            // A row that cannot be split into fields is reported and left out of the live rows,
            // though it still counts toward the row count below.
            CrackJetRow(row, layout, table, fields);
        } catch (const EJetDamaged& e) {
            Report(place.page, slotAt, "the row in " + SlotText(place.slot) + ": " + e.what());
            continue;
        }
        std::vector<bool> nulls(table.columns.size());
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const TJetColumn& column = table.columns[c];
            // A Bool column is never taken as NULL; for other columns, NULL means the field is
            // absent from the row.
            nulls[c] = column.type != kJetBool && !fields[c].present;
            try {
                const TValue value = reader.Value(c, fields[c]);
                // Only integer values of an AutoNumber long column count. hasAuto makes the first
                // such value the starting maximum instead of 0.
                if (column.IsAutoLong() && value.Kind() == TValueKind::Integer) {
                    autoMax = hasAuto ? std::max(autoMax, value.AsInteger()) : value.AsInteger();
                    hasAuto = true;
                }
                // Only a present Memo or OLE field has a long-value header to follow. An error in
                // one column is reported and the next column is still read.
                if ((column.type == kJetMemo || column.type == kJetOle) && fields[c].present)
                    CheckLongValue(table, place, fields[c].data, owner);
            } catch (const EJetDamaged& e) {
                Report(place.page, slotAt, "the row in " + SlotText(place.slot) + ", column " +
                                               (column.name.empty() ? std::to_string(column.number) : column.name) + ": " + e.what());
            }
        }
        // The row is recorded even when some of its values failed, so index entries naming it
        // still find a live row.
        live.nulls.emplace(place, std::move(nulls));
    }
    // rows holds every live row found, including rows that failed to decode. In a system table a
    // mismatch is only a note.
    if (rows.size() != table.rowCount) {
        std::string what = "the definition counts " + std::to_string(table.rowCount) + " rows; the table holds " +
                           std::to_string(rows.size());
        if (systemTables_.count(table.page))
            Note(table.page, layout.tdefRowCount, std::move(what));
        else
            Report(table.page, layout.tdefRowCount, std::move(what));
    }
    // A counter equal to the largest value passes; a counter of 10 with a largest value of 12 is
    // reported.
    if (hasAuto && autoMax > std::int64_t(table.autoNumber))
        Report(table.page, layout.tdefAutoNumber, "the AutoNumber counter is " + std::to_string(table.autoNumber) +
                                                      ", below the largest value used, " + std::to_string(autoMax));
    return live;
}

// Reads the slot table and checks the offsets and the free-space count. It then appends each live
// row of the page to liveRows under its home slot. For a moved row, the bytes come from the target
// slot on its page.
void TJetChecker::CheckDataPage(const TJetTableDef& table, std::uint32_t page, TJetBytes bytes,
                                const std::set<std::uint32_t>& owned, std::map<TRowPlace, int>& movedTargets,
                                std::vector<std::pair<TRowPlace, std::vector<std::uint8_t>>>& liveRows)
{
    const TJetLayout& layout = file_->Layout();
    const std::size_t size = bytes.size();
    const std::size_t count = JetU16(bytes, layout.rowCountOffset);
    // The slot table holds two bytes per slot after the count at rowCountOffset, so with 5 slots
    // it ends at rowCountOffset + 12.
    const std::size_t tableEnd = layout.rowCountOffset + 2 + 2 * count;
    if (tableEnd > size) {
        Report(page, layout.rowCountOffset, "the page lists " + std::to_string(count) + " rows, more than it can hold");
        return;
    }
    std::vector<std::size_t> starts(count), ends(count);
    std::vector<std::uint16_t> flags(count);
    // Rows are laid from the page end downward, so each row ends where the previous slot's row
    // starts. On a 4096-byte page, slots starting at 4000 and 3950 hold bytes 4000 to 4096 and
    // 3950 to 4000.
    std::size_t previous = size;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t raw = JetU16(bytes, layout.rowCountOffset + 2 + 2 * i);
        starts[i] = raw & kJetRowOffsetMask;
        flags[i] = raw & ~kJetRowOffsetMask;
        ends[i] = previous;
        // One bad offset ends the page, since the ends of all later rows are derived from it.
        if (starts[i] < tableEnd || starts[i] > previous) {
            Report(page, layout.rowCountOffset + 2 + 2 * i,
                   SlotText(i) + " starts at " + std::to_string(starts[i]) + ", outside the free row area");
            return;
        }
        previous = starts[i];
    }
    // previous is now the lowest row start, or the page end when the page has no slots.
    const std::size_t free = JetU16(bytes, kJetPageFreeSpace);
    if (free != previous - tableEnd)
        Report(page, kJetPageFreeSpace, "the free-space count is " + std::to_string(free) + "; the slots leave " +
                                            std::to_string(previous - tableEnd));

    std::vector<std::uint8_t> target;
    for (std::size_t i = 0; i < count; ++i) {
        // Deleted slots and the new homes of moved rows both carry this flag and are skipped here.
        // A new home is reached only through the slot that points at it.
        if (flags[i] & kJetRowDeleted)
            continue;
        const TJetBytes row = bytes.subspan(starts[i], ends[i] - starts[i]);
        const TRowPlace home{page, std::uint8_t(i)};
        if (!(flags[i] & kJetRowOverflow)) {
            liveRows.push_back({home, std::vector<std::uint8_t>(row.begin(), row.end())});
            continue;
        }
        const std::size_t slotAt = layout.rowCountOffset + 2 + 2 * i;
        if (row.size() < 4) {
            Report(page, slotAt, SlotText(i) + " is flagged as moved but holds no pointer");
            continue;
        }
        const TJetRowPointer to = JetRowPointer(JetU32(row, 0));
        // The target page must be on this table's map.
        if (!owned.count(to.page)) {
            Report(page, starts[i], SlotText(i) + " points at page " + std::to_string(to.page) +
                                        ", which is not on the table's map");
            continue;
        }
        file_->ReadPage(to.page, target);
        const TJetBytes t(target);
        // Before JetRowSlot reads the target, it must be a data page of this table, its slot table
        // must fit in the page, and the slot table must hold the named row.
        if (t[0] != kJetPageData || JetU32(t, 4) != table.page || to.row >= JetU16(t, layout.rowCountOffset) ||
            layout.rowCountOffset + 2 + 2 * std::size_t(JetU16(t, layout.rowCountOffset)) > t.size()) {
            Report(page, starts[i], SlotText(i) + " points at a row that page " + std::to_string(to.page) +
                                        " of this table does not hold");
            continue;
        }
        const TJetRowSlot moved = JetRowSlot(t, layout, to.row);
        // The target must carry the 0x8000 flag and hold at least one byte.
        if (!(moved.flags & kJetRowDeleted) || moved.end <= moved.start) {
            Report(page, starts[i], SlotText(i) + " points at row " + std::to_string(to.row) + " of page " +
                                        std::to_string(to.page) + ", which is not flagged as a moved row");
            continue;
        }
        // The body is filed under the home slot, so an index entry must name the home slot to
        // match this row.
        ++movedTargets[{to.page, to.row}];
        const TJetBytes body = moved.Bytes(t);
        liveRows.push_back({home, std::vector<std::uint8_t>(body.begin(), body.end())});
    }
}

// Follows the pieces of one long value. The top two bits of the field's first word choose the
// form. With 0x80000000 the data sits in the field itself. With 0 the value is a chain, and each
// piece's row starts with the pointer to the next. Any other value means a single piece.
void TJetChecker::CheckLongValue(const TJetTableDef& table, TRowPlace place, TJetBytes field,
                                 const std::string& owner)
{
    if (field.size() < 12)
        return; // reported by the value's reader
    const std::uint32_t word = JetU32(field, 0);
    const std::uint32_t kind = word & 0xC0000000u;
    if (kind == 0x80000000u)
        return; // inline
    std::uint32_t next = JetU32(field, 4);
    const TJetLayout& layout = file_->Layout();
    std::vector<std::uint8_t> buffer;
    // The walk stops at a zero pointer, after 65536 pieces, or at the first piece that cannot be
    // followed.
    for (int pieces = 0; next != 0 && pieces < 1 << 16; ++pieces) {
        const TJetRowPointer p = JetRowPointer(next);
        if (p.page >= file_->PageCount())
            return; // reported by the value's reader
        file_->ReadPage(p.page, buffer);
        const TJetBytes bytes(buffer);
        if (bytes[0] != kJetPageData)
            return;
        // A piece's page counts as a long-value page when its owner field holds the tag or the
        // table's own definition page.
        const bool tagged = JetU32(bytes, 4) == kLongValueTag || JetU32(bytes, 4) == table.page;
        if (!tagged)
            Report(p.page, 4, "holds a piece of a long value of " + owner + " (page " + std::to_string(place.page) +
                                  ", " + SlotText(place.slot) + ") but is no long-value page");
        // Claiming under the table's owner name lets this table's rows and long values share a
        // page, but reports a page also used by another table.
        Claim(p.page, owner);
        // longValueRows_ is kept across all tables, so a row named by two long values anywhere in
        // the file is reported. The walk stops there, which also ends a chain that loops.
        if (!longValueRows_.insert({p.page, p.row}).second) {
            Report(p.page, 0, "row " + std::to_string(p.row) + " is a piece of two long values");
            return;
        }
        if (kind != 0)
            return; // a single piece
        // A piece whose slot lies outside the page's slot table ends the walk without a report.
        if (p.row >= JetU16(bytes, layout.rowCountOffset) ||
            layout.rowCountOffset + 2 + 2 * std::size_t(JetU16(bytes, layout.rowCountOffset)) > bytes.size())
            return;
        const TJetRowSlot slot = JetRowSlot(bytes, layout, p.row);
        if (slot.end - slot.start < 4)
            return;
        // The next piece is named by the first four bytes of this piece's row.
        next = JetU32(bytes, slot.start);
    }
}
