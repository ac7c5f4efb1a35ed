// Walking a table's rows and decoding values.
//
// The data pages come from the usage map; a page that is not (or no longer)
// a data page of this table is passed over, as Access does. On each page the
// slot flags decide: 0x8000 marks a deleted slot, or the new home of a row
// that grew and had to move; it is skipped there. 0x4000 marks the old home
// of such a row, holding a 4-byte pointer (row, then a 3-byte page) to where
// it lives now; the row is read from there, so rows keep the order in which
// Access lists them. A pointer may lead to another pointer; the hops are
// bounded.
//
// Values: see JetValue.h. Booleans are the null-mask bit itself. Fixed-size
// types stored in a variable-length slot (system tables do this) are read
// the same way once their size is checked.

#include "JetTableReader.h"

#include "Currency.h"
#include "JetLongValue.h"
#include "JetValue.h"

TJetTableReader::TJetTableReader(const TJetFile& file, TJetLibmdb& libmdb, const TJetTableDef& table)
    : file_(file), libmdb_(libmdb), table_(table), longValues_(file), movedRows_(file, 4)
{
}

void TJetTableReader::ForEachRow(const std::function<void(const std::vector<TJetField>&)>& visit)
{
    for (std::size_t index = 0; index < table_.dataPages.size(); ++index)
        ForEachRowOfPage(index, visit);
}

std::size_t TJetTableReader::PageCount() const { return table_.dataPages.size(); }

void TJetTableReader::ForEachRowOfPage(std::size_t index,
                                       const std::function<void(const std::vector<TJetField>&)>& visit)
{
    const TJetLayout& layout = file_.Layout();
    const std::uint32_t pageNumber = table_.dataPages[index];
    file_.ReadPage(pageNumber, buffer_);
    const TJetBytes page(buffer_);
    if (!IsJetDataPageOf(page, table_.page))
        return;
    const std::size_t count = JetRowCount(page, layout);
    for (std::size_t slotIndex = 0; slotIndex < count; ++slotIndex) {
        const TJetRowSlot slot = JetRowSlot(page, layout, slotIndex);
        if (slot.flags & kJetRowDeleted)
            continue;
        TJetBytes row = slot.Bytes(page);
        std::uint16_t flags = slot.flags;
        place_ = {pageNumber, std::uint8_t(slotIndex), pageNumber, std::uint8_t(slotIndex)};
        for (int hops = 0; flags & kJetRowOverflow; ++hops) {
            if (hops == 8 || row.size() < 4)
                throw EJetDamaged("a moved row's pointer leads nowhere");
            const TJetRowPointer to = JetRowPointer(JetU32(row, 0));
            place_.bodyPage = to.page;
            place_.bodySlot = to.row;
            row = JetPointedRow(movedRows_, layout, to, &flags);
            if (flags & kJetRowDeleted)
                flags &= ~kJetRowOverflow; // the moved row itself
        }
        CrackJetRow(row, layout, table_, fields_);
        visit(fields_);
    }
}

std::string TJetTableReader::Text(TJetBytes bytes)
{
    return file_.Layout().version == TJetVersion::Jet4 ? JetUcs2Text(bytes) : libmdb_.Jet3Text(bytes);
}

TValue TJetTableReader::Value(std::size_t column, const TJetField& field)
{
    const TJetColumn& c = table_.columns[column];
    if (c.type == kJetBool)
        return TValue::Integer(field.present ? 1 : 0);
    if (!field.present)
        return {};
    const TJetBytes d = field.data;
    const int fixedSize = JetFixedSize(c.type);
    if (fixedSize > 0 && d.size() != std::size_t(fixedSize))
        return {};
    switch (c.type) {
    case kJetByte: return TValue::Integer(d[0]);
    case kJetInt: return TValue::Integer(std::int16_t(JetU16(d, 0)));
    case kJetLong: return TValue::Integer(std::int32_t(JetU32(d, 0)));
    case kJetMoney: return TValue::Text(CurrencyText(std::int64_t(JetU64(d, 0))));
    case kJetFloat: return TValue::Float(double(JetSingle(d, 0)));
    case kJetDouble: return TValue::Float(JetDouble(d, 0));
    case kJetDateTime: {
        const std::optional<std::string> text = JetDateText(JetDouble(d, 0));
        return text ? TValue::Text(*text) : TValue();
    }
    case kJetGuid: return TValue::Text(JetGuidText(d));
    case kJetNumeric: return TValue::Text(JetNumericText(d, c.scale));
    case kJetText: return TValue::Text(Text(d));
    case kJetMemo: {
        const std::string bytes = ReadJetLongValue(d, longValues_, file_);
        return TValue::Text(Text(TJetBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    }
    case kJetOle: return TValue::Blob(ReadJetLongValue(d, longValues_, file_));
    default: return TValue::Blob(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
    }
}
