#pragma once
// TDataSet: an open table as a list of records with one current record.
//
// State machine (the method that makes each transition):
//
//              Open()                    Edit()
//   dsInactive ------> dsBrowse <-------------------------> dsEdit
//       ^      <------   |  ^    Post() / Cancel()
//       |      Close()   |  |
//       |       Insert() |  | Post() / Cancel()
//       |       Append() v  |
//       +---Close()---- dsInsert
//
// - Moving (First, Prior, Next, Last, MoveBy, GotoBookmark), Insert, Append
//   and Refresh first leave edit or insert state the way the bound controls
//   expect (CheckBrowseMode): the pending record is posted when something was
//   written into it, and cancelled otherwise. Delete drops a pending edit of
//   the record it deletes; Close drops any pending changes.
// - Cancelling an insert makes the record current again that was current
//   before the insert began. Cancelling an edit whose post another program
//   made fail (EUpdateConflict) reads the record again, so that it shows
//   what the file now holds.
// - Post writes through the storage engine first; if that throws, the state
//   and the pending values stay as they were.
// - In insert state the new record takes a place in the record order (before
//   the current record for Insert, at the end for Append) and RecordCount()
//   counts it, until it is posted or dropped.
//
// Notifications reach every data link of every data source bound to the
// dataset, in this order for each action:
//   Open:   ActiveChanged
//   Close:  CheckBrowseMode, ActiveChanged (the fields are destroyed first)
//   moves:  CheckBrowseMode, DataSetScrolled(distance)   (none if nothing moved)
//   Edit:   EditingChanged
//   SetValue on a field: RecordChanged(field)
//   Post:   UpdateData, EditingChanged, DataSetChanged
//   Cancel: EditingChanged, DataSetChanged
//   Insert/Append: CheckBrowseMode, EditingChanged, DataSetChanged
//   Delete: CheckBrowseMode, [EditingChanged,] DataSetChanged
//   Refresh: CheckBrowseMode, LoadWait..., DataSetChanged
//   LoadSlice: RecordsLoaded;  LoadAll: LoadWait..., RecordsLoaded
// While controls are disabled nothing is sent; the last EnableControls sends
// EditingChanged (if the state changed) and DataSetChanged, when anything
// happened meanwhile.

#include "Field.h"
#include "RowStore.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TDataSource;

enum TDataSetState { dsInactive = 0, dsBrowse = 1, dsEdit = 2, dsInsert = 3 };

// The phases of a step that reads many records while the caller waits
// (LoadAll, Refresh), as the links hear them: Began, then Progress every
// few ten thousand records, then Ended (also when reading failed).
enum class TLoadWait { Began, Progress, Ended };

// A bookmark names a record, not a position: it stays valid while other
// records are inserted or deleted.
struct TBookmark {
    std::int64_t id = -1;
    bool IsValid() const { return id >= 0; }
    bool operator==(const TBookmark&) const = default;
};

