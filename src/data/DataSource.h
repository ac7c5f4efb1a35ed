#pragma once
// TDataSource links one dataset to any number of controls. Each control owns
// a TDataLink subclass and overrides the notifications it cares about.

#include "DataSet.h"

#include <algorithm>

#include <vector>

class TDataLink;

class TDataSource
{
public:
    TDataSource() = default;
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TDataSet* DataSet() const { return dataSet_; }
    // Rebinds; the links are told ActiveChanged.
    void SetDataSet(TDataSet* dataSet);
    // True: Edit() puts a browsing dataset into edit state (the default).
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
    // False: the links see the dataset as inactive and get no notifications.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // The dataset's state, dsInactive when disabled or unbound.
    TDataSetState State() const;
    // Puts a browsing dataset into edit state when AutoEdit is on; on an
    // empty dataset this inserts a new record instead. Returns true when the
    // dataset is in edit or insert state afterwards.
    bool Edit();

private:
    friend class TDataSet;
    friend class TDataLink;
    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);
    template <typename F> void ForEachLink(F f);

    TDataSet* dataSet_ = nullptr;
    bool autoEdit_ = true;
    bool enabled_ = true;
    std::vector<TDataLink*> links_;
};

// The base of every control's link. A link is bound to at most one source;
// it unbinds itself when destroyed, and the source unbinds its links when it
// is destroyed first.
class TDataLink
{
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return source_; }
    void SetDataSource(TDataSource* source);
    // The bound dataset, or nullptr.
    TDataSet* DataSet() const;
    // The dataset is open and the source enabled.
    bool Active() const;
    // The dataset is in edit or insert state.
    bool Editing() const;
    // Asks the source for edit state (AutoEdit); returns Editing().
    bool Edit();

protected:
    friend class TDataSet;
    friend class TDataSource;
    // The dataset was opened or closed, or the link was rebound.
    virtual void ActiveChanged() {}
    // The dataset is about to move, post, cancel, refresh or close: a control
    // that holds a pending value writes it now (or drops it).
    virtual void CheckBrowseMode() {}
    // The current record moved by `distance` records.
    virtual void DataSetScrolled(int distance) { (void)distance; }
    // A value of the current record changed.
    virtual void RecordChanged(TField* field) { (void)field; }
    // The dataset entered or left edit or insert state.
    virtual void EditingChanged() {}
    // Records were added, removed, posted, cancelled or re-read.
    virtual void DataSetChanged() {}
    // Post is about to store the record: write pending control values into
    // their fields now.
    virtual void UpdateData() {}
    // Records read after the open were added at the end (a slice of a load,
    // or the rest of it); TDataSet::Loading() says whether more will come.
    virtual void RecordsLoaded() {}
    // A step that reads many records (TDataSet::LoadAll, Refresh) began,
    // read `recordsRead` records so far, or ended; the caller waits
    // meanwhile.
    virtual void LoadWait(TLoadWait phase, std::size_t recordsRead)
    {
        (void)phase;
        (void)recordsRead;
    }

private:
    TDataSource* source_ = nullptr;
};

// Calls `f` for each bound link while the source is enabled. A link may unbind
// itself while it is told something.
template <typename F> void TDataSource::ForEachLink(F f)
{
    if (!enabled_)
        return;
    for (TDataLink* link : std::vector<TDataLink*>(links_)) {
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
            f(link);
    }
}
