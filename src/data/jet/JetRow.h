#pragma once
// Splitting one stored row into its columns.

#include "JetTableDef.h"

#include <vector>

struct TJetField {
    bool present = false; // the null-mask bit is set: not NULL (for yes/no: the value)
    TJetBytes data;       // the stored bytes; empty for yes/no and for NULL
};

// Splits `row` (one row's bytes) into one field per column of `table`, in
// the order of table.columns. A column the row predates (added later) is
// NULL. Throws EJetDamaged when the row's column count, null mask or offset
// table do not fit in the row. The fields point into `row`.
void CrackJetRow(TJetBytes row, const TJetLayout& layout, const TJetTableDef& table,
                 std::vector<TJetField>& fields);

// Reads the variable-length offset table of `row`, whose null mask starts
// at `maskStart`: offsets[i] .. offsets[i + 1] is slot i, the last entry the
// end of the data. Returns where the trailer (offset table, counts, null
// mask) begins. Throws EJetDamaged when the table does not fit in the row.
// REQUIRES: the table has variable-length columns.
std::size_t ReadJetRowOffsets(TJetBytes row, const TJetLayout& layout, std::size_t maskStart,
                              std::vector<std::size_t>& offsets);
