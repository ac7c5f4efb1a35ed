// TDataSet: records, the current record and the edit state machine. The
// records live in a TRowStore in the table's order; a record being inserted
// lives only in the pending buffer until it is posted, but it already takes
// its place in the record order (RecordIndex, RecordCount, ValueAt), so that
// controls can show it as an extra row.

#include "DataSet.h"

#include "RequiredFields.h"

#include "DataSource.h"
#include "Exception.h"

#include <algorithm>
#include <utility>

namespace {

// LoadAll reads in slices of this many records, telling the links between
// them how far it got.
constexpr std::size_t kWaitSliceRows = std::size_t(1) << 16;

} // namespace

TDataSet::TDataSet() = default;

// Iterates a copy of sources_, so the loop stays valid even if a SetDataSet call changes sources_.
TDataSet::~TDataSet()
{
    for (TDataSource* source : std::vector<TDataSource*>(sources_))
        source->SetDataSet(nullptr);
}

// ---------------------------------------------------------------- opening

void TDataSet::SetActive(bool active)
{
    // Opening an open dataset or closing a closed one does nothing and sends no notification.
    if (active == Active())
        return;
    if (active) {
        // state_ is still dsInactive here, so when InternalOpen throws, the partial load is ended
        // and the fields and records it added are dropped; the dataset stays closed.
        try {
            InternalOpen();
        } catch (...) {
            EndLoad();
            fields_.clear();
            records_.Reset(0);
            throw;
        }
        // Ids are numbered before the first notification so bookmarks work at once; a store still
        // loading is sealed only when ReadSlice reads its last slice.
        NumberRecords();
        if (!loading_)
            records_.Seal();
        ++changeCount_;   // other records than before
        state_ = dsBrowse;
        // The first record becomes current, or none (-1) for an empty table.
        current_ = records_.RowCount() > 0 ? 0 : -1;
        Notify(Event::ActiveChanged);
        return;
    }
    // Closing sends the CheckBrowseMode notification only; it does not call CheckBrowseMode(), so
    // a pending edit or insert is dropped, not posted. The fields are destroyed before
    // ActiveChanged, so links see none.
    Notify(Event::CheckBrowseMode);
    pending_.reset();
    postConflicted_ = false;
    state_ = dsInactive;
    current_ = -1;
    insertAt_ = -1;
    EndLoad();
    loadIncomplete_ = false;
    InternalClose();
    fields_.clear();
    records_.Reset(0);
    Notify(Event::ActiveChanged);
}

TField& TDataSet::AddField(const QString& name, TFieldType type, int size)
{
    // A field's number is its position in fields_, which is also its column in the record store.
    fields_.push_back(std::make_unique<TField>(*this, int(fields_.size()), name, type, size));
    return *fields_.back();
}

void TDataSet::NumberRecords(std::size_t from)
{
    if (from >= records_.RowCount())
        return;
    // Ids come from a counter that only grows, so numbers are never reused within the dataset's
    // life: rows 0 to 2 with nextRecordId_ at 10 get ids 10, 11 and 12, and the counter becomes
    // 13.
    records_.NumberIds(from, nextRecordId_);
    nextRecordId_ += std::int64_t(records_.RowCount() - from);
}

// ---------------------------------------------------------------- fields

TField* TDataSet::FindField(const QString& name) const
{
    for (const auto& field : fields_) {
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    }
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    if (TField* field = FindField(name))
        return field;
    throw EDatabaseError(FormatMessage("Field '%s' not found", {name.toStdString()}));
}

// ---------------------------------------------------------------- records

int TDataSet::RecordCount() const
{
    // Reading the rest changes no record as the caller sees them: the count
    // is what it would have been after a full read.
    if (loading_)
        const_cast<TDataSet*>(this)->LoadAll();
    return LoadedRecordCount();
}

int TDataSet::LoadedRecordCount() const
{
    // A pending insert has no store row yet but counts as one record.
    return int(records_.RowCount()) + (state_ == dsInsert ? 1 : 0);
}

// ---------------------------------------------------------------- loading

bool TDataSet::InternalLoadSlice(TRowStore&, std::size_t) { return true; }

