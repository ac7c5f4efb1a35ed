// Painting. Only the cells in view are drawn: the fixed rows, the data rows
// from TopRow to the last one that shows, and the footer strip; so a paint
// costs the same for any number of rows. Data rows are clipped to the band
// between the fixed rows and the footer; the strip itself is
// FooterStrip.cpp. Each cell gets its background
// (fixed colour, selection colour, or its column's colour), its content
// (text or check box, aligned as its column says, at the top), what a fixed
// cell shows besides (the record indicator) and its grid lines on its right
// and bottom edges.
//
// A paint never opens a message box: an error while drawing a cell leaves
// that cell out, the other cells are drawn, and the error text goes to
// qWarning once per distinct text.
//
// A cell shows at most a line of text, so a long text is never laid out
// whole: only its two ends, as many characters as the cell could show
// (ShownCellContent), are fetched and measured.

#include "DataGrid.h"

#include "CellTextPaint.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

constexpr int kTextMarginX = 2;
constexpr int kTextMarginY = 2;
constexpr int kCheckBoxSize = 13;

Qt::Alignment VerticalFlag(TVAlignment alignment)
{
    switch (alignment) {
    case vtaCenter: return Qt::AlignVCenter;
    case vtaBottom: return Qt::AlignBottom;
    default: return Qt::AlignTop;
    }
}

} // namespace

void TDataGrid::paintEvent(QPaintEvent*)
{
    // Errors stay here: the default error handler's modal box would run an
    // event loop inside the paint and could make the grid paint again.
    try {
        PaintView();
    } catch (const std::exception& error) {
        WarnPaintError(QString::fromUtf8(error.what()));
    } catch (...) {
        WarnPaintError(QStringLiteral("unknown error"));
    }
}

void TDataGrid::PaintCellOrWarn(QPainter& painter, const TGridLayout& layout, int col, int row,
                                std::vector<std::optional<TCellStyle>>& styles)
{
    try {
        PaintCell(painter, layout, col, row, styles);
    } catch (const std::exception& error) {
        WarnPaintError(QString::fromUtf8(error.what()));
    } catch (...) {
        WarnPaintError(QStringLiteral("unknown error"));
    }
}

void TDataGrid::WarnPaintError(const QString& message)
{
    // Paints repeat: each distinct text is reported once (up to a bound, so
    // texts that carry changing values cannot pile up).
    constexpr int kMaxReported = 64;
    if (paintWarnings_.contains(message) || paintWarnings_.size() >= kMaxReported)
        return;
    paintWarnings_.insert(message);
    qWarning("Grid '%s': a cell could not be painted: %s", qPrintable(objectName()), qPrintable(message));
}

void TDataGrid::PaintView()
{
    QPainter painter(viewport());
    const TGridLayout layout = Layout();
    painter.fillRect(viewport()->rect(), ColorToQColor(color_));

    std::vector<std::optional<TCellStyle>> styles(ColCount());
    std::vector<int> cols;
    for (int c = 0; c < fixedCols_ && c < ColCount(); ++c)
        cols.push_back(c);
    for (int c = layout.LeftCol(); c <= layout.LastVisibleCol() && c < ColCount(); ++c)
        cols.push_back(c);

    for (int r = 0; r < layout.FixedRows(); ++r) {
        for (int c : cols)
            PaintCellOrWarn(painter, layout, c, r, styles);
    }
    painter.save();
    painter.setClipRect(QRect(0, layout.DataAreaTop(), viewport()->width(),
                              layout.DataAreaBottom() - layout.DataAreaTop()));
    for (int r = layout.TopRow(); r <= layout.LastVisibleRow(); ++r) {
        for (int c : cols)
            PaintCellOrWarn(painter, layout, c, r, styles);
    }
    painter.restore();

    PaintFooterStrip(painter, layout);

    if (drag_ == TDrag::Column && dropColumn_ >= 0 && dropColumn_ != dragColumn_) {
        // Where the dragged column would land: a bar at the target's edge.
        const QRect target = layout.CellRect(dropColumn_, 0);
        if (!target.isEmpty()) {
            const int x = dropColumn_ > dragColumn_ ? target.right() : target.left();
            painter.fillRect(QRect(x - 1, 0, 3, layout.DataAreaBottom()), Qt::black);
        }
    }
}

