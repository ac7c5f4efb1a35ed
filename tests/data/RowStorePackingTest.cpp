// The packed row store against a plain model: random sequences of appends,
// inserts, erases and sets of every kind of value (widening ones included),
// checked cell by cell, key by key and id by id; and what packing must gain.

#include "RowStore.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// A cell as the model keeps it; floats compared bit for bit.
bool SameValue(const TValue& a, const TValue& b)
{
    if (a.Kind() != b.Kind())
        return false;
    switch (a.Kind()) {
    case TValueKind::Null: return true;
    case TValueKind::Integer: return a.AsInteger() == b.AsInteger();
    case TValueKind::Float: return std::bit_cast<std::uint64_t>(a.AsFloat()) == std::bit_cast<std::uint64_t>(b.AsFloat());
    default: return a.AsBytes() == b.AsBytes();
    }
}

std::string Describe(const TValue& v)
{
    switch (v.Kind()) {
    case TValueKind::Null: return "null";
    case TValueKind::Integer: return "int " + std::to_string(v.AsInteger());
    case TValueKind::Float: return "float bits " + std::to_string(std::bit_cast<std::uint64_t>(v.AsFloat()));
    case TValueKind::Text: return "text(" + std::to_string(v.AsBytes().size()) + ") " + std::string(v.AsBytes().substr(0, 20));
    case TValueKind::Blob: return "blob(" + std::to_string(v.AsBytes().size()) + ")";
    }
    return "?";
}

struct TModel {
    std::vector<std::vector<TValue>> rows;
    std::vector<std::int64_t> keys;
    std::vector<std::int64_t> ids;
};

// Values of every kind, weighted towards what packs (small integers, a few
// texts) with the ones that force a wider form now and then.
class TValueSource
{
public:
    explicit TValueSource(std::uint32_t seed) : random_(seed) {}

    std::size_t Below(std::size_t n) { return std::size_t(random_() % n); }

    TValue Next()
    {
        switch (Below(16)) {
        case 0: return {};
        case 1: case 2: case 3: return TValue::Integer(std::int64_t(Below(200)));
        case 4: {
            static const std::int64_t wide[] = {std::numeric_limits<std::int64_t>::min(),
                                                std::numeric_limits<std::int64_t>::max(), -1, 1 << 20,
                                                std::int64_t(1) << 40, -(std::int64_t(1) << 33)};
            return TValue::Integer(wide[Below(std::size(wide))]);
        }
        case 5: {
            static const std::uint64_t bits[] = {0x8000000000000000ull /* -0.0 */, 0x7ff8000000000123ull /* NaN payload */,
                                                 0x7ff0000000000001ull /* signalling NaN */, 0x7ff0000000000000ull,
                                                 0x0000000000000001ull /* denormal */, 0x3ff0000000000000ull};
            return TValue::Float(std::bit_cast<double>(bits[Below(std::size(bits))]));
        }
        case 6: return TValue::Float(double(Below(100000)) / 100.0);
        case 7: case 8: case 9: {
            static const char* few[] = {"", "Germany", "France", "USA", "Japan"};
            return TValue::Text(few[Below(std::size(few))]);
        }
        case 10: case 11: return TValue::Text(Letters(1 + Below(12)));
        case 12: return TValue::Text(Letters(Below(4) == 0 ? 256 + Below(70000) : Below(300)));
        case 13: return TValue::Blob(Below(3) == 0 ? std::string() : std::string("\0\1\2", 3) + Letters(Below(40)));
        default: return TValue::Integer(std::int64_t(Below(3)));
        }
    }

    std::string Letters(std::size_t n)
    {
        std::string s(n, ' ');
        for (char& c : s)
            c = char('a' + Below(26));
        return s;
    }

private:
    std::mt19937 random_;
};

void ExpectSame(const TRowStore& store, const TModel& model, const std::string& when)
{
    ASSERT_EQ(store.RowCount(), model.rows.size()) << when;
    for (std::size_t r = 0; r < model.rows.size(); ++r) {
        ASSERT_EQ(store.Key(r), model.keys[r]) << "key of row " << r << " " << when;
        ASSERT_EQ(store.Id(r), model.ids[r]) << "id of row " << r << " " << when;
        for (std::size_t c = 0; c < model.rows[r].size(); ++c) {
            const TValue& want = model.rows[r][c];
            ASSERT_EQ(store.Kind(r, c), want.Kind()) << "row " << r << " column " << c << " " << when;
            ASSERT_TRUE(SameValue(store.Get(r, c), want))
                << "row " << r << " column " << c << ": " << Describe(store.Get(r, c)) << " instead of "
                << Describe(want) << " " << when;
        }
    }
}

