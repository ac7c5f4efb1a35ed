/*
 * Keeps a table's rows in groups, each holding one packed array of keys, one of ids and three
 * packed arrays per column. Locate turns a global row index into a group and a row inside it. It
 * shifts while every group before the last is full (regular_), or else binary-searches starts_,
 * which every insert and erase keeps in step. Appending fills the last group and seals it once a
 * new one begins. Inserts may grow a group until Split halves it, and an erase that empties a
 * group removes it. Every cell setter goes through Cells::Clear, which keeps a column's three
 * arrays in line with each cell's kind.
 */
#include "RowStore.h"

#include "PackedIntegers.h"
#include "PackedTexts.h"

#include <algorithm>
#include <bit>

// One column of one group.
struct TRowStore::Cells {
    TPackedIntegers kinds;     // TValueKind of each cell
    TPackedIntegers numbers;   // the integer or the double's bits; a free value elsewhere
    TPackedTexts bytes;        // the text or blob; "" elsewhere

    // Kinds are stored as plain integers; every writer in this file stores a TValueKind, so the
    // cast back yields one of its five values.
    TValueKind Kind(std::size_t i) const { return TValueKind(kinds.Get(i)); }

    // Drops what the cell held beside `next`, its new kind.
    void Clear(std::size_t i, TValueKind next)
    {
        // The number slot is reset only when the cell leaves the number kinds, and the bytes only
        // when it leaves the byte kinds. So Integer to Float, or Text to Blob, keeps the old
        // payload for the caller to overwrite. The kind itself is written only when it changes.
        const TValueKind kind = Kind(i);
        const bool number = kind == TValueKind::Integer || kind == TValueKind::Float;
        const bool nextNumber = next == TValueKind::Integer || next == TValueKind::Float;
        if (number && !nextNumber)
            numbers.Set(i, numbers.Neutral(i));
        if ((kind == TValueKind::Text || kind == TValueKind::Blob) && (next != TValueKind::Text && next != TValueKind::Blob))
            bytes.Set(i, {});
        if (kind != next)
            kinds.Set(i, std::int64_t(next));
    }

    void PushNull()
    {
        kinds.PushBack(std::int64_t(TValueKind::Null));
        // A new null's number slot takes the Neutral value for its position; numbers.Size() is the
        // index the cell is about to take.
        numbers.PushBack(numbers.Neutral(numbers.Size()));
        bytes.PushBack({});
    }

    void InsertNull(std::size_t i)
    {
        kinds.Insert(i, std::int64_t(TValueKind::Null));
        numbers.Insert(i, numbers.Neutral(i));
        bytes.Insert(i, {});
    }

    void Erase(std::size_t i)
    {
        kinds.Erase(i);
        numbers.Erase(i);
        bytes.Erase(i);
    }

    void Truncate(std::size_t size)
    {
        kinds.Truncate(size);
        numbers.Truncate(size);
        bytes.Truncate(size);
    }

    void Seal()
    {
        kinds.Seal();
        numbers.Seal();
        bytes.Seal();
    }

    std::size_t BytesHeld() const { return kinds.BytesHeld() + numbers.BytesHeld() + bytes.BytesHeld(); }
};

struct TRowStore::Group {
    // The group's row count, the common length of keys, ids and every column's arrays.
    std::size_t rows = 0;
    TPackedIntegers keys;
    TPackedIntegers ids;
    std::vector<Cells> columns;

    // One empty Cells per column; rows are added later by AppendRow, InsertRow or Split.
    explicit Group(std::size_t columnCount) : columns(columnCount) {}

    void Seal()
    {
        keys.Seal();
        ids.Seal();
        for (Cells& c : columns)
            c.Seal();
    }
};

TRowStore::TRowStore(std::size_t columnCount, unsigned groupShift)
    : groupShift_(groupShift), groupRows_(std::size_t(1) << groupShift)
{
    Reset(columnCount);
}
TRowStore::~TRowStore() = default;
TRowStore::TRowStore(TRowStore&&) noexcept = default;
TRowStore& TRowStore::operator=(TRowStore&&) noexcept = default;

void TRowStore::Reset(std::size_t columnCount)
{
    // The group size chosen at construction is kept; with no groups left, index shifting is exact
    // again, so regular_ goes back to true.
    groups_.clear();
    starts_.clear();
    rows_ = 0;
    columnCount_ = columnCount;
    regular_ = true;
}

