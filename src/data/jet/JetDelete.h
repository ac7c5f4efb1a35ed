#pragma once
// Deleting a record of a Jet table, all or nothing.

#include "JetUpdate.h"

// Deletes the row at `update.place` when it still holds `original` (else
// EUpdateConflict): its slot is emptied and marked deleted (and the slot of
// its moved body, when it was moved), the pieces of its memo and OLE values kept on
// long-value pages are deleted the same way, its entry leaves every index
// (JetIndexUpdate.h) and the definition's row count drops by one. Rows
// that refer to it through an enforced relationship (JetReferences.h) are
// deleted with it where the relationship cascades deletes, else the delete
// is refused naming the relationship. The pages
// are committed together after the checks of JetPageCommit.h. Sets
// `renamed` as UpdateJetRow does. Throws EDatabaseError, the file then
// unchanged.
void DeleteJetRow(const TJetUpdate& update, TJetLibmdb& libmdb, const std::vector<TValue>& original,
                  std::optional<TFileIdentity>& renamed);

// The delete of the live row at `place` of `def` (the definition as read
// under the write lock), whose values as read are `values`, planned into
// `pages` without committing: its long values' rows freed, its slot (and
// its moved body's) marked deleted, its index entries removed, the
// definition's row count lowered. The row is read from `pages`. Throws
// EJetDamaged when the row is not there, EDatabaseError when an index lacks
// its entry; `pages` must then not be committed.
void PlanJetRowDelete(TJetPageSet& pages, TJetVersion version, const TJetTableDef& def, const TJetRowPlace& place,
                      const std::vector<TValue>& values);