void TDataGrid::PaintCell(QPainter& painter, const TGridLayout& layout, int col, int row,
                          std::vector<std::optional<TCellStyle>>& styles)
{
    const QRect rect = layout.CellRect(col, row);
    if (rect.isEmpty())
        return;
    if (row == layout.FooterRow())
        return;  // the footer strip paints it
    const bool fixed = col < fixedCols_ || row < layout.FixedRows();

    TCellStyle style;
    if (col < fixedCols_) {
        style = {MakeFont(fixedFont_), ColorToQColor(fixedFont_.color), ColorToQColor(fixedColor_), Qt::AlignLeft};
    } else if (fixed) {
        style = HeaderCellStyle(col);
    } else {
        if (!styles[col])
            styles[col] = DataCellStyle(col);
        style = *styles[col];
    }

    const bool current = col == Col() && row == Row();
    const bool selected = !fixed && selection_.IsSelected(col, row) &&
                          (!current || options_.Contains(goDrawFocusSelected));
    painter.fillRect(rect, selected ? ColorToQColor(selectionColor_) : style.background);

    const QRect inner = rect.adjusted(kTextMarginX, kTextMarginY, -kTextMarginX - 1, -1);
    const TCellContent content = ShownCellContent(col, row, ShownChars(inner.width()));
    if (content.kind == TCellKind::CheckBox) {
        PaintCheckBox(painter, inner, content.checked, style.alignment);
    } else if (!content.text.isEmpty()) {
        painter.setFont(current && !fixed && activeCellShow_ ? MakeFont(activeCellFont_) : style.font);
        painter.setPen(selected ? ColorToQColor(selectionTextColor_) : style.text);
        DrawCellText(painter, inner, style.alignment | VerticalFlag(vAlignment_), content.text);
    }
    if (fixed)
        PaintFixedCellExtras(painter, col, row, rect);
    PaintGridLines(painter, rect, fixed);

    if (current && !fixed && hasFocus() && !options_.Contains(goDrawFocusSelected)) {
        painter.setPen(QPen(ColorToQColor(font_.color), 1, Qt::DotLine));
        painter.drawRect(rect.adjusted(0, 0, -2, -2));
    }
}

void TDataGrid::PaintCheckBox(QPainter& painter, const QRect& rect, bool checked, Qt::Alignment alignment)
{
    QStyleOptionButton option;
    int x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() - kCheckBoxSize;
    else if (alignment & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - kCheckBoxSize) / 2;
    int y = rect.top();
    if (vAlignment_ == vtaCenter)
        y = rect.top() + (rect.height() - kCheckBoxSize) / 2;
    else if (vAlignment_ == vtaBottom)
        y = rect.bottom() - kCheckBoxSize;
    option.rect = QRect(x, y, kCheckBoxSize, kCheckBoxSize);
    option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
}

void TDataGrid::PaintGridLines(QPainter& painter, const QRect& rect, bool fixed)
{
    const bool vertical = options_.Contains(fixed ? goFixedVertLine : goVertLine);
    const bool horizontal = options_.Contains(fixed ? goFixedHorzLine : goHorzLine);
    if (fixed && drawingStyle_ == gdsClassic) {
        // A raised edge: light at the top and left, dark at the right and bottom.
        painter.setPen(ColorToQColor(clBtnHighlight));
        if (horizontal)
            painter.drawLine(rect.left(), rect.top(), rect.right() - 1, rect.top());
        if (vertical)
            painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom() - 1);
    }
    painter.setPen(ColorToQColor(fixed ? clBtnShadow : clSilver));
    if (vertical)
        painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    if (horizontal)
        painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
}