class TDataSet
{
public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // --- opening and closing ---
    bool Active() const { return state_ != dsInactive; }
    // Throws what the subclass's InternalOpen throws; the dataset stays closed.
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return state_; }

    // --- fields ---
    int FieldCount() const { return int(fields_.size()); }
    TField* Field(int index) const { return fields_[index].get(); }
    // Case-insensitive; nullptr when missing.
    TField* FindField(const QString& name) const;
    // Case-insensitive; throws EDatabaseError "Field '%s' not found" when missing.
    TField* FieldByName(const QString& name) const;

    // --- records and moving ---
    // Records in the dataset, the one being inserted included. Reads every
    // record not read yet first (LoadAll), so it may throw EDatabaseError.
    int RecordCount() const;
    bool IsEmpty() const { return LoadedRecordCount() == 0; }
    // 0-based position of the current record; -1 when there is none.
    int RecordIndex() const { return current_; }
    // At the first record (or no record at all).
    bool Bof() const { return current_ <= 0; }
    // At the last record (or no record at all); never while records remain
    // to be read.
    bool Eof() const { return !loading_ && current_ >= LoadedRecordCount() - 1; }

    // --- reading in slices ---
    // A table may open with only its first records read (TADOTable's
    // SetFirstReadRows); the rest comes through LoadSlice, a slice at a time,
    // or LoadAll. What needs records not read yet reads them all first and
    // so gives the result it gives after a full read: RecordCount, Last,
    // MoveBy (Next) past the last record read, GotoBookmark of a record not
    // read (none has a bookmark yet), Append, and Refresh (which reads
    // everything again). Edit, Insert, Post and Delete of the records read go
    // on while loading.
    bool Loading() const { return loading_; }
    // True after a load that a read error stopped: the records read before
    // it stay usable; Refresh reads every record again and clears it.
    bool LoadIncomplete() const { return loadIncomplete_; }
    // Records read so far, the one being inserted included; the same as
    // RecordCount once nothing is loading. Reads nothing.
    int LoadedRecordCount() const;
    // Reads about `maxRows` more records and tells the links
    // (RecordsLoaded). Returns true when every record is read (at once when
    // nothing is loading). A read error ends the load, marks it incomplete,
    // tells the links and is thrown.
    bool LoadSlice(std::size_t maxRows);
    // Reads every record not read yet, as one step; the links hear it once.
    // Like Refresh, it tells the links LoadWait around the reading (a window
    // shows that it is busy meanwhile).
    void LoadAll();
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves by up to `distance` records and returns how far it moved.
    int MoveBy(int distance);
    // The bookmark of the current record (invalid when there is none).
    TBookmark GetBookmark() const;
    bool BookmarkValid(const TBookmark& bookmark) const;
    // Throws EDatabaseError "Record not found" for an unknown bookmark.
    void GotoBookmark(const TBookmark& bookmark);

    // --- changing ---
    // False for read-only storage; the navigator and the grid ask this.
    // Edit, Insert, Append and Delete throw EDatabaseError with
    // CannotModifyMessage() when it is false.
    virtual bool CanModify() const;
    virtual std::string CannotModifyMessage() const;
    void Edit();
    void Insert();
    void Append();
    // Asks the bound controls to write their pending values (UpdateData),
    // then stores the record. Throws on refusal, leaving the state as it was.
    void Post();
    void Cancel();
    // Deletes the current record from the file (cancels an insert instead).
    void Delete();
    // Reads every record again; the current record stays on the same record
    // when it still exists. When reading fails the records stay as they were.
    void Refresh();
    // Reads the current record again (in browse state); a record that is gone
    // from the file is dropped. Storage that cannot read a single record
    // reads every record again, as Refresh does.
    // Notifications: CheckBrowseMode, DataSetChanged.
    void RefreshRecord();
    // Leaves edit or insert state: posts when Modified(), cancels otherwise.
    void CheckBrowseMode();
    // Asks the bound controls to write their pending values into the fields.
    void UpdateRecord();
    // True when a value was written into the pending record.
    bool Modified() const { return pending_.has_value() && pending_->modified; }
    // Grows by one with each change of the stored records: every open, every
    // successful Post (also one that changed no value), Delete, Refresh and
    // RefreshRecord. Controls compare it to learn whether values may have
    // changed; moves, Edit, Insert and Cancel leave it alone.
    std::uint64_t ChangeCount() const { return changeCount_; }

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // --- used by fields and data sources ---
    // The stored records while the dataset browses, when record i is row i
    // of the store and column f holds field f; null in any other state.
    // For controls that read many values at once; valid until the next
    // change of the dataset.
    const TRowStore* BrowseRecords() const { return state_ == dsBrowse ? &records_ : nullptr; }
    // The stored records in any state: row i of the store holds a record as
    // the file holds it (what was read or last posted), column f holds field
    // f. A record being edited keeps its stored values here, not the pending
    // ones; a record being inserted has no row until it is posted. For
    // controls whose figures must be those of the stored records (the
    // footer). Valid until the next change of the dataset.
    const TRowStore& StoredRecords() const { return records_; }
    TValue CurrentValue(int fieldNo) const;
    TValue ValueAt(int recordIndex, int fieldNo) const;
    // REQUIRES: state is edit or insert (EDatabaseError otherwise).
    void SetCurrentValue(TField& field, const TValue& value);
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);