TRowStore::TPlace TRowStore::Locate(std::size_t row) const
{
    if (regular_)
        return {row >> groupShift_, row & (groupRows_ - 1)};
    // upper_bound finds the first group starting after `row`; the one before it holds the row.
    // With starts {0, 5, 12}, row 7 lands on index 2, so group 1, local row 7 - 5 = 2.
    const std::size_t group = std::size_t(std::upper_bound(starts_.begin(), starts_.end(), row) - starts_.begin()) - 1;
    return {group, row - starts_[group]};
}

TRowStore::Cells& TRowStore::CellsAt(std::size_t row, std::size_t column, std::size_t& local)
{
    const TPlace place = Locate(row);
    // The in-group index goes back through `local`, because each packed array is indexed inside
    // its own group.
    local = place.row;
    return groups_[place.group]->columns[column];
}

const TRowStore::Cells& TRowStore::CellsAt(std::size_t row, std::size_t column, std::size_t& local) const
{
    const TPlace place = Locate(row);
    local = place.row;
    return groups_[place.group]->columns[column];
}

// ---------------------------------------------------------------- rows

std::size_t TRowStore::AppendRow(std::int64_t key)
{
    // A new group starts when there is none yet or the last one holds groupRows_ rows. A group
    // that Split left with more rows than that also counts as full here.
    if (groups_.empty() || groups_.back()->rows >= groupRows_) {
        // The full group is done growing: it gives back its spare room. The
        // new one takes room for as many rows, and for as many bytes of
        // text as the last one held, at once: filling it copies nothing.
        auto group = std::make_unique<Group>(columnCount_);
        group->keys.Expect(groupRows_);
        group->ids.Expect(groupRows_);
        for (std::size_t col = 0; col < columnCount_; ++col) {
            Cells& c = group->columns[col];
            c.kinds.Expect(groupRows_);
            c.numbers.Expect(groupRows_);
            const std::size_t before = groups_.empty() ? 0 : groups_.back()->columns[col].bytes.PlainBytes();
            // Reserves a little more than the last group used. A column whose last group held
            // 64000 text bytes reserves 64000 + 2000 = 66000.
            c.bytes.Expect(groupRows_, before + before / 32);
        }
        // Only the old last group is sealed here; each earlier group was sealed when a group was
        // added after it, or by Split.
        if (!groups_.empty())
            groups_.back()->Seal();
        groups_.push_back(std::move(group));
        // The start is rows_ before this row is counted, which is the new group's first global
        // row.
        starts_.push_back(rows_);
    }
    Group& g = *groups_.back();
    g.keys.PushBack(key);
    // A new row's id is the Neutral value for its position, which is why the header leaves a new
    // row's id unspecified.
    g.ids.PushBack(g.ids.Neutral(g.rows));
    for (Cells& c : g.columns)
        c.PushNull();
    ++g.rows;
    // Returns the count before the increment, which is the index of the row just added.
    return rows_++;
}

void TRowStore::InsertRow(std::size_t row, std::int64_t key)
{
    // Locate has no group for the index one past the last row when the store is empty or the last
    // group is full, so this case appends instead.
    if (row == rows_) {
        AppendRow(key);
        return;
    }
    const TPlace place = Locate(row);
    Group& g = *groups_[place.group];
    g.keys.Insert(place.row, key);
    g.ids.Insert(place.row, g.ids.Neutral(place.row));
    for (Cells& c : g.columns)
        c.InsertNull(place.row);
    ++g.rows;
    ++rows_;
    // Every later group now starts one row further on.
    for (std::size_t i = place.group + 1; i < starts_.size(); ++i)
        ++starts_[i];
    const bool last = place.group + 1 == groups_.size();
    // Shifting stays exact only when the row went into the last group and did not overfill it.
    // With groupRows_ 4, a last group going from 3 to 4 rows keeps regular_ true. A fifth row, or
    // any insert into an earlier group, turns it false until Reset.
    regular_ = regular_ && last && g.rows <= groupRows_;
    // A group splits only above twice the group size: with groupRows_ 4, reaching 9 rows splits it
    // into 4 and 5.
    if (g.rows > 2 * groupRows_)
        Split(place.group);
}

void TRowStore::EraseRow(std::size_t row)
{
    const TPlace place = Locate(row);
    Group& g = *groups_[place.group];
    g.keys.Erase(place.row);
    g.ids.Erase(place.row);
    for (Cells& c : g.columns)
        c.Erase(place.row);
    --g.rows;
    --rows_;
    for (std::size_t i = place.group + 1; i < starts_.size(); ++i)
        --starts_[i];
    // An erase from the last group leaves every earlier group full. An erase anywhere else moves
    // later rows off the multiples of groupRows_.
    regular_ = regular_ && place.group + 1 == groups_.size();
    // An emptied group is removed together with its start, so every group kept holds at least one
    // row.
    if (g.rows == 0) {
        groups_.erase(groups_.begin() + std::ptrdiff_t(place.group));
        starts_.erase(starts_.begin() + std::ptrdiff_t(place.group));
    }
}