bool TDataSet::ReadSlice(std::size_t maxRows)
{
    if (!loading_)
        return true;
    const std::size_t before = records_.RowCount();
    bool done = false;
    try {
        // On a read error the load ends and is marked incomplete; the rows appended before the
        // error still get ids and the store is sealed before the error is thrown again.
        done = InternalLoadSlice(records_, maxRows);
    } catch (...) {
        loading_ = false;
        loadIncomplete_ = true;
        NumberRecords(before);
        records_.Seal();
        throw;
    }
    // Only the rows this slice appended, from `before` on, are numbered.
    NumberRecords(before);
    if (done) {
        loading_ = false;
        records_.Seal();
    }
    return done;
}

void TDataSet::EndLoad()
{
    if (!loading_)
        return;
    // loading_ is cleared before InternalEndLoad, so a second call does nothing.
    loading_ = false;
    InternalEndLoad();
}

bool TDataSet::LoadSlice(std::size_t maxRows)
{
    if (!loading_)
        return true;
    bool done;
    try {
        done = ReadSlice(maxRows);
    } catch (...) {
        // RecordsLoaded goes to the links whether the slice succeeded or threw.
        Notify(Event::RecordsLoaded);
        throw;
    }
    Notify(Event::RecordsLoaded);
    return done;
}

void TDataSet::LoadAll()
{
    if (!loading_)
        return;
    NotifyLoadWait(TLoadWait::Began, records_.RowCount());
    try {
        // Progress follows each slice that left records unread; Ended and RecordsLoaded are sent
        // on failure as well as on success.
        while (!ReadSlice(kWaitSliceRows))
            NotifyLoadWait(TLoadWait::Progress, records_.RowCount());
    } catch (...) {
        NotifyLoadWait(TLoadWait::Ended, records_.RowCount());
        Notify(Event::RecordsLoaded);
        throw;
    }
    NotifyLoadWait(TLoadWait::Ended, records_.RowCount());
    Notify(Event::RecordsLoaded);
}

int TDataSet::StoreIndex(int recordIndex) const
{
    // Record index to store row while a record is inserted: with insertAt_ 2, records 0 and 1 are
    // rows 0 and 1, record 2 is the pending one (-1) and record 3 is row 2.
    if (state_ != dsInsert || recordIndex < insertAt_)
        return recordIndex;
    return recordIndex == insertAt_ ? -1 : recordIndex - 1;
}

int TDataSet::IndexOfStoreRow(int storeIndex) const
{
    // The inverse of StoreIndex: store rows at or after the insert position move down by one.
    if (state_ == dsInsert && storeIndex >= insertAt_)
        return storeIndex + 1;
    return storeIndex;
}

TValue TDataSet::CurrentValue(int fieldNo) const
{
    // In edit and insert state the current record reads from the pending values, not the store.
    if (pending_)
        return pending_->values[fieldNo];
    if (current_ < 0)
        return {};
    return records_.Get(StoreIndex(current_), fieldNo);
}

TValue TDataSet::ValueAt(int recordIndex, int fieldNo) const
{
    // A position outside the records yields a null value rather than throwing.
    if (pending_ && recordIndex == current_)
        return pending_->values[fieldNo];
    const int row = StoreIndex(recordIndex);
    if (row < 0 || row >= int(records_.RowCount()))
        return {};
    return records_.Get(row, fieldNo);
}

// ---------------------------------------------------------------- moving

void TDataSet::First() { MoveBy(-LoadedRecordCount()); }

// Last passes RecordCount(), which reads every record first; MoveBy clamps that distance to the
// last record. First passes a negative count, which needs no reading.
void TDataSet::Last() { MoveBy(RecordCount()); }

int TDataSet::MoveBy(int distance)
{
    CheckActive();
    // CheckBrowseMode may post or cancel a pending record, which can change current_ before it is
    // read.
    CheckBrowseMode();
    if (current_ < 0 || distance == 0)
        return 0;
    // The sum is taken in long long so a distance near INT_MAX cannot overflow; current 5 and
    // distance -10 clamp to target 0 and return -5.
    const long long wanted = (long long)current_ + distance;
    if (loading_ && wanted >= LoadedRecordCount())
        LoadAll();
    const int target = int(std::clamp<long long>(wanted, 0, LoadedRecordCount() - 1));
    const int moved = target - current_;
    MoveTo(target);
    return moved;
}

void TDataSet::MoveTo(int index)
{
    const int distance = index - current_;
    if (distance == 0)
        return;
    current_ = index;
    Notify(Event::Scrolled, distance);
}

