#pragma once
// TRowStore: every record of one open table, held compactly.
//
// Layout: column by column. Each column keeps per row a one-byte kind tag and
// an eight-byte slot holding the integer, the double, or, for text and bytes,
// a reference into the column's arena. The arena is a list of 1 MiB blocks;
// a value is stored there as a 32-bit length followed by its bytes, and a
// value larger than a block gets a block of its own. A cell thus costs nine
// bytes plus its text, which keeps a million-row table within about the size
// of the file it came from. Overwritten text leaves dead bytes in the arena;
// they are counted and reclaimed when a column's arena is more than half dead.
//
// Each row also carries a 64-bit key that the storage engine uses to find the
// row again (the SQLite rowid); engines without one leave it 0.
//
// The per-row arrays are chunked (ChunkedArray.h): appending rows never
// copies the rows already held, so reading a large table goes on in even
// steps.

#include "ChunkedArray.h"
#include "Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class TRowStore
{
public:
    explicit TRowStore(std::size_t columnCount = 0);
    ~TRowStore();
    TRowStore(TRowStore&&) noexcept;
    TRowStore& operator=(TRowStore&&) noexcept;

    // Drops every row and sets the number of columns.
    void Reset(std::size_t columnCount);

    std::size_t RowCount() const { return keys_.Size(); }
    std::size_t ColumnCount() const { return columns_.size(); }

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

    std::int64_t Key(std::size_t row) const { return keys_[row]; }
    void SetKey(std::size_t row, std::int64_t key) { keys_[row] = key; }

    // Bytes held, for benchmarks.
    std::size_t MemoryUsed() const;

private:
    struct Column;
    void SetBytes(std::size_t row, std::size_t column, TValueKind kind, std::string_view value);

    std::vector<std::unique_ptr<Column>> columns_;
    TChunkedArray<std::int64_t> keys_;
};
