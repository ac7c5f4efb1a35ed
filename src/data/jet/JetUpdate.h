#pragma once
// One update of one row of a Jet file, written all or nothing.

#include "FileIdentity.h"
#include "JetLibmdb.h"
#include "JetTableReader.h"
#include "Value.h"

#include <optional>
#include <string>
#include <vector>

class TJetPageSet;

struct TJetUpdate {
    std::string path;
    TFileIdentity identity;     // of the file as opened (or as our last commit left it)
    TJetVersion version = TJetVersion::Jet4;
    std::uint16_t codePage = 0;
    const TJetTableDef* table = nullptr; // as read when the table was opened, with names
    TJetRowPlace place;         // where the row lives
};

// Changes the row at `update.place` from `original` to `current`: only the
// columns whose values differ are written. Under the file's write lock it
// reads the table definition and the row again; when the row no longer
// holds `original` it throws EUpdateConflict. It puts the new values into
// the row (the row keeps its slot; a row that grows moves the rows below it
// on its page, and is refused when the page has no room) and commits the
// one changed page (JetCommit.h), after checking that the copy's page reads
// back as planned and the row as posted. Returns the row as stored and sets
// `renamed` to the identity of the new file once it has taken the file's
// place (also when only the folder's flush failed). Enforced relationships
// (JetReferences.h) hold: a changed foreign key must name an existing row,
// and a changed key that rows refer to is refused, or changes those rows
// too where the relationship cascades updates. Throws EDatabaseError
// with a text saying what cannot be written, and leaves the file unchanged.
std::vector<TValue> UpdateJetRow(const TJetUpdate& update, TJetLibmdb& libmdb, const std::vector<TValue>& original,
                                 const std::vector<TValue>& current, std::optional<TFileIdentity>& renamed);

// The change of the live row at `update.place` of `def` (the definition as
// read under the write lock) from `before` (its values as read) to `after`,
// planned into `pages` without committing: the columns whose values differ
// are encoded into the row, which keeps its slot; the old long values'
// rows are freed, new ones written; the row's entries move in every index
// whose key changes. The row is read from `pages`, so a write may plan
// changes of several rows, of several tables, into one set. Returns the
// row's values as the indexes see them (long values as given). Throws
// EDatabaseError when the row no longer fits its page or an index refuses
// the key, EJetDamaged when the row is not there; `pages` must then not be
// committed.
std::vector<TValue> PlanJetRowUpdate(TJetPageSet& pages, TJetLibmdb& libmdb, const TJetUpdate& update,
                                     const TJetTableDef& def, const std::vector<TValue>& before,
                                     const std::vector<TValue>& after);
