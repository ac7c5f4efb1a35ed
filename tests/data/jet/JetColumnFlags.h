#pragma once
// Altered copies of the Access fixtures whose column flags differ from the
// original: genuine files carry flag bits no fixture has, and a test makes
// such a file by copying a fixture and setting the bits in one column's
// entry of the table definition.
//
// How the copy is made: the table's definition (TDEF) starts on the page the
// catalog names; on that page, after the fixed header and one entry per
// real index (TJetLayout::tdefColumnsStart + realIndexes x
// realIndexEntrySize), stand the column entries (columnEntrySize bytes
// each, in the order of the definition); the entry whose number
// (colNumber) is the column's holds its flag byte at colFlags. Setting 0x40
// there turns a Text column's 0x02 into 0x42 and a fixed column's 0x03 into
// 0x43, as in genuine files whose designer left that bit on.

#include "JetCatalog.h"
#include "JetFixtures.h"

namespace jetfixture {

// Copies fixture `file` to `to` with `bits` set in the flag byte of column
// `column` of table `table`. Returns the new flag byte, or 0 (and writes
// nothing) when the table, the column or its entry on the definition's
// first page is not found.
inline std::uint8_t CopySettingColumnFlags(const std::string& file, const std::string& to, const std::string& table,
                                           const std::string& column, std::uint8_t bits)
{
    std::string bytes = ReadBytes(Path(file));
    if (bytes.size() < 0x15)
        return 0;
    const TJetLayout& l = JetLayout(bytes[0x14] == 0 ? TJetVersion::Jet3 : TJetVersion::Jet4);
    std::uint32_t tdef = 0;
    int number = -1;
    {
        TJetFile f(Path(file));
        f.SetLayout(l);
        TJetLibmdb libmdb(Path(file));
        for (const TJetCatalogTable& t : ReadJetCatalog(f, libmdb))
            if (t.name == table) {
                tdef = t.page;
                for (const TJetColumn& c : ReadJetTable(f, libmdb, t.page).columns)
                    if (c.name == column)
                        number = c.number;
            }
    }
    if (number < 0)
        return 0;
    const auto u16 = [&](std::size_t at) { return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8); };
    const std::size_t base = std::size_t(tdef) * l.pageSize;
    const std::size_t realIndexes = u16(base + l.tdefRealIndexes) | std::size_t(u16(base + l.tdefRealIndexes + 2)) << 16;
    const std::size_t columns = u16(base + l.tdefColumns);
    for (std::size_t i = 0; i < columns; ++i) {
        const std::size_t entry = base + l.tdefColumnsStart + realIndexes * l.realIndexEntrySize + i * l.columnEntrySize;
        if (entry + l.columnEntrySize > base + l.pageSize)
            return 0;
        if (u16(entry + l.colNumber) == number) {
            bytes[entry + l.colFlags] = char(std::uint8_t(bytes[entry + l.colFlags]) | bits);
            WriteBytes(to, bytes);
            return std::uint8_t(bytes[entry + l.colFlags]);
        }
    }
    return 0;
}

} // namespace jetfixture
