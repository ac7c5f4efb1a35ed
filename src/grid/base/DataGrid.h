#pragma once
// TDataGrid: the grid widget. A string grid of ColCount x RowCount cells
// with fixed rows at the top and fixed columns at the left, a current cell
// and a selected block, an in-place editor, grid lines and column moving.
//
// The behaviour lives in plain classes that this widget drives: the layout
// and hit-testing (TGridLayout), the selection (TGridSelection), the key
// decisions (DecideKey) and the edit session (TEditSession). The widget
// paints the cells in view and forwards Qt's events. Every event override
// runs inside Guarded(), so an error reaches the default error handler and
// never crosses Qt's event loop; painting alone reports its errors through
// qWarning instead (a modal box inside a paint could paint again).
//
// The data-bound grid (TDBDataGrid) overrides the protected hooks to show
// records and to write edits into the table.

#include "CellDisplay.h"
#include "ComboInplaceEditor.h"
#include "ControlLook.h"
#include "EditSession.h"
#include "FloatingFooter.h"
#include "FooterOverflow.h"
#include "GridKeys.h"
#include "GridLayout.h"
#include "GridSelection.h"
#include "GridTypes.h"
#include "InplaceEditor.h"
#include "Navigation.h"
#include "SpinInplaceEditor.h"

#include "Colors.h"
#include "Fonts.h"
#include "Types.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QPoint>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

// How one cell is drawn.
struct TCellStyle {
    QFont font;
    QColor text;
    QColor background;
    Qt::Alignment alignment = Qt::AlignLeft;
};

class TDataGrid : public QAbstractScrollArea, private TFooterHost
{
public:
    explicit TDataGrid(QWidget* parent = nullptr);
    ~TDataGrid() override;

    // --- identity and placement (stored design) ---
    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    void SetBounds(int left, int top, int width, int height);
    int TabOrder() const;
    void SetTabOrder(int order);

