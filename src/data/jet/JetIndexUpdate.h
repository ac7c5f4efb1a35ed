#pragma once
// Keeping every index of a table in step with a changed, new or deleted
// row.

#include "JetPageSet.h"
#include "JetTableDef.h"
#include "Value.h"

#include <vector>

// Moves the entries of the row at `row` in every index of `table` from the
// key of `before` to the key of `after` (values by index into
// table.columns): `before` null for a new row, `after` null for a deleted
// one. An index whose key does not change is left alone. Honours the index
// flags: no entry for a row whose key columns are all NULL in an index that
// ignores NULLs; NULL refused where the index requires a value (primary
// keys do); a key already held by another row refused in a unique index.
// Throws EDatabaseError naming the column and the value for a refusal, or
// when an index lacks the row's old entry; the pages then hold a partial
// change that must not be committed.
void UpdateJetIndexEntries(TJetPageSet& pages, const TJetTableDef& table, TJetVersion version, TJetRowPointer row,
                           const std::vector<TValue>* before, const std::vector<TValue>* after);