protected:
    // What a subclass supplies. The schema comes as fields made with AddField,
    // the records in Records(), one store column per field.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    // Stores a new record; returns it as stored and sets `key`.
    virtual std::vector<TValue> InternalInsert(const std::vector<TValue>& values, std::int64_t& key) = 0;
    // Stores a change; returns the record as stored.
    virtual std::vector<TValue> InternalUpdate(std::int64_t key, const std::vector<TValue>& original,
                                               const std::vector<TValue>& current) = 0;
    virtual void InternalDelete(std::int64_t key, const std::vector<TValue>& original) = 0;
    // Reads every record again into `rows` (a fresh store; the dataset
    // takes it only when this returns normally). Calls `progress` with the
    // records read so far every few ten thousand records.
    virtual void InternalRefresh(TRowStore& rows, const std::function<void(std::size_t)>& progress) = 0;
    // Reads the record `key` again; returns false when it is gone. Throws
    // EDatabaseError when the storage cannot read single records.
    virtual bool InternalReadRecord(std::int64_t key, std::vector<TValue>& values) = 0;
    // A load that InternalOpen began (it calls SetLoading): appends about
    // `maxRows` more records to `rows`; returns true when every record is
    // read. Throws when reading fails (the records appended stay).
    virtual bool InternalLoadSlice(TRowStore& rows, std::size_t maxRows);
    // Ends a load early (close, refresh).
    virtual void InternalEndLoad() {}
    // InternalOpen read the first records only; the rest comes later.
    void SetLoading() { loading_ = true; }

    TField& AddField(const QString& name, TFieldType type, int size);
    TRowStore& Records() { return records_; }
    // Gives every record from row `from` on a fresh identity for bookmarks
    // (all of them after a full read).
    void NumberRecords(std::size_t from = 0);

private:
    friend class TDataSource;

    enum class Event { ActiveChanged, CheckBrowseMode, Scrolled, RecordChanged, EditingChanged,
                       DataSetChanged, UpdateData, RecordsLoaded };
    // Tells the links of a waiting read; sent also while controls are
    // disabled (it changes no record).
    void NotifyLoadWait(TLoadWait phase, std::size_t recordsRead);
    // One slice without telling the links; numbers the new records.
    bool ReadSlice(std::size_t maxRows);
    void EndLoad();
    void Notify(Event event, int distance = 0, TField* field = nullptr);
    void CheckActive() const;
    void CheckCanModify() const;
    void BeginPending(TDataSetState state, int insertAt);
    void EndPending();
    void MoveTo(int index);
    int IndexOfStoreRow(int storeIndex) const;
    int StoreIndex(int recordIndex) const;
    int FindRecordId(std::int64_t id) const;

    // A record being changed: where it stands, the values read, the values now.
    struct PendingRecord {
        int storeIndex = -1;          // edit: the record's row in the store
        std::vector<TValue> original; // edit: the values read
        std::vector<TValue> values;   // the values now
        bool modified = false;
    };

    TDataSetState state_ = dsInactive;
    std::vector<std::unique_ptr<TField>> fields_;
    TRowStore records_;                     // each row's id (TRowStore::Id) is its bookmark
    std::int64_t nextRecordId_ = 0;
    int current_ = -1;                      // RecordIndex()
    int insertAt_ = -1;                     // insert state: index of the new record
    std::optional<PendingRecord> pending_;
    TBookmark returnTo_;                    // insert state: current before the insert
    bool postConflicted_ = false;           // edit state: the last post met a conflict
    std::uint64_t changeCount_ = 0;         // ChangeCount()
    int disableCount_ = 0;
    bool changedWhileDisabled_ = false;
    TDataSetState stateWhenDisabled_ = dsInactive;
    std::vector<TDataSource*> sources_;
    bool loading_ = false;                  // Loading()
    bool loadIncomplete_ = false;           // LoadIncomplete()
};