    // --- dimensions ---
    int ColCount() const { return int(colWidths_.size()); }
    // New columns are DefaultColWidth wide; the current cell stays inside.
    void SetColCount(int count);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int count);
    int FixedRows() const { return int(fixedRowHeights_.size()); }
    void SetFixedRows(int count);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int count);
    // REQUIRES: 0 <= col < ColCount().
    int ColWidths(int col) const { return colWidths_[col]; }
    virtual void SetColWidths(int col, int width);
    // Fixed rows have a height each; every other row shares one height, so
    // setting the height of a data row sets that shared height.
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int width) { defaultColWidth_ = width; }
    int DefaultRowHeight() const { return rowHeight_; }
    void SetDefaultRowHeight(int height);
    // Sets the height of every fixed row.
    void SetFixedRowHeight(int height);

    // --- settings ---
    TGridOptions Options() const { return options_; }
    // A value equal to the current one changes nothing; otherwise stored
    // and repainted.
    void SetOptions(TGridOptions options);
    TNavigation& Navigation() { return navigation_; }
    TControlLook& ControlLook() { return controlLook_; }
    TFloatingFooter& FloatingFooter() { return footer_; }

    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);
    const TFont& FixedFont() const { return fixedFont_; }
    void SetFixedFont(const TFont& font);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor color);
    TColor SelectionColor() const { return selectionColor_; }
    void SetSelectionColor(TColor color);
    TColor SelectionTextColor() const { return selectionTextColor_; }
    void SetSelectionTextColor(TColor color);
    TGridDrawingStyle DrawingStyle() const { return drawingStyle_; }
    void SetDrawingStyle(TGridDrawingStyle style) { drawingStyle_ = style; }
    TVAlignment VAlignment() const { return vAlignment_; }
    void SetVAlignment(TVAlignment alignment);
    // The format of numbers the grid writes itself (footer results).
    const QString& FloatFormat() const { return floatFormat_; }
    void SetFloatFormat(const QString& format) { floatFormat_ = format; }
    // While ActiveCellShow is on, the current cell's text is drawn in
    // ActiveCellFont.
    bool ActiveCellShow() const { return activeCellShow_; }
    void SetActiveCellShow(bool show);
    const TFont& ActiveCellFont() const { return activeCellFont_; }
    void SetActiveCellFont(const TFont& font);
    TEditorType DefaultEditor() const { return defaultEditor_; }
    void SetDefaultEditor(TEditorType kind) { defaultEditor_ = kind; }
    // The most characters the combo editor takes; 0: no limit.
    int MaxComboLength() const { return maxComboLength_; }
    void SetMaxComboLength(int length) { maxComboLength_ = length; }

    // How long long work the user waits for (a paste, a read of every
    // record) runs before the grid shows a busy cursor and its progress in
    // the footer strip, in milliseconds (default 500).
    int BusyCursorDelay() const { return busyCursorDelayMs_; }
    void SetBusyCursorDelay(int ms) { busyCursorDelayMs_ = ms; }
    // How long a paste writes before it leaves the file alone for a moment,
    // so that other programs waiting to write get their turn, in
    // milliseconds (default 2500).
    int FileShareInterval() const { return fileShareIntervalMs_; }
    void SetFileShareInterval(int ms) { fileShareIntervalMs_ = ms; }

    // --- cells ---
    // Text put into a cell; empty for a cell never set. The footer row's
    // cells are the footer's texts (FloatingFooter().Text).
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);

    // --- footer ---
    // Computes every footer column now, in column order; the end of a paste
    // calls this. Nothing happens while the footer is hidden or its
    // EnableCalculation is false. Errors propagate (EDataGridError from
    // acMIN: the columns after it keep their texts); the strip is repainted
    // in every case. Moves no record and scrolls nothing.
    void RecalculateFooter();
    // The same for the footer cell of column `col` alone; nothing for a
    // number that is not a column of the grid.
    void RecalculateFooterColumn(int col);
    // The whole figure of the footer cell at `pos` (viewport coordinates),
    // also where it ran on into an empty neighbouring cell; empty elsewhere
    // and while a notice shows. The footer's tooltip shows it.
    QString FooterTextAt(const QPoint& pos) const;
    // A text shown across the footer strip in place of its cells (the
    // progress of a long read); empty: the cells show. Repaints the strip
    // at once, so it shows also while the program is busy.
    const QString& FooterNotice() const { return footerNotice_; }
    void SetFooterNotice(const QString& notice);
    // While a hold lives, changes of the table do not recompute the footer
    // (the footer row still moves with the row count); the holder computes
    // once when it is done. A paste holds the footer while it writes, and
    // its end computes every column (PasteEnded), also when an error
    // stopped it after it had written something. RecalculateFooter is not
    // held.
    class TFooterHold
    {
    public:
        explicit TFooterHold(TDataGrid& grid);
        ~TFooterHold();
        TFooterHold(const TFooterHold&) = delete;
        TFooterHold& operator=(const TFooterHold&) = delete;
        // True when a trigger came while this hold lived (records posted,
        // deleted or read again, rows added or dropped).
        bool TableChanged() const { return grid_.footerChangedWhileHeld_; }

    private:
        TDataGrid& grid_;
        bool outer_;
    };

    // --- current cell, selection, scrolling ---
    int Col() const { return selection_.Current().col; }
    int Row() const { return selection_.Current().row; }
    // Makes (col, row) the current cell as a click does: an open edit ends
    // first, and the data-bound grid moves the table's current record.
    void FocusCell(int col, int row, bool extend = false);
    TGridRect Selection() const { return selection_.Rect(); }
    int TopRow() const { return topRow_; }
    void SetTopRow(int row);
    int LeftCol() const { return leftCol_; }
    void SetLeftCol(int col);
    // The layout of the cells as they stand now (viewport coordinates).
    TGridLayout Layout() const;
    // The cell's rectangle in viewport coordinates; empty when out of view.
    QRect CellRect(int col, int row) const { return Layout().CellRect(col, row); }

    // --- editing ---
    // True while an in-place editor is open.
    bool EditorMode() const { return session_.IsOpen(); }
    // The open editor, or null.
    TInplaceEditor* InplaceEditor() const { return editor_; }
    // The grid's one combo editor and one spin editor, kept for the grid's
    // life and reused for every cell of their kinds.
    TComboInplaceEditor* EditCombo();
    TSpinInplaceEditor* SpinEdit();
    // Opens the editor on the current cell as Enter does (a non-empty
    // `startText` is typed into it as the key that opened it). Returns true
    // when an editor is open afterwards. Errors propagate.
    bool ShowEditor(const QString& startText = QString());
    // Ends an open edit as a loss of focus does: the text is kept and
    // written. The window calls this before it closes; hiding the grid does
    // it too. Errors of the write go where the write sends them.
    void EndEditing();

    // Takes column `from` out and inserts it at `to`, with its width, its
    // cells and (in the data-bound grid) its definition; the current cell
    // stays on the moved column. Fixed columns do not move.
    void MoveColumn(int from, int to);

    // What the cell shows: its text, or a check box.
    virtual TCellContent CellContent(int col, int row) const;
    // The same for painting into `maxChars` pixels or fewer: a long text
    // keeps only its two ends (ShortenedText), which is all a cell can
    // show of it, so painting never lays out a whole long text.
    virtual TCellContent ShownCellContent(int col, int row, qsizetype maxChars) const;

    // --- clipboard (GridClipboard.cpp) ---
    // Replaces the clipboard's content by the block text (ClipboardBlock.h)
    // of the selected block: its rows top to bottom, in each row the cells
    // left to right in screen order, each cell's text as CopyTextOf gives
    // it. Reads the cells without moving anything: the current cell, the
    // selection, the scroll position and (in the data-bound grid) the
    // table's current record stay as they are, and nothing is repainted.
    // Works with editing off. Throws EClipboardException when the clipboard
    // cannot be used.
    void CopySelectionToClipboard();
    // Writes the clipboard's text into the grid from the top-left cell of
    // the selection. Nothing happens when the clipboard holds no text or an
    // empty one, or while goEditing is off. Otherwise an open edit ends
    // first; the text is cut into lines and fields by the block text's
    // reading rules (ClipboardBlock.h), the same for every text; line k goes
    // to row Top + k (BeginPasteLine), field m to column
    // Left + m in screen order. A field goes only to a cell that can take it
    // (CanPasteCell), framed by OnClipboardBeforePasteCell (which may change
    // or refuse it) and OnClipboardAfterPasteCell; the others are skipped.
    // A line with more fields than columns up to the right edge loses the
    // surplus and, with Navigation().AllowClipboardColGrow, the column count
    // grows to Left + fields - 1 when lower. At the end OnCellsChanged and
    // OnClipboardPasteDone are raised. An error of a write stops the paste
    // (no events then): what was written before stays; PasteEnded runs
    // either way. The paste catches its errors and shows every message it
    // met at its end, one box each in the order they arose (PasteMessages.h):
    // a refused value, how many lines went past the last row (past the
    // table's last record) and were not written, an error of the footer's
    // computation afterwards. Throws only when the clipboard cannot be read.
    void PasteSelectionFromClipboard();

    // Paste events. Value may be changed; Allow false skips the cell.
    std::function<void(TObject* Sender, int ACol, int ARow, QString& Value, bool& Allow)> OnClipboardBeforePasteCell;
    std::function<void(TObject* Sender, int ACol, int ARow, const QString& Value)> OnClipboardAfterPasteCell;
    // The block of cells a paste covered (its lines and fields from the
    // origin, within the columns).
    std::function<void(TObject* Sender, const TGridRect& R)> OnCellsChanged;
    std::function<void(TObject* Sender)> OnClipboardPasteDone;

    // --- events ---
    // Raised by the Insert key (AllowInsertRow) before a row is inserted at
    // ARow; CanInsert arrives true, and false stops the insert.
    std::function<void(TObject* Sender, int ARow, bool& CanInsert)> OnCanInsertRow;
    // Raised by the Delete key (AllowDeleteRow) before the row ARow is
    // deleted; CanDelete arrives true, and false stops the delete.
    std::function<void(TObject* Sender, int ARow, bool& CanDelete)> OnCanDeleteRow;
    // Raised once the editor kind is known and is not edNone, before
    // anything else happens for the edit; Allow arrives True, and False
    // stops the edit.
    std::function<void(TObject* Sender, int ARow, int ACol, bool& Allow)> OnBeforeEdit;