TBookmark TDataSet::GetBookmark() const
{
    // A pending insert has no store row, so it has no bookmark.
    const int row = current_ < 0 ? -1 : StoreIndex(current_);
    if (row < 0)
        return {};
    return {records_.Id(std::size_t(row))};
}

int TDataSet::FindRecordId(std::int64_t id) const
{
    // Ids grow with the store order after a full read, but inserts break
    // that; a scan of the packed ids is fast enough for a bookmark (a group
    // whose ids count up answers at once).
    const std::size_t row = records_.FindId(id);
    // FindId answers RowCount() when no row has the id.
    return row == records_.RowCount() ? -1 : int(row);
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const
{
    return Active() && bookmark.IsValid() && FindRecordId(bookmark.id) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    CheckActive();
    CheckBrowseMode();
    // Only records read so far are searched first; when the id is missing and records remain
    // unread, all are read and the search runs again.
    int row = bookmark.IsValid() ? FindRecordId(bookmark.id) : -1;
    if (row < 0 && loading_) {
        LoadAll();
        row = bookmark.IsValid() ? FindRecordId(bookmark.id) : -1;
    }
    if (row < 0)
        throw EDatabaseError("Record not found");
    MoveTo(IndexOfStoreRow(row));
}

// ---------------------------------------------------------------- changing

bool TDataSet::CanModify() const { return Active(); }

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

std::string TDataSet::CannotModifyMessage() const
{
    return "Cannot modify a read-only dataset";
}

void TDataSet::CheckCanModify() const
{
    if (!CanModify())
        throw EDatabaseError(CannotModifyMessage());
}

void TDataSet::Edit()
{
    CheckActive();
    // Already editing or inserting: nothing changes and nothing is sent.
    if (state_ == dsEdit || state_ == dsInsert)
        return;
    CheckCanModify();
    // An empty table has no record to edit, so Edit begins an insert.
    if (records_.RowCount() == 0) {
        Insert();
        return;
    }
    PendingRecord pending;
    pending.storeIndex = StoreIndex(current_);
    // The stored row is copied twice: `original` for the conflict check in InternalUpdate,
    // `values` to be written to.
    pending.original = records_.GetRow(pending.storeIndex);
    pending.values = pending.original;
    pending_ = std::move(pending);
    state_ = dsEdit;
    Notify(Event::EditingChanged);
}

void TDataSet::Insert()
{
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    // The new record takes the current record's place, or place 0 when there is none.
    BeginPending(dsInsert, current_ < 0 ? 0 : current_);
}

void TDataSet::Append()
{
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    // Every record is read first, so the appended record follows the real last record, not the
    // last one read.
    LoadAll();
    BeginPending(dsInsert, int(records_.RowCount()));
}

void TDataSet::BeginPending(TDataSetState state, int insertAt)
{
    // returnTo_ keeps the current record for Cancel. The pending values start null, one per field,
    // and the new record becomes current at its insert position.
    returnTo_ = GetBookmark();
    PendingRecord pending;
    pending.values.resize(fields_.size());
    pending_ = std::move(pending);
    insertAt_ = insertAt;
    state_ = state;
    current_ = insertAt;
    Notify(Event::EditingChanged);
    Notify(Event::DataSetChanged);
}

// current_ is left alone, so after a posted insert the current record is the new row at the same
// position.
void TDataSet::EndPending()
{
    postConflicted_ = false;
    pending_.reset();
    insertAt_ = -1;
    state_ = dsBrowse;
    Notify(Event::EditingChanged);
    Notify(Event::DataSetChanged);
}

void TDataSet::SetCurrentValue(TField& field, const TValue& value)
{
    if (!pending_)
        throw EDatabaseError("Dataset not in edit or insert mode");
    if (field.ReadOnly()) {
        std::string message = FormatMessage("Field '%s' cannot be modified", {field.DisplayName().toStdString()});
        // The field's ReadOnlyReason, when given, is added after the message.
        if (!field.ReadOnlyReason().empty())
            message += ". " + field.ReadOnlyReason();
        throw EDatabaseError(message);
    }
    pending_->values[field.FieldNo()] = value;
    pending_->modified = true;
    Notify(Event::RecordChanged, 0, &field);
}

void TDataSet::UpdateRecord()
{
    if (state_ != dsEdit && state_ != dsInsert)
        throw EDatabaseError("Dataset not in edit or insert mode");
    // UpdateData passes Notify even while controls are disabled, so pending control values always
    // reach the fields.
    Notify(Event::UpdateData);
}

void TDataSet::Post()
{
    CheckActive();
    UpdateRecord();
    // UpdateRecord has thrown unless the state is edit or insert, so pending_ holds a record here.
    PendingRecord& pending = *pending_;
    if (state_ == dsInsert) {
        // Required fields are checked only for inserts, before the storage engine is called; an
        // edit goes to InternalUpdate without this check.
        if (const std::vector<TField*> empty = EmptyRequiredFields(*this); !empty.empty())
            throw EDatabaseError(EmptyRequiredText(empty));
        std::int64_t key = 0;
        // The new row is placed where the pending record was shown and gets a fresh id from the
        // counter.
        const std::vector<TValue> stored = InternalInsert(pending.values, key);
        records_.InsertRow(insertAt_, key);
        records_.SetRow(insertAt_, stored);
        records_.SetId(std::size_t(insertAt_), nextRecordId_++);
    } else if (!(pending.values == pending.original)) {
        const std::int64_t key = records_.Key(pending.storeIndex);
        try {
            const std::vector<TValue> stored = InternalUpdate(key, pending.original, pending.values);
            records_.SetRow(pending.storeIndex, stored);
        } catch (const EUpdateConflict&) {
            // The flag tells Cancel to read the record again. On any throw EndPending is skipped,
            // so the state and pending values stay.
            postConflicted_ = true;
            throw;
        }
    }
    ++changeCount_;
    EndPending();
}

void TDataSet::Cancel()
{
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    const bool wasInsert = state_ == dsInsert;
    // The flag and returnTo_ are taken before the pending state is cleared.
    const bool reread = std::exchange(postConflicted_, false);
    const TBookmark returnTo = returnTo_;
    pending_.reset();
    insertAt_ = -1;
    state_ = dsBrowse;
    if (wasInsert) {
        const int row = returnTo.IsValid() ? FindRecordId(returnTo.id) : -1;
        // Back to the record current before the insert; if it is gone, the position is clamped: an
        // insert into an empty table leaves 0 clamped to -1.
        current_ = row >= 0 ? row : std::min(current_, LoadedRecordCount() - 1);
    }
    Notify(Event::EditingChanged);
    Notify(Event::DataSetChanged);
    // RefreshRecord comes after the notifications; its own CheckBrowseMode finds browse state and
    // does nothing.
    if (reread)
        RefreshRecord();
}

void TDataSet::CheckBrowseMode()
{
    if (!Active())
        return;
    // The links hear CheckBrowseMode before UpdateRecord so they can finish their editing first.
    Notify(Event::CheckBrowseMode);
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    UpdateRecord();
    if (Modified())
        Post();
    else
        Cancel();
}

void TDataSet::Delete()
{
    CheckActive();
    // In insert state the pending record is dropped, and nothing is deleted from the file.
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    CheckCanModify();
    if (records_.RowCount() == 0)
        throw EDatabaseError("Cannot perform this operation on an empty dataset");
    // Only the notification is sent: a pending edit of this record is dropped below, not posted.
    Notify(Event::CheckBrowseMode);
    const int row = StoreIndex(current_);
    InternalDelete(records_.Key(row), records_.GetRow(row));
    records_.EraseRow(row);
    // Deleting the last of three records (index 2) makes index 1 current; deleting the only record
    // leaves none (-1).
    current_ = std::min(current_, int(records_.RowCount()) - 1);
    ++changeCount_;
    if (state_ == dsEdit) {
        pending_.reset();
        postConflicted_ = false;
        state_ = dsBrowse;
        Notify(Event::EditingChanged);
    }
    Notify(Event::DataSetChanged);
}

void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    const bool hadRecord = current_ >= 0;
    // The key, not the position, finds the record again in the fresh store.
    const std::int64_t key = hadRecord ? records_.Key(current_) : 0;
    const int oldIndex = current_;
    const bool wasLoading = loading_;
    EndLoad();
    TRowStore fresh;
    NotifyLoadWait(TLoadWait::Began, 0);
    try {
        // The records are read into a separate store, so on failure the old records and current_
        // stay as they were.
        InternalRefresh(fresh, [this](std::size_t read) { NotifyLoadWait(TLoadWait::Progress, read); });
    } catch (...) {
        NotifyLoadWait(TLoadWait::Ended, fresh.RowCount());
        // The records read so far stay; the rest is not coming, and the
        // links learn that the load is over.
        loadIncomplete_ = loadIncomplete_ || wasLoading;
        if (wasLoading)
            Notify(Event::RecordsLoaded);
        throw;
    }
    NotifyLoadWait(TLoadWait::Ended, fresh.RowCount());
    // The old records go as the new ones take their place: never more than
    // the two copies at once.
    records_ = std::move(fresh);
    records_.Seal();
    loadIncomplete_ = false;
    // All records get new ids, so bookmarks taken before the refresh are no longer valid.
    NumberRecords();
    ++changeCount_;
    int index = -1;
    if (hadRecord) {
        const std::size_t row = records_.FindKey(key);
        if (row < records_.RowCount())
            index = int(row);
        if (index < 0)
            index = std::min(oldIndex, int(records_.RowCount()) - 1);
    } else if (records_.RowCount() > 0) {
        index = 0;
    }
    current_ = index;
    Notify(Event::DataSetChanged);
}

