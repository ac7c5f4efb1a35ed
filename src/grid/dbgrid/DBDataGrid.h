#pragma once
// TDBDataGrid: the grid bound to a table through a data source.
//
// - Columns: its column definitions (Columns()) are set up from the table's
//   fields when the table opens and closes (ColumnSetup.h).
// - Rows: data row FixedRows + i shows record i (RowMap.h); the grid's
//   current row is always the current record's row. Moving in the grid
//   moves the table's current record, and the table's moves move the grid.
//   Cells are read on demand, only for the rows in view.
// - Fixed cells: header texts in row 0 while the table is active, in row 1
//   while it is not; the record indicator in column 0 (CellDisplay.h).
// - Editing (EditPostMode epCell): opening an editor puts the table into
//   edit state (insert state on an empty table); leaving the cell writes the
//   text into the field and posts (WriteBack.h); Esc cancels; check-box
//   cells toggle and post at once; read-only cells open no editor.
// - New records (DBDataGridNewRecord.cpp): a new record whose required
//   fields the user can still fill waits in insert state for them, and is
//   posted when they are filled or when the user leaves it.
// - Record keys (DBDataGridRecordKeys.cpp): Insert and Delete insert and
//   delete records; Enter on an untouched new record cancels it; Tab, and
//   Enter with AdvanceInsert, append past the end.
//
// - Footer (DBDataGridFooter.cpp): calculations cover every record; they
//   pause while the table is in edit or insert state and run again when
//   the row count changes, after an accepted cell edit, after any
//   successful post or re-read of the records, and when a paste ends.
//
// - Records still being read (DBDataGridLoad.cpp): a table that opened with
//   its first records only grows the grid's rows and scroll bar as the rest
//   comes. Moves that would reach past the rows read so far read them
//   first (Down, Page Down, Ctrl+End, Tab and Enter at the end, the scroll
//   bar's thumb dragged to the end). The footer's computed cells stay empty
//   until every record is read and are computed once then. A long read the
//   user waits for shows a busy cursor and its progress in the footer
//   strip after half a second; a read error that cut the load short is
//   said there until a refresh.
//
// It learns of the table's changes through its data link: opening and
// closing, moves, changed values, edit state, changed data, and the post's
// request to write pending values (which writes an open editor's text, so
// the navigator's Post stores it).

#include "ColumnItem.h"
#include "DataGrid.h"
#include "FooterValue.h"
#include "RowMap.h"

#include "DataSource.h"
#include "Types.h"