protected:
    // --- hooks for the data-bound grid ---
    virtual TCellStyle DataCellStyle(int col) const;
    virtual TCellStyle HeaderCellStyle(int col) const;
    // Draws what a fixed cell shows besides its text (the record indicator).
    virtual void PaintFixedCellExtras(QPainter& painter, int col, int row, const QRect& rect);
    // True when the cell shows a check box.
    virtual bool IsCheckBoxCell(int col, int row) const;
    // The editor kind for the cell, asked just before an editor opens;
    // edNone when the cell cannot be edited.
    virtual TEditorType EditorKindFor(int col, int row);
    // Why the user cannot change the cell, as a message for them, when the
    // data says so (a read-only field, a table that cannot be changed);
    // empty when the cell can be changed or the grid's own settings keep it
    // from being edited. Typing, F2 and Paste on such a cell tell this
    // instead of doing nothing.
    virtual QString WhyNotEditable(int col, int row) const;
    // Prepares the source of the cell for editing (the table's edit state);
    // false stops the edit.
    virtual bool BeginCellEdit(int col, int row);
    virtual QString EditTextOf(int col, int row) const;
    // Prepares `editor`, of `kind`, from the settings of column `col`
    // before the window adjusts it (the combo's list length and items, the
    // spin limits).
    virtual void PrepareEditor(TInplaceEditor& editor, TEditorType kind, int col);
    // The size the user may type up to in the cell's text editor, with the
    // unit it counts; no limit by default. The editor still loads a longer
    // text whole.
    virtual TTextLimit EditTextLimit(int col, int row) const;
    // The editor is in place (the window may adjust it now).
    virtual void CellEditorOpened(int col, int row);
    // The edit of `session` ends with its text kept: write it.
    virtual void WriteCellEdit(TEditSession& session);
    // Esc in an open editor, after the editor got its old text back.
    virtual void CancelCellEdit();
    // Esc with no editor open.
    virtual void EscapeWithoutEditor();
    // Space or a click on a check box cell.
    virtual void ToggleCheckBoxCell(int col, int row);
    // Makes `target` the current cell; the data-bound grid moves the
    // record and takes the row from the table.
    virtual void MoveCurrentCell(TGridCoord target, bool extend);
    // Up and Down by `delta` rows (Page Up/Down, wheel, arrows).
    virtual void MoveRows(int delta, bool extend);
    // The Up key (an open edit has not ended yet).
    virtual void UpKey(bool extend);
    // Tab on the last cell of the last row.
    virtual void TabPastEnd();
    // True when the cell can be edited: an editor would open on it, or, for
    // a check-box cell, a click would toggle it. May raise the editor-kind
    // event, as opening an editor does.
    virtual bool CanEditCell(int col, int row);
    // Adds a row at the end for a new record and makes it current; false
    // when none was added.
    virtual bool AppendRow();
    // The Insert and Delete keys, once DecideKey allowed them and
    // OnCanInsertRow or OnCanDeleteRow said yes. The string grid has no
    // records to insert or delete: nothing.
    virtual void InsertRowKey();
    virtual void DeleteRowKey();
    // Enter with no editor open, before anything else: true when it ended
    // an insert that nothing was entered into (the key does nothing more).
    virtual bool EnterCancelsInsert();
    // The definition of column `from` moved to `to` (cells and widths have
    // moved already).
    virtual void ColumnMoved(int from, int to);
    // The text Copy takes from a cell: the text it shows.
    virtual QString CopyTextOf(int col, int row) const;
    // Paste is about to write its line `line` (0 first) into `row`. False
    // when the row does not exist (past the last data row); the data-bound
    // grid moves the table to the row's record and answers false past the
    // table's last record.
    virtual bool BeginPasteLine(int line, int row);
    // True when Paste may hand a value to the cell: a data cell of an
    // existing column.
    virtual bool CanPasteCell(int col, int row) const;
    // Writes a pasted value into the cell; true when it was written. Errors
    // propagate (they stop the paste).
    virtual bool PasteCell(int col, int row, const QString& text);
    // A paste has ended, also when an error stopped it (then while the
    // error unwinds); `wroteAny` when at least one value was written.
    // Repaints and computes every footer column, unless an error stopped
    // the paste before it wrote anything.
    virtual void PasteEnded(bool wroteAny);

    // Feeds the numbers of the data cells of column `col`, from the first
    // data row to the last, into `calc`. The string grid reads the texts
    // the cells show (CellContent).
    virtual void AddFooterColumn(int col, TColumnCalculation& calc) const;
    // The footer was shown or hidden; the string grid adds or drops the
    // footer row.
    virtual void FooterShownChanged();
    // True while the rows are still being read: the computed footer cells
    // stay empty until every row is there.
    virtual bool FooterWaitsForRows() const { return false; }
    // Makes sure the rows up to `row` (kAllRows: every row) are there when
    // the grid has that many: a grid whose rows are still being read reads
    // them first. Moves that may reach past the rows read so far call it
    // before they look at the row count. The string grid has all its rows.
    static constexpr int kAllRows = 0x7fffffff;
    virtual void ReadRowsThrough(int row) { (void)row; }
    // The footer row moved to a new last row (the row count changed).
    void CarryFooterRow();
    // True while a TFooterHold lives; the trigger is then only noted.
    bool FooterHeld() const { return footerHolds_ > 0; }
    void NoteFooterChangeHeld() { footerChangedWhileHeld_ = true; }

    // --- for subclasses ---
    void SetCurrentCell(TGridCoord cell, bool extend);
    void ScrollToCurrent();
    void UpdateScrollBars();
    void InvalidateCell(int col, int row);
    void InvalidateRow(int row);
    void InvalidateGrid() { viewport()->update(); }
    // Closes the editor without writing (the table left edit state).
    void CloseEditor();
    // Ends an open edit; with `keep` its text is written (WriteCellEdit).
    void EndEdit(bool keep);
    TEditSession& Session() { return session_; }
    const TEditSession& Session() const { return session_; }
    // True while an edit is being ended (its write may notify back).
    bool EndingEdit() const { return endingEdit_; }
    void SetRowCountQuietly(int count) { rowCount_ = count < 1 ? 1 : count; }
    void ClearCells();
    int FooterRow() const;

    // --- Qt events ---
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // After its two presses, a double-click opens the editor of the data
    // cell clicked, as F2 would.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Watches the window too: closing it ends an open edit first.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    // A tooltip over a footer cell shows its whole figure.
    bool viewportEvent(QEvent* event) override;

