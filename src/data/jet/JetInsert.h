#pragma once
// New records in a Jet table, written all or nothing.

#include "JetUpdate.h"

// Adds a row holding `values` (one per column of update.table; update.place
// is not used) to the table, after the file's field rules: columns posted
// as NULL take their default values, and the record must keep Required,
// Allow Zero Length and the validation rules (JetRecordRules.h). An
// AutoNumber column gets the next value of
// the table definition's counter, which moves on (a value posted there is
// not used); the row goes onto the last data page of the table with room
// for it, or onto a newly allocated page that joins the table's page maps;
// the definition's row count grows by one and every index gets the row's
// entry (JetIndexUpdate.h, which refuses duplicates and missing required
// values); a foreign key of an enforced relationship must name an existing
// row (JetReferences.h). The pages are committed together after the checks of
// JetPageCommit.h; the new row must read back as the values. Returns the
// row as stored and sets `place` to where it went and `renamed` as
// UpdateJetRow does. Throws EDatabaseError with a text saying what cannot
// be written, the file then unchanged.
std::vector<TValue> InsertJetRow(const TJetUpdate& update, TJetLibmdb& libmdb, const std::vector<TValue>& values,
                                 TJetRowPlace& place, std::optional<TFileIdentity>& renamed);
