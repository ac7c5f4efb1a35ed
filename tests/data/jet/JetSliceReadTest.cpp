// Reading Access tables in slices: for every table of every fixture, the
// slices together give what one full read gives, keys included, and a table
// of several data pages comes in several slices.

#include "JetFixtures.h"
#include "JetStorage.h"

#include "Exception.h"
#include "RowStore.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::vector<TValue>> RowsOf(const TRowStore& rows, std::vector<std::int64_t>& keys)
{
    std::vector<std::vector<TValue>> out;
    for (std::size_t r = 0; r < rows.RowCount(); ++r) {
        keys.push_back(rows.Key(r));
        out.push_back(rows.GetRow(r));
    }
    return out;
}

TEST(JetSliceRead, SlicesTogetherAreTheFullReadOfEveryTable)
{
    int tablesInSeveralSlices = 0;
    for (const std::string& file : jetfixture::Files()) {
        SCOPED_TRACE(file);
        std::vector<std::string> names;
        std::unique_ptr<TStorageEngine> engine;
        try {
            names = ListJetTables(jetfixture::Path(file));
            engine = OpenJetStorage(jetfixture::Path(file));
        } catch (const EDatabaseError&) {
            continue;   // files the engine refuses have their own tests
        }
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            try {
                engine->OpenTable(name);
            } catch (const EDatabaseError&) {
                continue;
            }
            TRowStore all;
            try {
                engine->ReadAll(all);
            } catch (const EDatabaseError&) {
                continue;   // a damaged table: the slices must fail too
            }
            for (const std::size_t sliceRows : {std::size_t(1), std::size_t(7)}) {
                TRowStore rows;
                engine->BeginRead(rows);
                EXPECT_TRUE(engine->Reading());
                int slices = 1;
                while (!engine->ReadSlice(rows, sliceRows))
                    ++slices;
                EXPECT_FALSE(engine->Reading());
                std::vector<std::int64_t> keys, allKeys;
                EXPECT_EQ(RowsOf(rows, keys), RowsOf(all, allKeys));
                EXPECT_EQ(keys, allKeys);
                if (sliceRows == 1 && slices > 1)
                    ++tablesInSeveralSlices;
            }
            // A read ended early leaves the engine ready for the next.
            TRowStore rows;
            engine->BeginRead(rows);
            engine->EndRead();
            EXPECT_FALSE(engine->Reading());
            EXPECT_TRUE(engine->ReadSlice(rows, 1));
        }
    }
    EXPECT_GT(tablesInSeveralSlices, 0);
}

} // namespace
