#pragma once
// The record keys of the data-bound grid: Insert and Delete with no editor
// open, and Enter on a new record that nothing was entered into. Plain
// functions over the grid's data link, so tests call them directly; the
// grid calls them once its switches (AllowInsertRow, AllowDeleteRow) and
// its OnCanInsertRow and OnCanDeleteRow events have allowed the key.

#include "DataSource.h"
#include "Navigation.h"

// The Insert key: the table enters insert state with a new, empty record at
// the current position (pInsertBefore: before the current record, which
// moves down one row; pInsertAfter: after it), or as the first record of an
// empty table. The record is stored only once a value is entered (a cell
// edited and left); left untouched it is dropped.
// Returns false, changing nothing, when the table is closed or cannot be
// modified. Errors of the data layer (a pending edit of the current record
// that cannot be posted first) propagate, and the table keeps its state.
bool InsertRecordByKey(TDataLink& link, TInsertPosition position);

// The Delete key: deletes the current record from the file at once, with
// no question. A new record being inserted is dropped instead (it is not
// in the file). Returns false, changing nothing, when the table is closed,
// cannot be modified or has no record (the blank row of an empty table).
// Errors propagate with the record still in the table and in the file (a
// constraint, a locked file); when another program changed or deleted the
// record since it was read, the record is read again first, so the row
// shows what the file now holds (a record deleted meanwhile disappears),
// and then the error propagates.
bool DeleteRecordByKey(TDataLink& link);

// Enter with no editor open: while the table is inserting a record that no
// value has reached yet, the insert is cancelled and the new record
// disappears; returns true then. Otherwise false, changing nothing.
bool CancelUntouchedInsert(TDataLink& link);
