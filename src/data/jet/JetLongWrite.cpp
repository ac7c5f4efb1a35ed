// Writing long values (JetLongWrite.h).
//
// A long-value page is a data page whose owner field holds "LVAL" (Jet 3
// and Jet 4 alike) and whose rows are the pieces of long values. Access
// fills a page with one row up to the last 4 bytes in Jet 4 (the row starts
// at byte 20) and to the last byte in Jet 3; a value that fits such a row is
// stored as one row (kind 0x40000000), a longer one as a chain of rows each
// starting with the pointer to the next (kind 0). A freed row keeps its slot,
// flagged 0xC000 with no bytes, as Access leaves it; a new row takes such a
// slot before it adds one.

#include "JetLongWrite.h"

#include "Exception.h"

#include <algorithm>
#include <set>

namespace {

constexpr std::uint8_t kLongValueTag[4] = {'L', 'V', 'A', 'L'};
constexpr std::uint32_t kInline = 0x80000000u, kSingle = 0x40000000u, kKindMask = 0xC0000000u;
constexpr std::uint16_t kFreedRow = kJetRowDeleted | kJetRowOverflow;
constexpr std::size_t kMaxRowsPerPage = 255; // a pointer names the row in one byte

bool IsLongValuePage(TJetBytes page)
{
    return page.size() >= 8 && page[0] == kJetPageData && std::equal(page.begin() + 4, page.begin() + 8, kLongValueTag);
}

// Bytes Access leaves free on a long-value page.
std::size_t Reserve(const TJetLayout& l) { return l.version == TJetVersion::Jet4 ? 4 : 0; }

// The longest row a long-value page holds.
std::size_t MaxRow(const TJetLayout& l) { return l.pageSize - l.rowCountOffset - 2 - 2 - Reserve(l); }

void PutU16(std::vector<std::uint8_t>& b, std::size_t at, std::size_t v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}

std::size_t SlotAt(const TJetLayout& l, std::size_t slot) { return l.rowCountOffset + 2 + 2 * slot; }

// The start of the lowest row: where the free space ends.
std::size_t LowestRow(TJetBytes page, const TJetLayout& l)
{
    const std::size_t count = JetRowCount(page, l);
    return count == 0 ? page.size() : JetU16(page, SlotAt(l, count - 1)) & kJetRowOffsetMask;
}

// A freed slot to take, or `count` when there is none.
std::size_t FreedSlot(TJetBytes page, const TJetLayout& l)
{
    const std::size_t count = JetRowCount(page, l);
    for (std::size_t s = 0; s < count; ++s)
        if (JetU16(page, SlotAt(l, s)) & kJetRowDeleted)
            return s;
    return count;
}

bool HasRoom(TJetBytes page, const TJetLayout& l, std::size_t rowSize)
{
    const std::size_t count = JetRowCount(page, l);
    const bool newSlot = FreedSlot(page, l) == count;
    if (newSlot && count >= kMaxRowsPerPage)
        return false;
    const std::size_t tableEnd = SlotAt(l, count) + (newSlot ? 2 : 0);
    const std::size_t lowest = LowestRow(page, l);
    return lowest >= tableEnd && lowest - tableEnd >= rowSize + Reserve(l);
}

// Puts `row` into a freed slot of `page`, or a new one; returns its number.
// REQUIRES: HasRoom().
std::size_t AddRow(std::vector<std::uint8_t>& page, const TJetLayout& l, TJetBytes row)
{
    const std::size_t count = JetRowCount(page, l);
    const std::size_t slot = FreedSlot(page, l);
    if (slot == count) {
        // A new, empty slot below the lowest row; ReplaceJetRow fills it.
        const std::size_t lowest = LowestRow(page, l);
        PutU16(page, SlotAt(l, count), lowest | kFreedRow);
        PutU16(page, l.rowCountOffset, count + 1);
    }
    if (!ReplaceJetRow(page, l, slot, row))
        throw EJetDamaged("a long-value page has less room than its slots say");
    PutU16(page, SlotAt(l, slot), JetU16(page, SlotAt(l, slot)) & kJetRowOffsetMask);
    return slot;
}

} // namespace

TJetLongValueWriter::TJetLongValueWriter(TJetPageSet& pages) : pages_(pages), layout_(pages.Layout()) {}

void TJetLongValueWriter::Share(TJetBytes field)
{
    if (field.size() < 12 || (JetU32(field, 0) & kKindMask) == kInline)
        return;
    const std::uint32_t page = JetRowPointer(JetU32(field, 4)).page;
    if (std::find(shared_.begin(), shared_.end(), page) == shared_.end())
        shared_.push_back(page);
}

void TJetLongValueWriter::Free(TJetBytes field)
{
    if (field.size() < 12)
        return;
    const std::uint32_t word = JetU32(field, 0);
    const std::size_t length = word & ~kKindMask;
    switch (word & kKindMask) {
    case kInline: return;
    case kSingle: DeleteRow(JetU32(field, 4)); return;
    case 0: break;
    default: throw EJetDamaged("a memo or OLE value is of an unknown kind");
    }
    std::set<std::uint32_t> seen;
    std::size_t remaining = length;
    for (std::uint32_t next = JetU32(field, 4); remaining > 0;) {
        if (next == 0 || !seen.insert(next).second)
            throw EJetDamaged("a memo or OLE value's chain of pieces is broken");
        const TJetRowPointer p = JetRowPointer(next);
        const std::vector<std::uint8_t>& page = pages_.Page(p.page);
        if (p.row >= JetRowCount(page, layout_))
            throw EJetDamaged("a memo or OLE value points to a row that does not exist");
        const TJetBytes row = JetRowSlot(page, layout_, p.row).Bytes(page);
        if (row.size() <= 4)
            throw EJetDamaged("a memo or OLE value has a piece without data");
        const std::uint32_t following = JetU32(row, 0);
        remaining -= std::min(remaining, row.size() - 4);
        DeleteRow(next);
        next = following;
    }
}

