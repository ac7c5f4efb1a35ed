// TDBDataGrid: binding to the data source, column set-up, rows, and what the
// cells show. Editing and record moves are in DBDataGridEdit.cpp.

#include "DBDataGrid.h"

#include "ColumnSetup.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

// The grid's data link: forwards the table's notifications to the grid.
class TDBDataGrid::TGridDataLink : public TDataLink
{
public:
    explicit TGridDataLink(TDBDataGrid& grid) : grid_(grid) {}

protected:
    void ActiveChanged() override { grid_.LinkActiveChanged(); }
    // The scroll distance and the changed field are dropped; the grid re-syncs its current row and
    // repaints instead.
    void DataSetScrolled(int) override { grid_.LinkScrolled(); }
    void RecordChanged(TField*) override { grid_.LinkRecordChanged(); }
    void EditingChanged() override { grid_.LinkEditingChanged(); }
    void DataSetChanged() override { grid_.LinkDataSetChanged(); }
    void UpdateData() override { grid_.LinkUpdateData(); }
    void RecordsLoaded() override { grid_.LinkRecordsLoaded(); }
    void LoadWait(TLoadWait phase, std::size_t recordsRead) override { grid_.LinkLoadWait(phase, recordsRead); }

private:
    TDBDataGrid& grid_;
};

// link_ exists from construction until the destructor resets it, so Link() and the forwarding
// calls always have a link.
TDBDataGrid::TDBDataGrid(QWidget* parent) : TDataGrid(parent), link_(std::make_unique<TGridDataLink>(*this))
{
    // A definition's width change resizes the grid column through the base class, not the
    // override, which would write the width back into the definition; the range check covers
    // definitions beyond ColCount.
    columns_.OnWidthChanged = [this](int index, int width) {
        if (index >= 0 && index < ColCount())
            TDataGrid::SetColWidths(index, width);
    };
}

TDBDataGrid::~TDBDataGrid()
{
    // Unbind first: the table must not notify a half-destroyed grid.
    link_.reset();
}

TDataLink& TDBDataGrid::Link() const { return *link_; }

TDataSource* TDBDataGrid::DataSource() const { return link_->DataSource(); }

void TDBDataGrid::SetDataSource(TDataSource* source) { link_->SetDataSource(source); }

void TDBDataGrid::SetShowBooleanFields(bool value)
{
    showBooleanFields_ = value;
    InvalidateGrid();
}

void TDBDataGrid::SetShowMemoFields(bool value)
{
    showMemoFields_ = value;
    InvalidateGrid();
}

void TDBDataGrid::SetHeaderRow(int row)
{
    headerRow_ = row;
    InvalidateGrid();
}

void TDBDataGrid::SetShowDBIndicator(bool value)
{
    showDBIndicator_ = value;
    InvalidateGrid();
}

void TDBDataGrid::SetColWidths(int col, int width)
{
    TDataGrid::SetColWidths(col, width);
    if (col >= 0 && col < columns_.Count()) {
        // Detaching the handler while the definition takes the width stops the change echoing back
        // into the grid column; it is put back afterwards.
        auto handler = std::move(columns_.OnWidthChanged);
        columns_[col]->SetWidth(width);
        columns_.OnWidthChanged = std::move(handler);
    }
}

// ---------------------------------------------------------------- lookups

TDataSet* TDBDataGrid::ActiveDataSet() const { return link_->Active() ? link_->DataSet() : nullptr; }

const TDBGridColumnItem* TDBDataGrid::ItemOf(int col) const
{
    // Null when col is past either the definitions or the grid's columns, as they can differ in
    // number.
    return col >= 0 && col < columns_.Count() && col < ColCount() ? columns_[col] : nullptr;
}

