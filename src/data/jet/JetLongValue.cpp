// Long values (memo and OLE).
//
// In the row a long value is a 12-byte header: a 32-bit word whose low 30
// bits are the length and whose top two bits the kind, a row pointer
// (page << 8 | row), and 4 unused bytes.
// - kind 0x80000000: the data follows the header inside the row;
// - kind 0x40000000: the data is the row the pointer names, on a long-value
//   page (its first `length` bytes);
// - kind 0: the data is spread over a chain of such rows, each starting
//   with the pointer to the next (0 at the end) followed by a piece of data.
// A chain is followed until `length` bytes are read; every row must add data
// and none may come twice, so a damaged chain ends with an error.

#include "JetLongValue.h"

#include <unordered_set>

namespace {

[[noreturn]] void Damaged(const std::string& what)
{
    throw EJetDamaged("a memo or OLE value " + what);
}

} // namespace

std::string ReadJetLongValue(TJetBytes field, TJetPageCache& cache, const TJetFile& file)
{
    if (field.empty())
        return {};
    if (field.size() < 12)
        Damaged("has a header that is too short");
    const std::uint32_t word = JetU32(field, 0);
    const std::size_t length = word & 0x3FFFFFFFu;
    const std::uint32_t kind = word & 0xC0000000u;
    if (length > file.Size())
        Damaged("claims to be longer than the file");
    const TJetLayout& layout = file.Layout();

    if (kind == 0x80000000u) {
        if (12 + length > field.size())
            Damaged("is longer than the row that holds it");
        const TJetBytes data = field.subspan(12, length);
        return std::string(data.begin(), data.end());
    }
    if (kind == 0x40000000u) {
        const TJetBytes row = JetPointedRow(cache, layout, JetRowPointer(JetU32(field, 4)));
        if (length > row.size())
            Damaged("is longer than the row that holds it");
        return std::string(row.begin(), row.begin() + std::ptrdiff_t(length));
    }
    if (kind != 0)
        Damaged("is of an unknown kind");

    std::string out;
    out.reserve(length);
    std::uint32_t next = JetU32(field, 4);
    std::unordered_set<std::uint32_t> seen;
    while (out.size() < length) {
        if (next == 0)
            Damaged("ends before its length is reached");
        if (!seen.insert(next).second)
            Damaged("runs in a circle");
        const TJetBytes row = JetPointedRow(cache, layout, JetRowPointer(next));
        if (row.size() <= 4)
            Damaged("has a piece without data");
        next = JetU32(row, 0);
        const std::size_t take = std::min(row.size() - 4, length - out.size());
        out.append(row.begin() + 4, row.begin() + 4 + std::ptrdiff_t(take));
    }
    return out;
}
