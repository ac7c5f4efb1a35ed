// Table definitions (TDEF) and usage maps.
//
// A TDEF may span several pages: each TDEF page starts with 0x02 and holds
// the next page's number at offset 4 (0 ends the chain); the definition
// continues at offset 8 of every following page. Read as one byte string it
// holds, at TJetLayout offsets, the row count, the column counts and the
// pointers to the usage and free maps; then one entry per real index, one
// entry per column, then the column names (a 1-byte length and code-page
// text for Jet 3, a 2-byte length and UCS-2 for Jet 4), then the index
// definitions, which this engine does not need.
//
// The usage map is a row on some data page. Its first byte is the map type.
// Type 0: a 32-bit first page, then a bitmap, bit i standing for page
// first + i. Type 1: a list of 32-bit page numbers of bitmap pages (0x05);
// the k-th of them covers (page size - 4) * 8 pages from k times that, its
// bitmap starting at offset 4.

#include "JetTableDef.h"

#include <algorithm>
#include <set>

namespace {

[[noreturn]] void Damaged(std::uint32_t page, const std::string& what)
{
    throw EJetDamaged("the table definition on page " + std::to_string(page) + " " + what);
}

// The definition's bytes in one piece, following the TDEF page chain.
std::vector<std::uint8_t> ReadDefinition(const TJetFile& file, std::uint32_t first,
                                         std::vector<std::uint32_t>& chain)
{
    std::vector<std::uint8_t> def, page;
    std::set<std::uint32_t> seen;
    std::uint32_t next = first;
    do {
        if (next >= file.PageCount())
            Damaged(first, "continues on page " + std::to_string(next) + ", beyond the end of the file");
        if (!seen.insert(next).second)
            Damaged(first, "runs in a circle");
        file.ReadPage(next, page);
        if (page[0] != kJetPageTableDef)
            Damaged(first, "continues on page " + std::to_string(next) + ", which is no table definition page");
        def.insert(def.end(), page.begin() + (def.empty() ? 0 : 8), page.end());
        chain.push_back(next);
        next = JetU32(page, 4);
    } while (next != 0);
    return def;
}

// Checks a pointer to a map row: libmdb copies that row whole.
TJetBytes MapRow(const TJetFile& file, std::uint32_t tdef, std::uint32_t raw, std::vector<std::uint8_t>& page,
                 const char* what)
{
    const TJetRowPointer p = JetRowPointer(raw);
    if (p.page >= file.PageCount())
        Damaged(tdef, std::string("points to a ") + what + " beyond the end of the file");
    file.ReadPage(p.page, page);
    if (page[0] != kJetPageData || p.row >= JetRowCount(page, file.Layout()))
        Damaged(tdef, std::string("points to a ") + what + " that does not exist");
    const TJetRowSlot slot = JetRowSlot(page, file.Layout(), p.row);
    if (slot.end - slot.start < 5)
        Damaged(tdef, std::string("has a ") + what + " that is too short");
    return slot.Bytes(page);
}

void AddPage(std::vector<std::uint32_t>& pages, const TJetFile& file, std::uint32_t tdef, std::uint64_t page,
             bool clip)
{
    if (page >= file.PageCount() && clip)
        return;
    if (page >= file.PageCount())
        Damaged(tdef, "assigns page " + std::to_string(page) + " beyond the end of the file to the table");
    pages.push_back(std::uint32_t(page));
}

std::vector<std::uint32_t> UsagePages(const TJetFile& file, std::uint32_t tdef, TJetBytes map,
                                      std::vector<std::uint32_t>* mapPages, bool clip)
{
    std::vector<std::uint32_t> pages;
    if (map[0] == 0) {
        const std::uint64_t start = JetU32(map, 1);
        for (std::size_t byte = 5; byte < map.size(); ++byte)
            for (int bit = 0; bit < 8; ++bit)
                if (map[byte] & (1 << bit))
                    AddPage(pages, file, tdef, start + (byte - 5) * 8 + bit, clip);
        return pages;
    }
    if (map[0] != 1)
        Damaged(tdef, "has a usage map of unknown type " + std::to_string(int(map[0])));
    const std::size_t pageSize = file.Layout().pageSize;
    const std::uint64_t pagesPerMap = (pageSize - 4) * 8;
    std::vector<std::uint8_t> bitmap;
    for (std::size_t k = 0; 1 + 4 * k + 4 <= map.size(); ++k) {
        const std::uint32_t mapPage = JetU32(map, 1 + 4 * k);
        if (mapPage == 0)
            continue;
        if (mapPage >= file.PageCount())
            Damaged(tdef, "has a usage map page beyond the end of the file");
        file.ReadPage(mapPage, bitmap);
        if (bitmap[0] != kJetPageUsageMap)
            Damaged(tdef, "has a usage map page that is no usage map");
        if (mapPages)
            mapPages->push_back(mapPage);
        for (std::size_t byte = 4; byte < pageSize; ++byte) {
            if (!bitmap[byte])
                continue;
            for (int bit = 0; bit < 8; ++bit)
                if (bitmap[byte] & (1 << bit))
                    AddPage(pages, file, tdef, k * pagesPerMap + (byte - 4) * 8 + bit, clip);
        }
    }
    return pages;
}

// The real index definitions that follow the column names at `at`.
void ReadRealIndexes(TJetBytes def, const TJetLayout& l, std::uint64_t at, std::size_t count, TJetTableDef& table)
{
    for (std::size_t i = 0; i < count; ++i, at += l.realIndexDefSize) {
        if (at + l.realIndexDefSize > def.size()) {
            table.realIndexes.clear();
            table.indexesDamaged = true;
            return;
        }
        const TJetBytes e = def.subspan(std::size_t(at + l.realIndexDefSkip));
        TJetRealIndex index;
        for (std::size_t k = 0; k < 10; ++k)
            if (const std::uint16_t column = JetU16(e, 3 * k); column != 0xFFFF) {
                index.columns.push_back(column);
                index.descending.push_back(e[3 * k + 2] != 0x01); // 0x01 ascending, 0x00 descending
            }
        index.usageMap = JetU32(e, 30);
        index.rootPage = JetU32(e, 34);
        // Jet 4 keeps four more bytes before the flags.
        index.flags = e[l.version == TJetVersion::Jet4 ? 42 : 38];
        table.realIndexes.push_back(std::move(index));
    }
}

} // namespace

