#pragma once
// Keeping a Jet file's enforced relationships (JetRelationships.h) whole
// while a write is planned into a TJetPageSet, before it is committed.
//
// Rows are read through the page set, so every check sees the write as
// planned so far: the row just put in, and the rows a cascade has already
// deleted or changed. Two keys are equal when their index keys are
// (JetIndexKey.h): text compares as the file's sort order compares it, so
// "abc" and "ABC" are the same key. A value whose index key cannot be built
// is refused with a text naming the relationship, never compared by guess.
// A relationship whose foreign columns hold a NULL refers to nothing, as
// Access allows.
//
// Whether a row with a key exists is asked of an index over exactly the
// relationship's columns (the referenced table's key, the referring
// table's foreign-key index), through the page set, at the cost of one
// walk down its tree; a table without such an index, or with a tree deeper
// than the index code walks, is read whole. The rows a cascade deletes or
// changes are found by reading the referring table whole, one pass per
// relationship and cascaded row.

#include "JetRelationships.h"
#include "JetUpdate.h"

#include <map>
#include <optional>

class TJetPageSet;

class TJetReferences
{
public:
    // Reads the relationships of pages.File() whose integrity is enforced.
    // `write` gives the path, version and code page; `notDone` ends the
    // refusal texts ("The record was not added"). Throws EJetDamaged.
    TJetReferences(TJetPageSet& pages, TJetLibmdb& libmdb, const TJetUpdate& write, std::string notDone);

    // After a new row of `def` (`before` null) or a change of one (`before`
    // its values as read) is planned: for every relationship in which `def`
    // refers to another table and whose foreign columns the write sets or
    // changes, all of them non-NULL, the referenced table must hold a row
    // with that key. Throws EDatabaseError naming the relationship, the
    // referenced table and the value.
    void CheckReferences(const TJetTableDef& def, const std::vector<TValue>* before, const std::vector<TValue>& after);

    // After the delete of a row of `def` whose values were `values` is
    // planned: the rows that refer to it are deleted too where the
    // relationship cascades deletes (and what cascades from them), else
    // the delete is refused with a text naming the relationship and the
    // referring table.
    void RowDeleted(const TJetTableDef& def, const std::vector<TValue>& values);

    // After a change of a row of `def` from `before` to `after` is planned:
    // where a key that other rows refer to changes, those rows' foreign
    // columns change with it where the relationship cascades updates (and
    // what cascades from them), else the change is refused with a text
    // naming the relationship and the referring table.
    void KeyChanged(const TJetTableDef& def, const std::vector<TValue>& before, const std::vector<TValue>& after);

    // The rows deleted and changed by cascades so far.
    std::size_t CascadedDeletes() const { return cascadedDeletes_; }
    std::size_t CascadedUpdates() const { return cascadedUpdates_; }

private:
    struct TLink; // one relationship resolved to its tables and columns
    struct TRow {
        TJetRowPlace place;
        std::vector<TValue> values;
    };

    const TJetTableDef& Table(std::uint32_t page);
    std::uint32_t TablePage(const std::string& name);
    TLink Resolve(const TJetRelationship& relationship);
    // The index key of `values` over `columns` of `table`; nothing when a
    // column holds NULL.
    std::optional<std::vector<std::uint8_t>> Key(const TLink& link, const TJetTableDef& table,
                                                 const std::vector<std::size_t>& columns,
                                                 const std::vector<TValue>& values);
    // The live rows of `table` whose `columns` have the key `key`, with
    // every value decoded when `whole`, else only those columns.
    std::vector<TRow> RowsWithKey(const TLink& link, const TJetTableDef& table, const std::vector<std::size_t>& columns,
                                  const std::vector<std::uint8_t>& key, bool whole, bool firstOnly);
    // Whether a live row of `table` has the key `key` over `columns`
    // (`values`: by index into table.columns, those columns set): through
    // an index over exactly those columns where the table has one whose
    // tree the index code walks, else by reading the table.
    bool AnyWithKey(const TLink& link, const TJetTableDef& table, const std::vector<std::size_t>& columns,
                    const std::vector<TValue>& values, const std::vector<std::uint8_t>& key);
    // The values a row of `referring` that refers to the row `referenced`
    // holds in its foreign columns (the other columns NULL).
    std::vector<TValue> Referring(const TLink& link, const TJetTableDef& referring,
                                  const std::vector<TValue>& referenced) const;
    std::string KeyText(const TJetTableDef& table, const std::vector<std::size_t>& columns,
                        const std::vector<TValue>& values) const;
    [[noreturn]] void Refuse(const std::string& text) const;

    TJetPageSet& pages_;
    TJetLibmdb& libmdb_;
    TJetUpdate write_;
    std::string notDone_;
    std::vector<TJetRelationship> relationships_;
    std::optional<std::map<std::string, std::uint32_t>> tablePages_; // read once, when first needed
    std::map<std::uint32_t, TJetTableDef> tables_;
    std::size_t cascadedDeletes_ = 0, cascadedUpdates_ = 0;
};
