#include "ChunkedArray.h"
#include "RowStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(RowStore, HoldsEveryKindAndSurvivesRowInsertsAndErases)
{
    TRowStore store(3);
    for (int i = 0; i < 5; ++i) {
        const std::size_t row = store.AppendRow(100 + i);
        store.SetInteger(row, 0, i);
        store.SetText(row, 1, "row " + std::to_string(i));
    }
    store.SetFloat(0, 2, -0.5);
    store.SetBlob(1, 2, std::string("\0\1\2", 3));
    store.InsertRow(2, 7);
    store.EraseRow(0);
    ASSERT_EQ(store.RowCount(), 5u);
    EXPECT_EQ(store.Key(1), 7);
    EXPECT_TRUE(store.IsNull(1, 0));
    EXPECT_EQ(store.Integer(0, 0), 1);
    EXPECT_EQ(store.Bytes(0, 1), "row 1");
    EXPECT_EQ(store.Get(0, 2), TValue::Blob(std::string("\0\1\2", 3)));
    EXPECT_EQ(store.Bytes(4, 1), "row 4");
    EXPECT_EQ(store.Kind(4, 2), TValueKind::Null);
}

TEST(RowStore, LargeValuesAndRewritesKeepEveryValueIntact)
{
    TRowStore store(1);
    const std::string big(3 << 20, 'x');
    for (int i = 0; i < 1000; ++i)
        store.SetText(store.AppendRow(), 0, std::string(300, char('a' + i % 26)));
    store.SetText(500, 0, big);
    // Rewrite every small value many times: the arena must be reclaimed
    // without losing or mixing up values.
    for (int round = 0; round < 20; ++round)
        for (int i = 0; i < 1000; ++i)
            if (i != 500)
                store.SetText(i, 0, std::to_string(round) + ":" + std::string(300, char('a' + i % 26)));
    EXPECT_EQ(store.Bytes(500, 0), big);
    for (int i = 0; i < 1000; ++i)
        if (i != 500)
            ASSERT_EQ(store.Bytes(i, 0), "19:" + std::string(300, char('a' + i % 26))) << i;
    // 20 rounds wrote about 6 MB: the dead bytes must have been dropped.
    EXPECT_LT(store.MemoryUsed(), std::size_t(8) << 20);
}

// The chunked per-row arrays against a vector, with inserts and erases on
// both sides of chunk boundaries, where the elements cross from one chunk
// into the next.
TEST(ChunkedArray, InsertsAndErasesAcrossChunkBoundariesMatchAVector)
{
    using TArray = TChunkedArray<std::int64_t>;
    constexpr std::size_t k = TArray::kChunk;
    TArray array;
    std::vector<std::int64_t> model;
    for (std::size_t i = 0; i < 2 * k + 5; ++i) {
        array.PushBack(std::int64_t(i));
        model.push_back(std::int64_t(i));
    }
    struct TStep {
        bool insert;
        std::size_t pos;
    };
    const TStep steps[] = {{true, 0}, {true, k - 1}, {true, k}, {true, 2 * k + 1}, {true, model.size()},
                           {false, 0}, {false, k - 1}, {false, k}, {false, 2 * k}, {false, 2 * k + 3},
                           {true, k + 1}, {false, k + 2}};
    std::int64_t next = -1;
    for (const TStep& step : steps) {
        if (step.insert) {
            array.Insert(step.pos, next);
            model.insert(model.begin() + std::ptrdiff_t(step.pos), next);
            --next;
        } else {
            array.Erase(step.pos);
            model.erase(model.begin() + std::ptrdiff_t(step.pos));
        }
        ASSERT_EQ(array.Size(), model.size());
        for (std::size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(array[i], model[i]) << "at " << i << " after " << (step.insert ? "insert" : "erase") << " at "
                                          << step.pos;
    }
    EXPECT_EQ(array.Find(-3), std::size_t(std::find(model.begin(), model.end(), -3) - model.begin()));
    EXPECT_EQ(array.Find(123456789), array.Size());
    // Erasing down to one chunk's worth gives the others back.
    while (array.Size() > k)
        array.Erase(array.Size() - 1);
    EXPECT_EQ(array.BytesHeld(), k * sizeof(std::int64_t));
}