// Random steps on a store of small groups (so that rows cross group edges,
// groups split and vanish) or of the real size; the model checked after
// every `checkEvery` steps.
void RunAgainstModel(unsigned groupShift, std::size_t startRows, int steps, int checkEvery, std::uint32_t seed)
{
    constexpr std::size_t kColumns = 4;
    TRowStore store(kColumns, groupShift);
    TModel model;
    TValueSource values(seed);
    std::int64_t nextId = 1000;
    auto newRow = [&](std::size_t at, std::int64_t key) {
        if (at == model.rows.size())
            store.AppendRow(key);
        else
            store.InsertRow(at, key);
        store.SetId(at, nextId);
        model.rows.insert(model.rows.begin() + std::ptrdiff_t(at), std::vector<TValue>(kColumns));
        model.keys.insert(model.keys.begin() + std::ptrdiff_t(at), key);
        model.ids.insert(model.ids.begin() + std::ptrdiff_t(at), nextId++);
    };
    auto set = [&](std::size_t r, std::size_t c, const TValue& v) {
        store.Set(r, c, v);
        model.rows[r][c] = v;
    };
    // A load: keys and ids that count up, each column in its own style.
    for (std::size_t r = 0; r < startRows; ++r) {
        newRow(r, std::int64_t(r) + 1);
        set(r, 0, TValue::Integer(std::int64_t(r) * 3));
        set(r, 1, values.Below(10) == 0 ? TValue() : TValue::Integer(std::int64_t(values.Below(1000))));
        set(r, 2, TValue::Text(values.Below(2) ? "Germany" : "France"));
        set(r, 3, TValue::Text(values.Letters(values.Below(20))));
    }
    store.Seal();
    ExpectSame(store, model, "after the load");
    for (int step = 1; step <= steps; ++step) {
        const std::size_t rows = model.rows.size();
        const std::size_t what = values.Below(20);
        std::string done;
        if (what < 3) {
            const std::size_t at = values.Below(rows + 1);
            newRow(at, std::int64_t(values.Below(1 << 20)));
            for (std::size_t c = 0; c < kColumns; ++c)
                if (values.Below(2))
                    set(at, c, values.Next());
            done = "insert at " + std::to_string(at);
        } else if (what < 5 && rows > 0) {
            const std::size_t at = values.Below(rows);
            store.EraseRow(at);
            model.rows.erase(model.rows.begin() + std::ptrdiff_t(at));
            model.keys.erase(model.keys.begin() + std::ptrdiff_t(at));
            model.ids.erase(model.ids.begin() + std::ptrdiff_t(at));
            done = "erase at " + std::to_string(at);
        } else if (what == 5 && rows > 0) {
            const std::size_t at = values.Below(rows);
            const std::int64_t key = values.Below(2) ? std::numeric_limits<std::int64_t>::min() + std::int64_t(at)
                                                     : std::int64_t(values.Below(100));
            store.SetKey(at, key);
            model.keys[at] = key;
            done = "key of " + std::to_string(at);
        } else if (what == 6 && rows > 0) {
            // The dataset numbers the rows again after a refresh.
            const std::size_t from = values.Below(rows);
            store.NumberIds(from, nextId);
            for (std::size_t r = from; r < rows; ++r)
                model.ids[r] = nextId++;
            done = "ids from " + std::to_string(from);
        } else if (what == 7 && rows > 1) {
            // A value read from the store itself, from another row.
            const std::size_t r = values.Below(rows), from = values.Below(rows), c = values.Below(kColumns);
            const TValueKind kind = store.Kind(from, c);
            if (kind == TValueKind::Text)
                store.SetText(r, c, store.Bytes(from, c));
            else if (kind == TValueKind::Blob)
                store.SetBlob(r, c, store.Bytes(from, c));
            else
                store.Set(r, c, store.Get(from, c));
            model.rows[r][c] = model.rows[from][c];
            done = "copy within column " + std::to_string(c);
        } else if (rows > 0) {
            const std::size_t r = values.Below(rows), c = values.Below(kColumns);
            set(r, c, values.Next());
            done = "set " + std::to_string(r) + "," + std::to_string(c);
        }
        if (step % checkEvery == 0 || step == steps)
            ExpectSame(store, model, "after step " + std::to_string(step) + " (" + done + ")");
        if (::testing::Test::HasFatalFailure())
            return;
    }
    for (std::size_t i = 0; i < model.ids.size(); i += 7) {
        EXPECT_EQ(store.FindId(model.ids[i]), i);
        EXPECT_EQ(model.keys[store.FindKey(model.keys[i])], model.keys[i]);
    }
    EXPECT_EQ(store.FindId(-5), store.RowCount());
}

} // namespace