TField* TDBDataGrid::FieldOfColumn(int col) const
{
    const TDataSet* dataSet = ActiveDataSet();
    const TDBGridColumnItem* item = ItemOf(col);
    if (!dataSet || !item || item->FieldName().isEmpty())
        return nullptr;
    // Painting asks for every cell: the cached index spares the search by
    // name while the cache describes this table and this definition.
    if (dataSet == fieldsOf_ && col < int(columnFields_.size())) {
        const TColumnField& cached = columnFields_[col];
        if (cached.name == item->FieldName())
            return cached.index >= 0 && cached.index < dataSet->FieldCount() ? dataSet->Field(cached.index) : nullptr;
    }
    return dataSet->FindField(item->FieldName());
}

void TDBDataGrid::RebuildFieldIndexes()
{
    const TDataSet* dataSet = ActiveDataSet();
    // Set before the early return, so a closed table leaves fieldsOf_ null and the cache empty,
    // which makes FieldOfColumn skip the cache.
    fieldsOf_ = dataSet;
    columnFields_.clear();
    if (!dataSet)
        return;
    // One entry per definition, including definitions past ColCount.
    columnFields_.resize(columns_.Count());
    for (int c = 0; c < columns_.Count(); ++c) {
        TColumnField& cached = columnFields_[c];
        cached.name = columns_[c]->FieldName();
        cached.index = -1;
        if (cached.name.isEmpty())
            continue;
        // The first field of that name, letter case aside, as FindField.
        for (int f = 0; f < dataSet->FieldCount(); ++f) {
            if (dataSet->Field(f)->FieldName().compare(cached.name, Qt::CaseInsensitive) == 0) {
                cached.index = f;
                break;
            }
        }
    }
}

// -1 while the table is closed, whatever rows_ still holds.
int TDBDataGrid::RecordOfRow(int row) const { return ActiveDataSet() ? rows_.RecordOfRow(row) : -1; }

// ---------------------------------------------------------------- notifications

void TDBDataGrid::LinkActiveChanged()
{
    CloseEditor();
    // The fields of a table that opened, closed or was exchanged are not
    // the cached ones.
    fieldsOf_ = nullptr;
    columnFields_.clear();
    // Nor are the footer's running calculations of an earlier load.
    loadFooter_.reset();
    // Binding to a closed table (the stored design being applied) is no
    // close: the columns stay as stored.
    const bool active = ActiveDataSet() != nullptr;
    // Columns are set up when the table is open now or was open before; the first binding to a
    // closed table skips set-up.
    if (active || wasActive_)
        SetUpColumns();
    // Rebuilt after set-up, which may delete, add or bind definitions.
    RebuildFieldIndexes();
    wasActive_ = active;
    // Rows are recounted before SetTopRow and SyncCurrentRow, which read rows_; the result tells
    // the footer whether the row count moved.
    const bool rowsChanged = RecountRows();
    SetTopRow(rows_.FirstDataRow());
    SyncCurrentRow();
    UpdateScrollBars();
    InvalidateGrid();
    SyncFooterSuspension();
    FooterAfterTableChange(rowsChanged);
    SyncIncompleteNotice();
}

void TDBDataGrid::LinkScrolled()
{
    // While the grid is itself ending an edit, the moves that ending causes leave the editor to
    // it.
    if (EditorMode() && !EndingEdit())
        CloseEditor();
    SyncCurrentRow();
    InvalidateGrid();
}

void TDBDataGrid::LinkRecordChanged()
{
    if (link_->Editing())
        footerEditChangedValues_ = true;
    // A changed value repaints only the current row.
    InvalidateRow(Row());
}

void TDBDataGrid::LinkEditingChanged()
{
    // The editor closes only when the table left edit state without the grid ending the edit.
    if (EditorMode() && !EndingEdit() && !link_->Editing())
        CloseEditor();
    SyncFooterSuspension();
    InvalidateGrid();
}

void TDBDataGrid::LinkDataSetChanged()
{
    if (EditorMode() && !EndingEdit() && !link_->Editing())
        CloseEditor();
    const bool rowsChanged = RecountRows();
    SyncCurrentRow();
    UpdateScrollBars();
    InvalidateGrid();
    FooterAfterTableChange(rowsChanged);
    SyncIncompleteNotice();
}