void TDataSet::RefreshRecord()
{
    CheckActive();
    CheckBrowseMode();
    if (current_ < 0)
        return;
    std::vector<TValue> values;
    bool found;
    try {
        // Only EDatabaseError from InternalReadRecord turns into a full Refresh; other exceptions
        // pass through.
        found = InternalReadRecord(records_.Key(current_), values);
    } catch (const EDatabaseError&) {
        Refresh();
        return;
    }
    if (found) {
        records_.SetRow(current_, values);
    } else {
        // A record gone from the file leaves the store, and current_ is clamped as in Delete.
        records_.EraseRow(current_);
        current_ = std::min(current_, int(records_.RowCount()) - 1);
    }
    ++changeCount_;
    Notify(Event::DataSetChanged);
}

// ---------------------------------------------------------------- controls

void TDataSet::DisableControls()
{
    // Calls nest; only the first records the state, for comparison when controls are enabled
    // again.
    if (disableCount_++ == 0) {
        changedWhileDisabled_ = false;
        stateWhenDisabled_ = state_;
    }
}

void TDataSet::EnableControls()
{
    // A call with nothing disabled is ignored; only the call that brings the count to zero may
    // notify, and only when a change was held back.
    if (disableCount_ == 0 || --disableCount_ > 0)
        return;
    if (!changedWhileDisabled_)
        return;
    changedWhileDisabled_ = false;
    if (state_ != stateWhenDisabled_)
        Notify(Event::EditingChanged);
    Notify(Event::DataSetChanged);
}