TEST(RowStorePacking, SmallGroupsMatchAPlainModelThroughRandomEdits)
{
    // Groups of 8 rows: every step crosses, splits or empties groups.
    for (std::uint32_t seed : {1u, 2u, 3u})
        RunAgainstModel(3, 40, 3000, 1, seed);
}

TEST(RowStorePacking, FullSizeGroupsMatchAPlainModelThroughRandomEdits)
{
    // Real groups: widths change inside a group of 64Ki rows, dictionaries
    // overflow, the load crosses a group edge.
    RunAgainstModel(TRowStore::kGroupShift, TRowStore::kGroupRows + 300, 1500, 500, 7);
}

TEST(RowStorePacking, EveryValueComesBackExactly)
{
    const std::vector<TValue> cases = {
        TValue(),
        TValue::Integer(0),
        TValue::Integer(std::numeric_limits<std::int64_t>::min()),
        TValue::Integer(std::numeric_limits<std::int64_t>::max()),
        TValue::Integer(-1),
        TValue::Float(-0.0),
        TValue::Float(0.0),
        TValue::Float(std::bit_cast<double>(0x7ff8000000000123ull)),
        TValue::Float(std::bit_cast<double>(0xfff0000000000001ull)),
        TValue::Float(std::numeric_limits<double>::infinity()),
        TValue::Float(std::numeric_limits<double>::denorm_min()),
        TValue::Text(""),
        TValue::Blob(""),
        TValue::Text(std::string(255, 'a')),
        TValue::Text(std::string(256, 'b')),
        TValue::Text(std::string(65536, 'c')),
        TValue::Blob(std::string(3 << 20, '\0')),
        TValue::Text("7.50"),    // a decimal kept as its text
        TValue::Text("7.5"),
    };
    // Each value alone in a column of small integers, in a column of its
    // own kind, and over each other value in turn (every widening and
    // narrowing pair).
    TRowStore store(2);
    for (int r = 0; r < 300; ++r) {
        store.AppendRow();
        store.SetInteger(std::size_t(r), 0, r % 7);
    }
    for (const TValue& a : cases) {
        for (const TValue& b : cases) {
            store.Set(100, 0, a);
            store.Set(100, 1, b);
            store.Set(101, 1, a);
            store.Set(100, 1, a);
            ASSERT_TRUE(SameValue(store.Get(100, 0), a)) << Describe(a);
            ASSERT_TRUE(SameValue(store.Get(100, 1), a)) << Describe(a) << " over " << Describe(b);
            ASSERT_TRUE(SameValue(store.Get(101, 1), a)) << Describe(a);
            ASSERT_EQ(store.Integer(99, 0), 99 % 7);
            ASSERT_EQ(store.Integer(102, 0), 102 % 7);
            ASSERT_TRUE(store.IsNull(102, 1));
        }
    }
}

// What packing gains, with room to spare: the old layout took 9 bytes a
// cell and 16 a row beside them.
TEST(RowStorePacking, SmallIntegersRepeatedTextsAndCountingKeysTakeLittleRoom)
{
    constexpr std::size_t kRows = 300000;
    TRowStore store(4);
    std::mt19937 random(5);
    for (std::size_t r = 0; r < kRows; ++r) {
        store.AppendRow(std::int64_t(r) + 1);           // keys counting up: nothing
        store.SetInteger(r, 0, std::int64_t(r) + 1);    // an autonumber: nothing
        store.SetInteger(r, 1, random() % 200);         // one byte
        store.SetText(r, 2, r % 3 ? "Sweden" : "Korea"); // two texts: a code of one byte at most
        store.SetText(r, 3, "same");                     // one repeated text: nothing
    }
    store.NumberIds(0, 1);                               // ids counting up: nothing
    store.Seal();
    EXPECT_LT(store.MemoryUsed(), kRows * 3);
    EXPECT_EQ(store.Integer(kRows - 1, 0), std::int64_t(kRows));
    EXPECT_EQ(store.Bytes(kRows - 1, 2), (kRows - 1) % 3 ? "Sweden" : "Korea");
    EXPECT_EQ(store.Key(kRows - 1), std::int64_t(kRows));
    EXPECT_EQ(store.FindId(std::int64_t(kRows)), kRows - 1);
}

TEST(RowStorePacking, ShortTextsTakeAByteBesideTheirBytes)
{
    constexpr std::size_t kRows = 200000;
    TRowStore store(1);
    std::mt19937 random(9);
    std::size_t textBytes = 0;
    for (std::size_t r = 0; r < kRows; ++r) {
        std::string text(3 + random() % 10, 'x');
        for (char& c : text)
            c = char('a' + random() % 26);
        textBytes += text.size();
        store.SetText(store.AppendRow(), 0, text);
    }
    store.Seal();
    EXPECT_LT(store.MemoryUsed(), textBytes + kRows * 3 / 2);
}