void TRowStore::Split(std::size_t group)
{
    Group& a = *groups_[group];
    // Half rounds down, so 9 rows leave 4 in `a` and move 5 to `b`.
    const std::size_t half = a.rows / 2;
    auto b = std::make_unique<Group>(columnCount_);
    b->rows = a.rows - half;
    // Rows are copied out before `a` is truncated. a.rows keeps the old count until every column
    // has been moved, so the column loops below see it too.
    for (std::size_t i = half; i < a.rows; ++i) {
        b->keys.PushBack(a.keys.Get(i));
        b->ids.PushBack(a.ids.Get(i));
    }
    a.keys.Truncate(half);
    a.ids.Truncate(half);
    for (std::size_t col = 0; col < columnCount_; ++col) {
        Cells& from = a.columns[col];
        Cells& to = b->columns[col];
        for (std::size_t i = half; i < a.rows; ++i) {
            to.kinds.PushBack(from.kinds.Get(i));
            to.numbers.PushBack(from.numbers.Get(i));
            to.bytes.PushBack(from.bytes.Get(i));
        }
        from.Truncate(half);
    }
    // `b` starts `half` rows after `a`: `a` starting at 8 with half 4 gives 12.
    const std::size_t start = starts_[group] + half;
    a.rows = half;
    // Split runs only above 2 * groupRows_ rows, so `b` gets at least groupRows_ + 1 rows. If `b`
    // becomes the last group, the next append still opens a new group.
    a.Seal();
    b->Seal();
    groups_.insert(groups_.begin() + std::ptrdiff_t(group + 1), std::move(b));
    starts_.insert(starts_.begin() + std::ptrdiff_t(group + 1), start);
    // After a split the group sizes no longer follow the shift, so Locate switches to searching
    // starts_.
    regular_ = false;
}

void TRowStore::Seal()
{
    // Only the last group is sealed here, because AppendRow and Split have already sealed every
    // other group they created or changed.
    if (!groups_.empty())
        groups_.back()->Seal();
}

// ---------------------------------------------------------------- cells

TValueKind TRowStore::Kind(std::size_t row, std::size_t column) const
{
    std::size_t i;
    return CellsAt(row, column, i).Kind(i);
}

std::int64_t TRowStore::Integer(std::size_t row, std::size_t column) const
{
    std::size_t i;
    return CellsAt(row, column, i).numbers.Get(i);
}

double TRowStore::Float(std::size_t row, std::size_t column) const
{
    std::size_t i;
    // Doubles are stored as their bit pattern, so -0.0 and NaN payloads come back exactly as
    // SetFloat stored them.
    return std::bit_cast<double>(CellsAt(row, column, i).numbers.Get(i));
}

std::string_view TRowStore::Bytes(std::size_t row, std::size_t column) const
{
    std::size_t i;
    return CellsAt(row, column, i).bytes.Get(i);
}

TValue TRowStore::Get(std::size_t row, std::size_t column) const
{
    std::size_t i;
    const Cells& c = CellsAt(row, column, i);
    switch (c.Kind(i)) {
    case TValueKind::Null: return {};
    case TValueKind::Integer: return TValue::Integer(c.numbers.Get(i));
    case TValueKind::Float: return TValue::Float(std::bit_cast<double>(c.numbers.Get(i)));
    case TValueKind::Text: return TValue::Text(c.bytes.Get(i));
    case TValueKind::Blob: return TValue::Blob(c.bytes.Get(i));
    }
    // Reached only for a stored kind outside the five enum values, which reads as null.
    return {};
}

void TRowStore::Set(std::size_t row, std::size_t column, const TValue& value)
{
    switch (value.Kind()) {
    case TValueKind::Null: SetNull(row, column); break;
    case TValueKind::Integer: SetInteger(row, column, value.AsInteger()); break;
    case TValueKind::Float: SetFloat(row, column, value.AsFloat()); break;
    case TValueKind::Text: SetText(row, column, value.AsBytes()); break;
    case TValueKind::Blob: SetBlob(row, column, value.AsBytes()); break;
    }
}

void TRowStore::SetNull(std::size_t row, std::size_t column)
{
    std::size_t i;
    CellsAt(row, column, i).Clear(i, TValueKind::Null);
}

