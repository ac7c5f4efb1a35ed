#pragma once
// The file's own field rules applied to a record before it is written:
// default values for the columns a new record leaves empty, then Required,
// Allow Zero Length, each column's Validation Rule and the table's. The
// rules are read from the file as it is now (ReadJetTableProperties), under
// the write lock, so that a write keeps the rules another program set
// meanwhile.
//
// A column left empty on a new record is one posted as NULL (as the SQLite
// engine leaves such a column out of its INSERT so that its default
// applies); an AutoNumber column takes the file's value instead.

#include "JetLibmdb.h"
#include "JetTableDef.h"
#include "Value.h"

#include <vector>

// The values a new record is written with: `posted` (one per column of
// `table`, which carries the names) with defaults put into its empty
// columns. Throws EDatabaseError, ending "The record was not added.", when
// a default cannot be evaluated here (naming the column and the
// expression), when a Required column stays NULL ("The field 'X' cannot
// contain a Null value.", every such column named), a column that does not
// allow zero length holds "", a rule is broken (the file's Validation Text,
// else a text naming the column and the rule), a rule cannot be checked
// here (naming it), or the properties cannot be read.
std::vector<TValue> JetNewRecordValues(const TJetFile& file, TJetLibmdb& libmdb, const TJetTableDef& table,
                                       const std::vector<TValue>& posted);

// The same checks for an edit from `original` to `current`: the column
// rules for the columns that change, the table's rule for the whole
// record. Throws EDatabaseError ending "The change was not written."
void CheckJetChangedRecord(const TJetFile& file, TJetLibmdb& libmdb, const TJetTableDef& table,
                           const std::vector<TValue>& original, const std::vector<TValue>& current);
