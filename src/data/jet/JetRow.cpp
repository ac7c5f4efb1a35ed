// Row layout.
//
// A row starts with its column count (1 byte in Jet 3, 2 in Jet 4; it counts
// deleted columns and may be lower than the table's when columns were added
// later). The fixed-length columns follow at their TDEF offsets, then the
// variable-length data. The row ends with, backwards from its last byte:
// the null mask, one bit per column number, set when the value is not NULL
// (for yes/no columns the bit is the value); and, when the table has
// variable-length columns, their count in the row and an offset table with
// one entry per column plus one for the end of the data.
//
// Jet 4 stores that count and the offsets as 16-bit numbers, the entry of
// slot 0 nearest the count. Jet 3 stores them as single bytes and adds a
// jump table between the count and the offsets: a row of n bytes has
// (n - 1) / 256 jump entries, entry j naming the first slot whose offset
// lies 256 * (j + 1) bytes further on. The last entry is a dummy when the
// data ends before that boundary.
//
// Every offset is checked against the row before a field points at it.

#include "JetRow.h"

namespace {

[[noreturn]] void Damaged(const char* what)
{
    throw EJetDamaged(std::string("a row ") + what);
}

} // namespace

std::size_t ReadJetRowOffsets(TJetBytes row, const TJetLayout& layout, std::size_t maskStart,
                              std::vector<std::size_t>& offsets)
{
    const std::size_t headSize = layout.rowColumnCountSize;
    if (layout.version == TJetVersion::Jet4) {
        if (maskStart < headSize + 2)
            Damaged("is too short for its variable-length column count");
        const std::size_t count = JetU16(row, maskStart - 2);
        const std::size_t tableBytes = 2 * (count + 1);
        if (maskStart < headSize + 2 + tableBytes)
            Damaged("is too short for its variable-length offset table");
        offsets.resize(count + 1);
        for (std::size_t i = 0; i <= count; ++i)
            offsets[i] = JetU16(row, maskStart - 4 - 2 * i);
        return maskStart - 2 - tableBytes;
    }
    if (maskStart < headSize + 1)
        Damaged("is too short for its variable-length column count");
    const std::size_t count = row[maskStart - 1];
    std::size_t jumps = (row.size() - 1) / 256;
    if (maskStart < headSize + 1 + jumps + count + 1)
        Damaged("is too short for its variable-length offset table");
    const std::size_t first = maskStart - 2 - jumps; // the offset of slot 0
    if ((first - count) / 256 < jumps)
        --jumps;
    offsets.resize(count + 1);
    std::size_t used = 0;
    for (std::size_t i = 0; i <= count; ++i) {
        while (used < jumps && i == row[maskStart - 2 - used])
            ++used;
        offsets[i] = row[first - i] + 256 * used;
    }
    return first - count;
}

void CrackJetRow(TJetBytes row, const TJetLayout& layout, const TJetTableDef& table,
                 std::vector<TJetField>& fields)
{
    const std::size_t headSize = layout.rowColumnCountSize;
    if (row.size() < headSize + 1)
        Damaged("is too short for its column count");
    const std::size_t columnCount = headSize == 1 ? row[0] : JetU16(row, 0);
    const std::size_t maskSize = (columnCount + 7) / 8;
    if (row.size() < headSize + maskSize)
        Damaged("is too short for its null mask");
    const std::size_t maskStart = row.size() - maskSize;

    std::vector<std::size_t> offsets; // slot i spans offsets[i] .. offsets[i + 1]
    std::size_t dataEnd = maskStart;
    if (table.varColumnCount > 0) {
        dataEnd = ReadJetRowOffsets(row, layout, maskStart, offsets);
        std::size_t previous = headSize;
        for (std::size_t offset : offsets) {
            if (offset < previous || offset > dataEnd)
                Damaged("has a variable-length offset outside its data");
            previous = offset;
        }
    }
    const std::size_t fixedEnd = offsets.empty() ? dataEnd : offsets.front();
    const std::size_t slots = offsets.empty() ? 0 : offsets.size() - 1;

    fields.assign(table.columns.size(), TJetField{});
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const TJetColumn& c = table.columns[i];
        TJetField& f = fields[i];
        if (c.number >= columnCount)
            continue; // the column was added after this row was written
        f.present = (row[maskStart + c.number / 8] >> (c.number % 8)) & 1;
        if (c.type == kJetBool || !f.present)
            continue;
        if (c.IsFixed()) {
            const std::size_t start = headSize + c.fixedOffset;
            if (start + c.length > fixedEnd)
                Damaged("is too short for its fixed-length columns");
            f.data = row.subspan(start, c.length);
        } else if (c.varIndex < slots) {
            f.data = row.subspan(offsets[c.varIndex], offsets[c.varIndex + 1] - offsets[c.varIndex]);
        } else {
            f.present = false; // the row predates this variable-length column
        }
    }
}