#include <QElapsedTimer>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDBDataGrid : public TDataGrid
{
public:
    explicit TDBDataGrid(QWidget* parent = nullptr);
    ~TDBDataGrid() override;

    TDataSource* DataSource() const;
    // Binds the grid; an active table sets the columns up at once.
    void SetDataSource(TDataSource* source);
    TDBGridColumnCollection& Columns() { return columns_; }
    const TDBGridColumnCollection& Columns() const { return columns_; }

    // --- stored settings ---
    bool AutoCreateColumns() const { return autoCreateColumns_; }
    void SetAutoCreateColumns(bool value) { autoCreateColumns_ = value; }
    bool AutoRemoveColumns() const { return autoRemoveColumns_; }
    void SetAutoRemoveColumns(bool value) { autoRemoveColumns_ = value; }
    // Boolean fields as check boxes.
    bool ShowBooleanFields() const { return showBooleanFields_; }
    void SetShowBooleanFields(bool value);
    // False: large-object fields show "(MEMO)" or "(GRAPHIC)".
    bool ShowMemoFields() const { return showMemoFields_; }
    void SetShowMemoFields(bool value);
    // The fixed row that carries the headers while the table is active.
    int HeaderRow() const { return headerRow_; }
    void SetHeaderRow(int row);
    bool ShowDBIndicator() const { return showDBIndicator_; }
    void SetShowDBIndicator(bool value);
    // The grid always reads its rows on demand and never relies on record
    // numbers; these keep the stored values.
    bool PageMode() const { return pageMode_; }
    void SetPageMode(bool value) { pageMode_ = value; }
    TDataSetType DataSetType() const { return dataSetType_; }
    void SetDataSetType(TDataSetType type) { dataSetType_ = type; }
    bool DatasetTypeAuto() const { return datasetTypeAuto_; }
    void SetDatasetTypeAuto(bool value) { datasetTypeAuto_ = value; }
    // epCell posts each edited cell when it is left; epRow writes the field
    // and leaves the post to the move off the record.
    TEditPostMode EditPostMode() const { return editPostMode_; }
    void SetEditPostMode(TEditPostMode mode) { editPostMode_ = mode; }
    // Wide-string fields show their display text either way; pictures are
    // never drawn; column widths never come from the fields.
    bool ShowUnicode() const { return showUnicode_; }
    void SetShowUnicode(bool value) { showUnicode_ = value; }
    bool ShowPictureFields() const { return showPictureFields_; }
    void SetShowPictureFields(bool value) { showPictureFields_ = value; }
    bool UseDBFieldWidths() const { return useDBFieldWidths_; }
    void SetUseDBFieldWidths(bool value) { useDBFieldWidths_ = value; }

    // --- events (bound by the window) ---
    // Raised before an editor opens on an editable cell; AEditor arrives
    // holding the grid's choice and leaves holding the final one.
    std::function<void(TObject* Sender, int ACol, int ARow, TEditorType& AEditor)> OnGetEditorType;
    // Raised once the editor is in place, before the starting key is typed.
    std::function<void(TObject* Sender, int ACol, int ARow, TEditLink* AEditLink)> OnGetEditorProp;

    // --- what the grid shows ---
    // The field column `col` shows, or null (no definition, no field name,
    // the table lacks it, or the table is closed).
    TField* FieldOfColumn(int col) const;
    // The record row `row` shows, or -1.
    int RecordOfRow(int row) const;
    // The indicator drawn in column 0 of `row`.
    TIndicatorShape IndicatorAt(int row) const;
    TCellContent CellContent(int col, int row) const override;
    TCellContent ShownCellContent(int col, int row, qsizetype maxChars) const override;

    void SetColWidths(int col, int width) override;

protected:
    TCellStyle DataCellStyle(int col) const override;
    TCellStyle HeaderCellStyle(int col) const override;
    void PaintFixedCellExtras(QPainter& painter, int col, int row, const QRect& rect) override;
    bool IsCheckBoxCell(int col, int row) const override;
    TEditorType EditorKindFor(int col, int row) override;
    QString WhyNotEditable(int col, int row) const override;
    bool BeginCellEdit(int col, int row) override;
    QString EditTextOf(int col, int row) const override;
    void PrepareEditor(TInplaceEditor& editor, TEditorType kind, int col) override;
    TTextLimit EditTextLimit(int col, int row) const override;
    void CellEditorOpened(int col, int row) override;
    void WriteCellEdit(TEditSession& session) override;
    void CancelCellEdit() override;
    void EscapeWithoutEditor() override;
    void ToggleCheckBoxCell(int col, int row) override;
    void MoveCurrentCell(TGridCoord target, bool extend) override;
    void MoveRows(int delta, bool extend) override;
    void UpKey(bool extend) override;
    void TabPastEnd() override;
    void ColumnMoved(int from, int to) override;
    QString CopyTextOf(int col, int row) const override;
    bool BeginPasteLine(int line, int row) override;
    bool CanPasteCell(int col, int row) const override;
    bool PasteCell(int col, int row, const QString& text) override;
    bool CanEditCell(int col, int row) override;
    bool AppendRow() override;
    void InsertRowKey() override;
    void DeleteRowKey() override;
    bool EnterCancelsInsert() override;
    void AddFooterColumn(int col, TColumnCalculation& calc) const override;
    void FooterShownChanged() override;
    void PasteEnded(bool wroteAny) override;
    bool FooterWaitsForRows() const override;
    void ReadRowsThrough(int row) override;

private:
    class TGridDataLink;
    friend class TGridDataLink;

    TDataLink& Link() const;
    TDataSet* ActiveDataSet() const;
    const TDBGridColumnItem* ItemOf(int col) const;
    bool CanModifyCell(int col) const;
    void SetUpColumns();
    // Finds the field of every column once (FieldOfColumn's cache).
    void RebuildFieldIndexes();
    // Takes the row count from the table; true when it changed (the
    // footer row has then moved to the new last row).
    bool RecountRows();
    // Computes every column, also while the table's edit state pauses the
    // footer (a paste stopped in an edit): unless the footer was switched
    // off before that edit. Errors propagate.
    void RecalculateFooterThroughEditPause();
    // After a notification: pauses or resumes the footer with the table's
    // edit state, and computes every column when the rows or the stored
    // records changed. Errors go to the default error handler.
    void SyncFooterSuspension();
    void FooterAfterTableChange(bool rowsChanged);
    // After a cell edit of column `col` ended.
    void FooterAfterCellEdit(int col, bool posted, bool textChanged, bool tableChanged);
    // Reads the cells of the column `item` for the footer, with the grid's
    // settings.
    TFooterCellReader FooterReader(const TDBGridColumnItem& item, const TField* field) const;
    void SyncCurrentRow();
    void MoveToRecordRow(int row, bool extend);

    // A new record that waits for its required values
    // (DBDataGridNewRecord.cpp). True when `field` has a cell of this grid
    // that the user can type into or toggle.
    bool GridCanFill(const TField& field) const;
    // True while the record being inserted has empty required fields and
    // every one of them can be filled in this grid: it is not posted yet.
    bool NewRecordWaits() const;
    // Leaving an edited cell of `field` on a new record: writes the text
    // into the field (a refused text is dropped) and returns true when the
    // record waits for more values, so nothing is posted. Returns false,
    // for the usual write-back, when the record is not being inserted, is
    // untouched, or no longer waits.
    bool HoldNewRecordEdit(TField& field, TEditSession& session);

    // Data link notifications.
    void LinkActiveChanged();
    void LinkScrolled();
    void LinkRecordChanged();
    void LinkEditingChanged();
    void LinkDataSetChanged();
    void LinkUpdateData();
    void LinkRecordsLoaded();
    void LinkLoadWait(TLoadWait phase, std::size_t recordsRead);
    // Reads slices of a table still loading until record `record` is read
    // or the table ends; false when the record does not exist.
    bool ReadRecordsThrough(int record);
    // Feeds the records read since the last call into the footer's running
    // calculations (DBDataGridLoad.cpp): for a few milliseconds, or, with
    // `all`, up to the last record read.
    void FeedLoadFooter(bool all);
    // Shows in the footer strip that a read error cut the load short, or
    // clears that once every record is read again.
    void SyncIncompleteNotice();
    // At the end of a load: the running calculation of column `col`, when
    // it covers every record (throws the acMIN error it met); false when
    // the column must be computed as usual.
    bool TakeLoadFooterColumn(int col, TColumnCalculation& calc) const;

    std::unique_ptr<TGridDataLink> link_;
    TDBGridColumnCollection columns_;
    // Per column: the field name looked up and the index of its field in
    // fieldsOf_ (-1: the table lacks it). An index, not a TField*: fields die
    // when the table closes. Rebuilt on open and close and when columns are
    // set up or moved; a definition renamed since then is looked up by name.
    struct TColumnField {
        QString name;
        int index = -1;
    };
    std::vector<TColumnField> columnFields_;
    const TDataSet* fieldsOf_ = nullptr;
    TRowMap rows_;
    bool autoCreateColumns_ = true;
    bool autoRemoveColumns_ = true;
    bool showBooleanFields_ = true;
    bool showMemoFields_ = false;
    bool showDBIndicator_ = true;
    bool pageMode_ = true;
    TDataSetType dataSetType_ = dtNonSequenced;
    bool datasetTypeAuto_ = true;
    TEditPostMode editPostMode_ = epCell;
    bool showUnicode_ = false;
    bool showPictureFields_ = false;
    bool useDBFieldWidths_ = false;
    bool extendNextSync_ = false;
    bool wasActive_ = false;
    int headerRow_ = 0;
    // Paste: the record of its first line.
    int pasteFirstRecord_ = -1;
    // Footer: what long doubles read as, kept between passes.
    mutable TRoundedNumberMemo footerMemo_;
    // Footer triggers.
    bool footerSuspended_ = false;
    bool footerEnableBeforeEdit_ = true;
    std::uint64_t footerSeenChange_ = 0;
    // The load ended while the footer could not compute (an edit paused
    // it): the next table change computes every column.
    bool footerOwedByLoad_ = false;
    // The current edit changed a shown value (LinkRecordChanged), and an
    // edit so changed was cancelled: the next table change computes.
    bool footerEditChangedValues_ = false;
    bool footerOwedByCancel_ = false;
    // The footer's calculations run along with a load, so that its end
    // needs no pass over every record; shown only when the load ends.
    struct TLoadFooterColumn {
        TColumnCalcType calc = acNONE;
        const TField* field = nullptr;
        const TDBGridColumnItem* item = nullptr;
        bool operator==(const TLoadFooterColumn&) const = default;
    };
    struct TLoadFooter {
        const TDataSet* dataSet = nullptr;
        std::uint64_t changeCount = 0;
        bool showBooleanFields = false;
        bool showMemoFields = false;
        std::vector<TLoadFooterColumn> columns;
        bool SameAs(const TLoadFooter& other) const
        {
            return dataSet == other.dataSet && changeCount == other.changeCount &&
                   showBooleanFields == other.showBooleanFields && showMemoFields == other.showMemoFields &&
                   columns == other.columns;
        }
        // What was fed: records [0, fed) of each column with a field.
        std::size_t fed = 0;
        std::vector<std::optional<TColumnCalculation>> running;
        std::vector<bool> failed;   // acMIN on an unreadable first record
    };
    std::optional<TLoadFooter> loadFooter_;
    // True while the end of a load computes the footer from loadFooter_.
    bool loadFooterReady_ = false;
    // A long read the user waits for (LinkLoadWait).
    int loadWaitDepth_ = 0;
    QElapsedTimer loadWaitClock_;
    bool loadWaitShown_ = false;
    // The strip shows that a read error cut the load short.
    bool incompleteShown_ = false;
};
