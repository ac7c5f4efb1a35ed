#pragma once
// TStorageEngine: the boundary between the data layer and a database file.
// An engine reads one table's schema and rows and applies one insert, update
// or delete at a time; it knows nothing of datasets, fields or controls.
//
// Contract for every engine:
// - Open() recognises the file by its content; it never creates a file.
// - Every write is atomic and durable before it returns, or throws
//   EDatabaseError and leaves the file as it was.
// - A read-only engine refuses every write with an EDatabaseError whose text
//   says the file is open read-only.

#include "Exception.h"
#include "FieldType.h"
#include "RowStore.h"
#include "TextCounting.h"
#include "Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TColumnInfo {
    std::string name;          // as the file spells it
    TFieldType type = ftUnknown;
    int size = 0;              // size limit of a text type, in `counting`'s unit; 0: none
    TTextCounting counting;    // what `size` counts (each engine states its unit)
    bool readOnly = false;     // computed or otherwise not writable
    std::string readOnlyReason; // why, as a sentence for the user; may be empty
    bool autoIncrement = false;
    bool required = false;     // NOT NULL
    bool hasDefault = false;   // the file supplies a value on insert when none is given
};

struct TTableSchema {
    std::string name;          // as the file spells it
    std::vector<TColumnInfo> columns;
};

class TStorageEngine
{
public:
    virtual ~TStorageEngine() = default;

    // True when this engine never writes; writes then throw EDatabaseError.
    virtual bool IsReadOnly() const = 0;
    // Why the open table cannot be changed when the reason is the table
    // itself (a view, a table whose rows cannot be told apart), as a
    // sentence for the user; empty otherwise.
    virtual std::string WhyReadOnly() const { return {}; }

    // Finds the table, comparing names without regard to letter case.
    // Throws EDatabaseError naming the file and the table when it is missing.
    virtual TTableSchema OpenTable(const std::string& tableName) = 0;

    // REQUIRES: OpenTable() succeeded. Replaces `rows` by every row of the
    // table in the file's order, one store column per schema column, each
    // row's Key() set to what Update and Delete need to find it again.
    // Reads through BeginRead and ReadSlice; when reading fails, `rows` is
    // left empty and the EDatabaseError goes to the caller. Ends any read in
    // slices still going. `progress`, when given, hears the number of rows
    // read so far every few ten thousand rows (a window shows it).
    using TReadProgress = std::function<void(std::size_t rowsRead)>;
    virtual void ReadAll(TRowStore& rows, const TReadProgress& progress = {});

    // Reading in slices, so that a caller can show the first rows of a large
    // table at once and read the rest later, a slice at a time.
    // BeginRead (REQUIRES: OpenTable() succeeded) resets `rows` to the
    // schema's columns and starts a read of every row in the file's order,
    // ending any read still going. ReadSlice appends rows at the end of
    // `rows` (the caller may insert and erase rows of its own meanwhile; the
    // engine only appends) until at least `maxRows` were appended (an engine
    // that reads whole pages may append a few more) or the table ends, and
    // returns true once every row was read; the read is then over. It throws
    // EDatabaseError when reading fails; the rows appended before stay and
    // the read is over. EndRead ends a read early (nothing happens when none
    // is going). Between slices, this engine's own writes go through; each
    // engine says what other programs' changes a read sees.
    virtual void BeginRead(TRowStore& rows) = 0;
    virtual bool ReadSlice(TRowStore& rows, std::size_t maxRows) = 0;
    virtual void EndRead() = 0;
    // True between BeginRead and the end of the read.
    virtual bool Reading() const = 0;

    // Inserts a row. `values` holds one value per schema column; null values
    // of auto-increment columns are assigned by the file. Returns the row as
    // stored, with its key in `key`.
    virtual std::vector<TValue> Insert(const std::vector<TValue>& values, std::int64_t& key) = 0;

    // Changes the row `key` from `original` (the values read) to `current`.
    // Only if the stored row still holds `original` (optimistic locking);
    // otherwise throws EUpdateConflict (its text is kRowConflictMessage) and
    // writes nothing. Returns the row as stored.
    virtual std::vector<TValue> Update(std::int64_t key, const std::vector<TValue>& original,
                                       const std::vector<TValue>& current) = 0;

    // Deletes the row `key` if it still holds `original`; otherwise throws
    // EUpdateConflict.
    virtual void Delete(std::int64_t key, const std::vector<TValue>& original) = 0;

    // Reads the row `key` as the file holds it now into `values`; returns
    // false when the row is gone. Engines that cannot find a single row
    // throw EDatabaseError (the default); callers then read every row again.
    virtual bool ReadRow(std::int64_t key, std::vector<TValue>& values);
};

inline bool TStorageEngine::ReadRow(std::int64_t, std::vector<TValue>&)
{
    throw EDatabaseError("This storage cannot read a single row.");
}

inline void TStorageEngine::ReadAll(TRowStore& rows, const TReadProgress& progress)
{
    BeginRead(rows);
    try {
        while (!ReadSlice(rows, std::size_t(1) << 16)) {
            if (progress)
                progress(rows.RowCount());
        }
    } catch (...) {
        EndRead();
        rows.Reset(rows.ColumnCount());
        throw;
    }
}

inline constexpr const char* kReadOnlyMessage = "Cannot update. Database or object is read-only.";