void TDBDataGrid::SetUpColumns()
{
    // Snapshot of the grid's current widths, one per column; set-up resizes it with the columns.
    std::vector<int> widths(ColCount());
    for (int c = 0; c < ColCount(); ++c)
        widths[c] = ColWidths(c);
    // Detached during set-up so that SyncWidths writing definition widths does not resize grid
    // columns about to be recounted; restored before SetColCount.
    auto handler = std::move(columns_.OnWidthChanged);
    if (const TDataSet* dataSet = ActiveDataSet()) {
        std::vector<TFieldInfo> fields;
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            const TField* f = dataSet->Field(i);
            // Every field is passed in table order, invisible ones too; set-up itself picks the
            // visible ones.
            fields.push_back({f->FieldName(), f->DataType(), f->Size(), f->Visible(), f->Alignment(), f->EditMask()});
        }
        TColumnSetupSettings settings;
        settings.autoCreateColumns = autoCreateColumns_;
        settings.autoRemoveColumns = autoRemoveColumns_;
        settings.gridColor = Color();
        settings.defaultColWidth = DefaultColWidth();
        SetUpColumnsOnOpen(columns_, widths, fields, settings);
    } else {
        ClearCells();
        SetUpColumnsOnClose(columns_, widths, DefaultColWidth());
    }
    columns_.OnWidthChanged = std::move(handler);
    // The column count follows the resized widths: three visible fields under automatic columns
    // give four columns.
    SetColCount(int(widths.size()));
    for (int c = 0; c < int(widths.size()); ++c)
        TDataGrid::SetColWidths(c, widths[c]);
    if (!ActiveDataSet())
        SetCurrentCell({std::min(1, ColCount() - 1), FixedRows()}, false);
}

bool TDBDataGrid::RecountRows()
{
    const TDataSet* dataSet = ActiveDataSet();
    const int before = RowCount();
    rows_.SetFixedRows(FixedRows());
    rows_.SetRecordCount(dataSet ? dataSet->LoadedRecordCount() : 0);
    rows_.SetFooter(FloatingFooter().Visible());
    SetRowCountQuietly(rows_.RowCount());
    // An unchanged row count returns false and leaves the footer row where it was.
    if (RowCount() == before)
        return false;
    if (FloatingFooter().Visible())
        CarryFooterRow();
    return true;
}

void TDBDataGrid::SyncCurrentRow()
{
    const TDataSet* dataSet = ActiveDataSet();
    const int row = rows_.RowOfRecord(dataSet ? dataSet->RecordIndex() : -1);
    // The lower bound is capped at the last column so clamp always gets lo ≤ hi: with one fixed
    // column and ColCount 1 this is clamp(Col, 0, 0).
    const int col = std::clamp(Col(), std::min(FixedCols(), ColCount() - 1), ColCount() - 1);
    // extendNextSync_ lets a selecting move keep extending the selection when the table's move
    // comes back as a notification.
    SetCurrentCell({col, row}, extendNextSync_);
    ScrollToCurrent();
}

// ---------------------------------------------------------------- what cells show

TCellContent TDBDataGrid::CellContent(int col, int row) const { return ShownCellContent(col, row, 0); }

TCellContent TDBDataGrid::ShownCellContent(int col, int row, qsizetype maxChars) const
{
    const TDBGridColumnItem* item = ItemOf(col);
    if (row < FixedRows()) {
        if (col < FixedCols())
            return {};
        if (!item)
            return ActiveDataSet() ? TDataGrid::CellContent(col, row) : TCellContent{};
        // HeaderText gets the row, the stored cell text, the table (null when closed), the header
        // row and the last fixed row index.
        return {TCellKind::Text, HeaderText(*item, row, Cells(col, row), ActiveDataSet(), headerRow_, FixedRows() - 1)};
    }
    if (col < FixedCols() || row == FooterRow() || !ActiveDataSet())
        return {};
    if (!item) {
        // The plain grid's own text (TDataGrid::ShownCellContent would ask
        // this grid's CellContent again).
        TCellContent content = TDataGrid::CellContent(col, row);
        // CellContent reaches here with maxChars 0.
        content.text = ShortenedText(content.text, maxChars);
        return content;
    }
    // The field may be null, such as a definition naming a field the table lacks.
    return DataCellContent(*item, FieldOfColumn(col), rows_.RecordOfRow(row), showBooleanFields_, showMemoFields_,
                           maxChars);
}