std::vector<std::uint32_t> ReadJetUsageMap(const TJetFile& file, std::uint32_t tdef, std::uint32_t pointer,
                                           std::vector<std::uint32_t>* mapPages, bool clip)
{
    std::vector<std::uint8_t> page;
    const TJetBytes map = MapRow(file, tdef, pointer, page, "usage map");
    if (mapPages)
        mapPages->push_back(JetRowPointer(pointer).page);
    std::vector<std::uint32_t> pages = UsagePages(file, tdef, map, mapPages, clip);
    std::sort(pages.begin(), pages.end());
    return pages;
}

int JetFixedSize(std::uint8_t type)
{
    switch (type) {
    case kJetBool: return 0;
    case kJetByte: return 1;
    case kJetInt: return 2;
    case kJetLong: case kJetFloat: return 4;
    case kJetMoney: case kJetDouble: case kJetDateTime: return 8;
    case kJetGuid: return 16;
    case kJetNumeric: return 17;
    default: return -1;
    }
}

TJetTableDef ReadJetTableDef(const TJetFile& file, std::uint32_t page)
{
    const TJetLayout& l = file.Layout();
    TJetTableDef table;
    const std::vector<std::uint8_t> bytes = ReadDefinition(file, page, table.defPages);
    const TJetBytes def(bytes);

    table.page = page;
    table.rowCount = JetU32(def, l.tdefRowCount);
    table.autoNumber = JetU32(def, l.tdefAutoNumber);
    table.usageMap = JetU32(def, l.tdefUsageMap);
    table.freeMap = JetU32(def, l.tdefFreeMap);
    table.varColumnCount = JetU16(def, l.tdefVarColumns);
    const std::size_t columnCount = JetU16(def, l.tdefColumns);
    const std::uint64_t realIndexes = JetU32(def, l.tdefRealIndexes);
    if (columnCount == 0 || columnCount > 256)
        Damaged(page, "has " + std::to_string(columnCount) + " columns");

    // Everything up to the last name must lie inside the chain. Sizes are
    // summed in 64 bits, so no count in the file can wrap them around.
    std::uint64_t at = l.tdefColumnsStart + realIndexes * l.realIndexEntrySize;
    const std::uint64_t namesStart = at + std::uint64_t(columnCount) * l.columnEntrySize;
    if (namesStart > def.size())
        Damaged(page, "is shorter than its column list");
    std::set<std::uint16_t> numbers;
    for (std::size_t i = 0; i < columnCount; ++i, at += l.columnEntrySize) {
        const TJetBytes e = def.subspan(std::size_t(at), l.columnEntrySize);
        TJetColumn c;
        c.type = e[l.colType];
        c.number = JetU16(e, l.colNumber);
        c.varIndex = JetU16(e, l.colVarIndex);
        c.precision = e[l.colPrecision];
        c.scale = e[l.colScale];
        c.flags = e[l.colFlags];
        c.compressible = l.version == TJetVersion::Jet4 &&
                         (c.type == kJetMemo || (c.type == kJetText && (e[l.colFlags + 1] & 0x01)));
        c.fixedOffset = JetU16(e, l.colFixedOffset);
        c.length = JetU16(e, l.colLength);
        if (c.type == kJetBool)
            c.length = 0; // stored as 1, but the value lives in the null mask
        if (!numbers.insert(c.number).second)
            Damaged(page, "numbers two columns alike");
        const int fixedSize = JetFixedSize(c.type);
        if (c.IsFixed()) {
            const bool sized = c.type == kJetText || c.type == kJetBinary || c.type == kJetFixedBinary;
            if (!sized && (fixedSize < 0 || c.length != fixedSize))
                Damaged(page, "gives a column an impossible fixed length");
            if (std::size_t(c.fixedOffset) + c.length > l.pageSize)
                Damaged(page, "places a column beyond the end of a row");
        } else if (c.type != kJetBool && c.varIndex >= table.varColumnCount) {
            Damaged(page, "gives a column a variable-length slot beyond the row's table");
        }
        if (fixedSize > 0 && c.length != fixedSize && c.length != 0)
            Damaged(page, "gives a column a length that does not fit its type");
        table.columns.push_back(c);
    }
    at = namesStart;
    const std::size_t maxName = l.version == TJetVersion::Jet3 ? 64 : 128;
    for (std::size_t i = 0; i < columnCount; ++i) {
        if (at + l.nameLengthSize > def.size())
            Damaged(page, "is shorter than its column names");
        const std::size_t length = l.nameLengthSize == 1 ? def[std::size_t(at)] : JetU16(def, std::size_t(at));
        if (length == 0 || length > maxName)
            Damaged(page, "has a column name of " + std::to_string(length) + " bytes");
        at += l.nameLengthSize + length;
        if (at > def.size())
            Damaged(page, "is shorter than its column names");
    }
    ReadRealIndexes(def, l, at, std::size_t(realIndexes), table);
    std::stable_sort(table.columns.begin(), table.columns.end(),
                     [](const TJetColumn& a, const TJetColumn& b) { return a.number < b.number; });

    std::vector<std::uint8_t> mapPage;
    MapRow(file, page, JetU32(def, l.tdefFreeMap), mapPage, "free-space map");
    const TJetBytes map = MapRow(file, page, JetU32(def, l.tdefUsageMap), mapPage, "usage map");
    table.dataPages = UsagePages(file, page, map, nullptr, false);
    return table;
}