void TRowStore::SetInteger(std::size_t row, std::size_t column, std::int64_t value)
{
    std::size_t i;
    Cells& c = CellsAt(row, column, i);
    // Clear runs before the number is written: a Text or Blob cell drops its bytes and takes the
    // Integer kind.
    c.Clear(i, TValueKind::Integer);
    c.numbers.Set(i, value);
}

void TRowStore::SetFloat(std::size_t row, std::size_t column, double value)
{
    std::size_t i;
    Cells& c = CellsAt(row, column, i);
    c.Clear(i, TValueKind::Float);
    // Doubles share the numbers array with integers, stored as their 64-bit pattern.
    c.numbers.Set(i, std::bit_cast<std::int64_t>(value));
}

void TRowStore::SetText(std::size_t row, std::size_t column, std::string_view value)
{
    SetBytes(row, column, TValueKind::Text, value);
}

void TRowStore::SetBlob(std::size_t row, std::size_t column, std::string_view value)
{
    SetBytes(row, column, TValueKind::Blob, value);
}

void TRowStore::SetBytes(std::size_t row, std::size_t column, TValueKind kind, std::string_view value)
{
    std::size_t i;
    Cells& c = CellsAt(row, column, i);
    // The bytes first: `value` may be a view of this very cell.
    c.bytes.Set(i, value);
    // Clear keeps the bytes just written, since the new kind is Text or Blob. A cell that held a
    // number gets its number slot reset to Neutral.
    c.Clear(i, kind);
}

std::vector<TValue> TRowStore::GetRow(std::size_t row) const
{
    std::vector<TValue> values;
    values.reserve(columnCount_);
    for (std::size_t col = 0; col < columnCount_; ++col)
        values.push_back(Get(row, col));
    return values;
}

void TRowStore::SetRow(std::size_t row, const std::vector<TValue>& values)
{
    // Each value goes through Set, so every cell of the row takes the kind of its new value, null
    // included.
    for (std::size_t col = 0; col < columnCount_; ++col)
        Set(row, col, values[col]);
}

// ---------------------------------------------------------------- keys and ids

std::int64_t TRowStore::Key(std::size_t row) const
{
    const TPlace place = Locate(row);
    return groups_[place.group]->keys.Get(place.row);
}

void TRowStore::SetKey(std::size_t row, std::int64_t key)
{
    const TPlace place = Locate(row);
    groups_[place.group]->keys.Set(place.row, key);
}

std::size_t TRowStore::FindKey(std::int64_t key) const
{
    // Groups are in row order, so scanning them in turn finds the first matching row. A group's
    // Find gives an index at or past its row count when the key is absent.
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const std::size_t i = groups_[g]->keys.Find(key);
        if (i < groups_[g]->rows)
            return starts_[g] + i;
    }
    // No group holds the key: RowCount() stands for "not found".
    return rows_;
}

std::int64_t TRowStore::Id(std::size_t row) const
{
    const TPlace place = Locate(row);
    return groups_[place.group]->ids.Get(place.row);
}

void TRowStore::SetId(std::size_t row, std::int64_t id)
{
    const TPlace place = Locate(row);
    groups_[place.group]->ids.Set(place.row, id);
}

std::size_t TRowStore::FindId(std::int64_t id) const
{
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const std::size_t i = groups_[g]->ids.Find(id);
        if (i < groups_[g]->rows)
            return starts_[g] + i;
    }
    return rows_;
}

void TRowStore::NumberIds(std::size_t from, std::int64_t first)
{
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        Group& group = *groups_[g];
        const std::size_t start = starts_[g];
        // Groups that end at or before `from` keep their ids.
        if (start + group.rows <= from)
            continue;
        // With from 10, first 100 and 8-row groups starting at 0, 8 and 16, the group at 16 gets
        // 106, 107 and so on, in one call.
        if (start >= from) {
            // The whole group: a run that counts up costs nothing.
            group.ids.AssignSequence(first + std::int64_t(start - from), group.rows);
            continue;
        }
        // A group straddling `from`, like the one at 8 above, is numbered row by row from local
        // row 2, which gets 100.
        for (std::size_t i = from - start; i < group.rows; ++i)
            group.ids.Set(i, first + std::int64_t(start + i - from));
    }
}

std::size_t TRowStore::MemoryUsed() const
{
    // Capacities are counted, not sizes, so room reserved for more rows is included.
    std::size_t total = groups_.capacity() * sizeof(void*) + starts_.capacity() * sizeof(std::size_t);
    for (const auto& g : groups_) {
        total += sizeof(Group) + g->columns.capacity() * sizeof(Cells) + g->keys.BytesHeld() + g->ids.BytesHeld();
        for (const Cells& c : g->columns)
            total += c.BytesHeld();
    }
    return total;
}
