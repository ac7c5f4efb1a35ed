#pragma once
// For the Jet engine's write tests: whether every index of a file holds
// exactly the keys of its tables' rows.

#include "Exception.h"
#include "JetFixtureTables.h"
#include "JetFixtures.h"
#include "JetHeader.h"
#include "JetIndexKey.h"
#include "JetIndexPage.h"

#include <algorithm>

namespace jetfixture {

inline TJetVersion VersionOf(const std::string& path)
{
    return ReadBytes(path)[kJetHeaderVersion] == 0 ? TJetVersion::Jet3 : TJetVersion::Jet4;
}

// Per index of every table whose keys can be built: a text naming it when
// its leaf entries differ from the keys of the table's live rows (rebuilt
// from the rows' values, in order, one to one); empty when all agree. So a
// wrong or stale entry is found even where the checker's order and
// one-to-one checks pass.
inline std::vector<std::string> IndexMismatches(const std::string& path)
{
    std::vector<std::string> out;
    const TJetVersion version = VersionOf(path);
    TJetFile file(path);
    file.SetLayout(JetLayout(version));
    TJetLibmdb libmdb(path);
    for (const std::uint32_t page : EveryTable(file, libmdb)) {
        const TJetTableDef table = ReadJetTable(file, libmdb, page);
        std::vector<std::pair<TJetRowPlace, std::vector<TValue>>> rows;
        TJetTableReader reader(file, libmdb, table);
        reader.ForEachRow([&](const std::vector<TJetField>& fields) {
            std::vector<TValue> values;
            for (std::size_t c = 0; c < fields.size(); ++c)
                values.push_back(reader.Value(c, fields[c]));
            rows.emplace_back(reader.Place(), values);
        });
        for (std::size_t i = 0; i < table.realIndexes.size(); ++i) {
            const TJetRealIndex& index = table.realIndexes[i];
            std::vector<TJetIndexEntry> expected;
            try {
                for (const auto& [place, values] : rows)
                    if (!((index.flags & 0x02) && JetIndexKeyAllNull(table, index, values)))
                        expected.push_back(
                            JetLeafEntry(JetIndexKey(table, index, values, version), place.page, place.slot));
            } catch (const EDatabaseError&) {
                continue; // text whose keys are not known (the fixtures' Greek and CJK)
            }
            std::sort(expected.begin(), expected.end());
            if (ReadJetIndexLeafEntries(file, index.rootPage) != expected)
                out.push_back("table " + std::to_string(page) + " index " + std::to_string(i));
        }
    }
    return out;
}

} // namespace jetfixture