namespace {

Qt::Alignment ToQt(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    // Only horizontal alignment is mapped; any other value shows left-aligned.
    default: return Qt::AlignLeft;
    }
}

} // namespace

TCellStyle TDBDataGrid::DataCellStyle(int col) const
{
    const TDBGridColumnItem* item = ItemOf(col);
    if (!item)
        return TDataGrid::DataCellStyle(col);
    return {MakeFont(item->Font), ColorToQColor(item->Font.color), ColorToQColor(item->Color), ToQt(item->Alignment)};
}

TCellStyle TDBDataGrid::HeaderCellStyle(int col) const
{
    const TDBGridColumnItem* item = ItemOf(col);
    if (!item)
        return TDataGrid::HeaderCellStyle(col);
    // The header background is the grid's FixedColor; the definition's own Color is used only for
    // data cells.
    return {MakeFont(item->HeaderFont), ColorToQColor(item->HeaderFont.color), ColorToQColor(FixedColor()),
            ToQt(item->HeaderAlignment)};
}

bool TDBDataGrid::IsCheckBoxCell(int col, int row) const
{
    const TDBGridColumnItem* item = ItemOf(col);
    // The cheaper checks run first; IsCheckBoxColumn decides from the definition, the field and
    // the boolean setting.
    return item && col >= FixedCols() && rows_.IsDataRow(row) && ActiveDataSet() &&
           IsCheckBoxColumn(*item, FieldOfColumn(col), showBooleanFields_);
}

TIndicatorShape TDBDataGrid::IndicatorAt(int row) const
{
    const TDataSet* dataSet = ActiveDataSet();
    // The indicator marks only the current row, and only while the table has a current record.
    if (!showDBIndicator_ || !dataSet || dataSet->RecordIndex() < 0 || row != Row() || !rows_.IsDataRow(row))
        return TIndicatorShape::None;
    return IndicatorShape(dataSet->State());
}

void TDBDataGrid::PaintFixedCellExtras(QPainter& painter, int col, int row, const QRect& rect)
{
    if (col != 0)
        return;
    const TIndicatorShape shape = IndicatorAt(row);
    if (shape == TIndicatorShape::None)
        return;
    // A small black mark at the top left of the cell.
    const int x = rect.left() + 4;
    const int y = rect.top() + 4;
    // save and restore keep this cell's pen, brush and render hint from reaching later cells.
    painter.save();
    // Without antialiasing the few-pixel lines land on whole pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    switch (shape) {
    case TIndicatorShape::Triangle:
        // A right-pointing triangle 4 pixels wide and 8 tall, followed by a 9-pixel I-beam and a
        // 6-by-8 asterisk.
        painter.drawPolygon(QPolygon({QPoint(x, y), QPoint(x + 4, y + 4), QPoint(x, y + 8)}));
        break;
    case TIndicatorShape::IBeam:
        painter.drawLine(x + 2, y, x + 2, y + 9);
        painter.drawLine(x, y, x + 4, y);
        painter.drawLine(x, y + 9, x + 4, y + 9);
        break;
    case TIndicatorShape::Asterisk:
        painter.drawLine(x + 3, y, x + 3, y + 8);
        painter.drawLine(x, y + 2, x + 6, y + 6);
        painter.drawLine(x, y + 6, x + 6, y + 2);
        break;
    case TIndicatorShape::None:
        break;
    }
    painter.restore();
}