void TDataSet::AddDataSource(TDataSource* source)
{
    // A source added twice is kept once.
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source)
{
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void TDataSet::NotifyLoadWait(TLoadWait phase, std::size_t recordsRead)
{
    // Load waits bypass disableCount_, so a busy indicator shows even while controls are disabled.
    for (TDataSource* source : std::vector<TDataSource*>(sources_))
        source->ForEachLink([&](TDataLink* link) { link->LoadWait(phase, recordsRead); });
}

void TDataSet::Notify(Event event, int distance, TField* field)
{
    // While disabled, only UpdateData and CheckBrowseMode reach the links, since posting needs the
    // controls' pending values; any other event just marks that a change happened.
    if (disableCount_ > 0 && event != Event::UpdateData && event != Event::CheckBrowseMode) {
        changedWhileDisabled_ = true;
        return;
    }
    // The loop works on a copy, so it stays valid even if a link's handler adds or removes a data
    // source.
    for (TDataSource* source : std::vector<TDataSource*>(sources_)) {
        source->ForEachLink([&](TDataLink* link) {
            switch (event) {
            case Event::ActiveChanged: link->ActiveChanged(); break;
            case Event::CheckBrowseMode: link->CheckBrowseMode(); break;
            case Event::Scrolled: link->DataSetScrolled(distance); break;
            case Event::RecordChanged: link->RecordChanged(field); break;
            case Event::EditingChanged: link->EditingChanged(); break;
            case Event::DataSetChanged: link->DataSetChanged(); break;
            case Event::UpdateData: link->UpdateData(); break;
            case Event::RecordsLoaded: link->RecordsLoaded(); break;
            }
        });
    }
}
