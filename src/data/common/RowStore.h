#pragma once
// TRowStore: every record of one open table, held compactly.
//
// Rows are kept in groups of up to 64Ki rows (a group that inserts grow to
// twice that is split in two), and each group keeps every column on its
// own, packed (PackedIntegers.h, PackedTexts.h):
//   - the kind of each cell (null, integer, float, text, blob): nothing a
//     row when the group's cells of the column are all of one kind, else a
//     byte;
//   - integers, and the bits of doubles (exact, -0.0 and NaN payloads
//     included), in one to eight bytes, the same width for the group;
//     nothing at all for a repeated value or one that counts up by one;
//   - texts and blobs as their bytes, with short lengths in a byte, or as
//     codes into the group's dictionary while the group holds at most 256
//     distinct strings.
// A value that needs more room than its group gives (a large number into a
// column of small ones, a text into a column of numbers) re-packs that
// column of that group only.
//
// Each row also carries a 64-bit key that the storage engine uses to find
// the row again (the SQLite rowid, a position in the file) and an id its
// owner may use to follow the row across inserts and erases (the dataset's
// bookmarks); both are packed the same way, so that keys and ids that count
// up cost nothing.
//
// Appending fills the last group and then starts a new one, so that reading
// a large table never copies the rows already held and goes on in even
// steps.

#include "Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class TRowStore
{
public:
    static constexpr std::size_t kGroupShift = 16;
    static constexpr std::size_t kGroupRows = std::size_t(1) << kGroupShift;

    // `groupShift`: rows per group as a power of two (tests use small groups
    // to reach the edges of groups with few rows).
    explicit TRowStore(std::size_t columnCount = 0, unsigned groupShift = kGroupShift);
    ~TRowStore();
    TRowStore(TRowStore&&) noexcept;
    TRowStore& operator=(TRowStore&&) noexcept;

    // Drops every row and sets the number of columns.
    void Reset(std::size_t columnCount);

    std::size_t RowCount() const { return rows_; }
    std::size_t ColumnCount() const { return columnCount_; }

    // Adds a row of nulls at the end and returns its index.
    std::size_t AppendRow(std::int64_t key = 0);
    // Adds a row of nulls before `row` (RowCount() appends).
    void InsertRow(std::size_t row, std::int64_t key = 0);
    void EraseRow(std::size_t row);

    // Cell access. REQUIRES: row < RowCount(), column < ColumnCount().
    TValueKind Kind(std::size_t row, std::size_t column) const;
    bool IsNull(std::size_t row, std::size_t column) const { return Kind(row, column) == TValueKind::Null; }
    // REQUIRES: the cell holds an Integer.
    std::int64_t Integer(std::size_t row, std::size_t column) const;
    // REQUIRES: the cell holds a Float.
    double Float(std::size_t row, std::size_t column) const;
    // REQUIRES: the cell holds Text or a Blob. Valid until the column changes.
    std::string_view Bytes(std::size_t row, std::size_t column) const;
    TValue Get(std::size_t row, std::size_t column) const;

    void Set(std::size_t row, std::size_t column, const TValue& value);
    void SetNull(std::size_t row, std::size_t column);
    void SetInteger(std::size_t row, std::size_t column, std::int64_t value);
    void SetFloat(std::size_t row, std::size_t column, double value);
    void SetText(std::size_t row, std::size_t column, std::string_view value);
    void SetBlob(std::size_t row, std::size_t column, std::string_view value);

    std::vector<TValue> GetRow(std::size_t row) const;
    // REQUIRES: values.size() == ColumnCount().
    void SetRow(std::size_t row, const std::vector<TValue>& values);

    std::int64_t Key(std::size_t row) const;
    void SetKey(std::size_t row, std::int64_t key);
    // The first row with `key`, or RowCount().
    std::size_t FindKey(std::int64_t key) const;

    // The owner's id of a row; a new row's id is unspecified until set.
    std::int64_t Id(std::size_t row) const;
    void SetId(std::size_t row, std::int64_t id);
    // The first row with `id`, or RowCount().
    std::size_t FindId(std::int64_t id) const;
    // Gives the rows from `from` on the ids first, first + 1, ...
    void NumberIds(std::size_t from, std::int64_t first);

    // The rows appended so far are complete (a load ended): gives back the
    // room kept for more.
    void Seal();

    // Bytes held, for benchmarks.
    std::size_t MemoryUsed() const;

private:
    struct Cells;
    struct Group;
    struct TPlace {
        std::size_t group;
        std::size_t row;   // inside the group
    };
    TPlace Locate(std::size_t row) const;
    Cells& CellsAt(std::size_t row, std::size_t column, std::size_t& local);
    const Cells& CellsAt(std::size_t row, std::size_t column, std::size_t& local) const;
    void SetBytes(std::size_t row, std::size_t column, TValueKind kind, std::string_view value);
    void Split(std::size_t group);

    std::vector<std::unique_ptr<Group>> groups_;
    std::vector<std::size_t> starts_;   // the first row of each group
    std::size_t rows_ = 0;
    std::size_t columnCount_ = 0;
    unsigned groupShift_ = kGroupShift;
    std::size_t groupRows_ = kGroupRows;
    // Every group but the last holds exactly groupRows_ rows (no insert or
    // erase before the last group yet): a row's group is its index shifted.
    bool regular_ = true;
};
