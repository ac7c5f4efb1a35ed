#pragma once
// TJetTableReader: walks the live rows of one table and decodes their values.

#include "JetLibmdb.h"
#include "JetRow.h"
#include "Value.h"

#include <functional>

// Where a live row is stored: its home slot (where indexes point) and the
// slot that holds its bytes (the same unless the row was moved).
struct TJetRowPlace {
    std::uint32_t page = 0;
    std::uint8_t slot = 0;
    std::uint32_t bodyPage = 0;
    std::uint8_t bodySlot = 0;
};

class TJetTableReader
{
public:
    // REQUIRES: `table` came from ReadJetTableDef() on `file`; all three
    // outlive the reader.
    TJetTableReader(const TJetFile& file, TJetLibmdb& libmdb, const TJetTableDef& table);

    // Calls `visit` with the fields of every live row: data pages in
    // ascending order, slots in order on each page, a row that was moved to
    // another page when it grew at its original slot. Deleted slots are
    // skipped. The fields are valid during the call only. Throws EJetDamaged
    // (see CrackJetRow, JetRowSlot).
    void ForEachRow(const std::function<void(const std::vector<TJetField>&)>& visit);
    // The same for the rows of data page number `index` of the table's
    // page list (REQUIRES: index < PageCount()), so that a caller can read
    // a table a few pages at a time; a page that is not a data page of the
    // table has no rows.
    void ForEachRowOfPage(std::size_t index, const std::function<void(const std::vector<TJetField>&)>& visit);
    std::size_t PageCount() const;

    // During a ForEachRow visit: the place of the row being visited.
    const TJetRowPlace& Place() const { return place_; }

    // The value of field `column` (index into table.columns) as the data
    // layer holds it: integers (yes/no as 0/1), doubles, UTF-8 text
    // (dates "YYYY-MM-DD HH:MM:SS", GUIDs, currency and decimals as exact
    // text, memos whole), bytes for OLE and binary. NULL
    // when the null mask says so; a value of the wrong stored size or an
    // impossible date is NULL too. Throws EJetDamaged for a broken memo or
    // OLE value.
    TValue Value(std::size_t column, const TJetField& field);

private:
    std::string Text(TJetBytes bytes);

    const TJetFile& file_;
    TJetLibmdb& libmdb_;
    const TJetTableDef& table_;
    TJetPageCache longValues_;
    TJetPageCache movedRows_;
    TJetRowPlace place_;
    std::vector<std::uint8_t> buffer_;
    std::vector<TJetField> fields_;
};