private:
    void PaintView();
    void PaintCell(QPainter& painter, const TGridLayout& layout, int col, int row,
                   std::vector<std::optional<TCellStyle>>& styles);
    // PaintCell; an error leaves the cell out and goes to WarnPaintError.
    void PaintCellOrWarn(QPainter& painter, const TGridLayout& layout, int col, int row,
                         std::vector<std::optional<TCellStyle>>& styles);
    // Reports a paint error through qWarning, once per distinct text.
    void WarnPaintError(const QString& message);
    void PaintCheckBox(QPainter& painter, const QRect& rect, bool checked, Qt::Alignment alignment);
    void PaintGridLines(QPainter& painter, const QRect& rect, bool fixed);
    // The footer strip (FooterStrip.cpp).
    void PaintFooterStrip(QPainter& painter, const TGridLayout& layout);
    std::vector<TFooterTextCell> FooterTextCells(const TFooterStripGeometry& geometry) const;
    std::vector<TFooterSpan> FooterTextSpans(const std::vector<TFooterTextCell>& cells) const;
    void ComputeFooterColumns(int first, int last);

    // TFooterHost
    int FooterColCount() const override { return ColCount(); }
    void FooterVisibleChanged() override;
    void FooterCalcAssigned(int col) override { RecalculateFooterColumn(col); }
    void FooterTextChanged() override;
    // Carries out the key's action; false when the key is not the grid's.
    // Keys of the grid's own editors arrive here too (fromEditor), so Enter,
    // Tab and Esc act the same in every editor kind.
    bool HandleKey(QKeyEvent* event, bool fromEditor);
    // Reads the rows a key's move may reach (ReadRowsThrough).
    void ReadRowsForKey(TKeyAction action);
    // A key that reaches the grid while the open editor is hidden (its cell
    // scrolled out of view) goes to the editor, with the cell shown again.
    // False when the key is not the editor's to take.
    bool ReturnKeyToHiddenEditor(QKeyEvent* event);
    // Enter with AdvanceOnEnter (DataGridAdvance.cpp): ends an open edit
    // with its value kept, then moves to the next (`forward`) or previous
    // editable cell, appending a record past the end with AdvanceInsert,
    // and opens the editor there with AdvanceAutoEdit.
    void AdvanceByEnter(bool forward);
    void CancelEdit();
    void PlaceEditor();
    // The editor for `kind` and the cell text `text`: a shared one (spin,
    // combo) or a new one (ownedEditor_).
    TInplaceEditor* AcquireEditor(TEditorType kind, const QString& text);
    // True when `widget` is the open editor's widget or inside it.
    bool InEditor(const QWidget* widget) const;
    void OnFocusChanged(QWidget* old, QWidget* now);
    void MoveCells(int from, int to);
    void ClampCurrentCell();
    int FirstDataCol() const { return fixedCols_ < ColCount() ? fixedCols_ : ColCount() - 1; }

    std::vector<int> colWidths_;
    std::vector<int> fixedRowHeights_;
    int fixedCols_ = 1;
    int rowCount_ = 5;
    int rowHeight_ = 22;
    int defaultColWidth_ = 64;
    TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    TNavigation navigation_;
    TFloatingFooter footer_{*this};
    QString footerNotice_;
    int footerHolds_ = 0;
    bool footerChangedWhileHeld_ = false;
    TFont font_;
    TFont fixedFont_;
    TColor color_ = clWindow;
    TColor fixedColor_ = clBtnFace;
    TColor selectionColor_ = clHighlight;
    TColor selectionTextColor_ = clHighlightText;
    TGridDrawingStyle drawingStyle_ = gdsClassic;
    TVAlignment vAlignment_ = vtaTop;
    QString floatFormat_ = QStringLiteral("%.2f");
    TEditorType defaultEditor_ = edNormal;
    int maxComboLength_ = 0;
    int busyCursorDelayMs_ = 500;
    int fileShareIntervalMs_ = 2500;
    TControlLook controlLook_;
    bool activeCellShow_ = false;
    TFont activeCellFont_;
    QHash<quint64, QString> cells_;
    QSet<QString> paintWarnings_;

    TGridSelection selection_;
    int topRow_ = 2;
    int leftCol_ = 1;

    TEditSession session_;
    TInplaceEditor* editor_ = nullptr;
    std::unique_ptr<TInplaceEditor> ownedEditor_;
    std::unique_ptr<TComboInplaceEditor> editCombo_;
    std::unique_ptr<TSpinInplaceEditor> spinEdit_;
    bool endingEdit_ = false;
    bool updatingScrollBars_ = false;
    QMetaObject::Connection focusConnection_;
    TWheelSteps wheel_;

    // Mouse: a range being dragged, or a column being moved by its header.
    enum class TDrag { None, Range, Column };
    TDrag drag_ = TDrag::None;
    int dragColumn_ = -1;
    int dropColumn_ = -1;
};