void TJetLongValueWriter::DeleteRow(std::uint32_t pointer)
{
    const TJetRowPointer p = JetRowPointer(pointer);
    std::vector<std::uint8_t>& page = pages_.Page(p.page);
    if (p.row >= JetRowCount(page, layout_))
        throw EJetDamaged("a memo or OLE value points to a row that does not exist");
    if (!ReplaceJetRow(page, layout_, p.row, {}))
        throw EJetDamaged("a long-value page cannot be changed");
    PutU16(page, SlotAt(layout_, p.row), (JetU16(page, SlotAt(layout_, p.row)) & kJetRowOffsetMask) | kFreedRow);
    if (IsLongValuePage(page)) {
        if (std::find(shared_.begin(), shared_.end(), p.page) == shared_.end())
            shared_.push_back(p.page);
        emptied_.push_back(p.page);
    }
}

std::uint32_t TJetLongValueWriter::Place(TJetBytes row)
{
    for (const std::uint32_t candidate : shared_) {
        const std::vector<std::uint8_t>& page = pages_.Page(candidate);
        if (IsLongValuePage(page) && HasRoom(page, layout_, row.size())) {
            std::vector<std::uint8_t>& changed = pages_.Page(candidate);
            return candidate << 8 | std::uint32_t(AddRow(changed, layout_, row));
        }
    }
    const std::uint32_t number = pages_.Allocate();
    std::vector<std::uint8_t>& page = pages_.Page(number);
    page[0] = kJetPageData;
    page[1] = 0x01;
    std::copy(std::begin(kLongValueTag), std::end(kLongValueTag), page.begin() + 4);
    PutU16(page, kJetPageFreeSpace, layout_.pageSize - layout_.rowCountOffset - 2);
    shared_.push_back(number);
    return number << 8 | std::uint32_t(AddRow(page, layout_, row));
}

std::vector<std::uint8_t> TJetLongValueWriter::Store(TJetBytes data)
{
    std::vector<std::uint8_t> field;
    if (data.size() <= kJetInlineMemoMax) {
        PutU32(field, kInline | std::uint32_t(data.size()));
        field.resize(12, 0);
        field.insert(field.end(), data.begin(), data.end());
        return field;
    }
    const std::size_t maxRow = MaxRow(layout_);
    std::uint32_t first = 0;
    if (data.size() <= maxRow) {
        first = Place(data);
        PutU32(field, kSingle | std::uint32_t(data.size()));
    } else {
        // The pieces from the last to the first, so each knows the next.
        const std::size_t piece = maxRow - 4;
        const std::size_t pieces = (data.size() + piece - 1) / piece;
        for (std::size_t i = pieces; i-- > 0;) {
            const std::size_t from = i * piece, to = std::min(data.size(), from + piece);
            std::vector<std::uint8_t> row;
            PutU32(row, first);
            row.insert(row.end(), data.begin() + std::ptrdiff_t(from), data.begin() + std::ptrdiff_t(to));
            first = Place(row);
        }
        PutU32(field, std::uint32_t(data.size()));
    }
    PutU32(field, first);
    PutU32(field, 0);
    return field;
}

void TJetLongValueWriter::Finish()
{
    std::sort(emptied_.begin(), emptied_.end());
    emptied_.erase(std::unique(emptied_.begin(), emptied_.end()), emptied_.end());
    for (const std::uint32_t number : emptied_) {
        const std::vector<std::uint8_t>& page = pages_.Page(number);
        bool empty = true;
        for (std::size_t s = 0; empty && s < JetRowCount(page, layout_); ++s)
            empty = JetU16(page, SlotAt(layout_, s)) & kJetRowDeleted;
        if (empty)
            pages_.Free(number);
    }
}

TJetStoredValue StoreJetLongValue(TJetLongValueWriter& writer, const TJetColumn& column, const TJetField& old,
                                  const TValue& value, TJetVersion version, std::uint16_t codePage)
{
    TJetStoredValue stored;
    std::vector<std::uint8_t> data;
    if (!value.IsNull())
        data = EncodeJetLongData(column, value, version, codePage);
    if (data.size() > kJetLongValueMax) {
        if (column.type != kJetMemo)
            throw EDatabaseError(FormatMessage("The value for '%s' cannot be written to the Access file: it is longer "
                                               "than the %s bytes an OLE value may hold.",
                                               {column.name, std::to_string(kJetLongValueMax)}));
        // A memo's limit in characters depends on the form its text takes:
        // one byte a character in Access 97 and in Jet 4's compressed form
        // (after its two-byte mark), two bytes otherwise.
        const bool compressed = version == TJetVersion::Jet4 && data.size() >= 2 && data[0] == 0xFF && data[1] == 0xFE;
        const std::size_t limit = version == TJetVersion::Jet3 ? kJetLongValueMax
                                  : compressed                 ? kJetLongValueMax - 2
                                                               : kJetLongValueMax / 2;
        throw EDatabaseError(FormatMessage("The text for '%s' is too long: a memo in this Access file holds at most "
                                           "%s characters of this kind.",
                                           {column.name, std::to_string(limit)}));
    }
    if (old.present)
        writer.Free(old.data);
    if (!value.IsNull()) {
        stored.present = true;
        stored.bytes = writer.Store(data);
    }
    return stored;
}
