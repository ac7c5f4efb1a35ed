// TDataGrid's clipboard commands, Copy and Paste of a block of cells.
//
// Copy forms each selected cell's text through CopyTextOf, which reads the
// cell where it stands (the data-bound grid reads the record of the row
// without moving the table), so the grid and the table are left exactly as
// they were and nothing is repainted.
//
// Paste runs in this order:
//   1. nothing for a clipboard without text or with an empty text, nor while
//      goEditing is off;
//   2. an open edit ends (its text is written), as when a button takes the
//      focus;
//   3. the text is cut into lines and fields by the block text's reading
//      rules (ClipboardBlock.h), which are the same whoever wrote the text;
//   4. for each line: BeginPasteLine moves to the line's row (and record);
//      past the last one the remaining lines are counted and not written;
//      the column count grows for a long line; each field goes to its
//      column when the cell can take it, one write each;
//   5. PasteEnded, the events, then every message met on the way.
// A write that fails stops the paste at once; PasteEnded runs either way.
// The messages (a refused value, the lines not written, an error of the
// footer's computation in PasteEnded) are kept in the order they arose and
// shown at the end, one box each (PasteMessages.h).
// A long paste shows its progress and stops on Esc after the value being
// written (PasteProgress.h); one message then says how many values were
// not written, after any met before.

#include "DataGrid.h"

#include "Clipboard.h"
#include "ClipboardBlock.h"
#include "PasteMessages.h"
#include "PasteProgress.h"

#include <QStringList>

#include <algorithm>
#include <exception>

namespace {

// Runs the grid's PasteEnded when the paste ends, also by an error, and
// keeps an error it raises as the paste's next message.
class TPasteEnd
{
public:
    TPasteEnd(std::function<void(bool)> ended, TPasteMessages& messages)
        : ended_(std::move(ended)), messages_(messages)
    {
    }
    ~TPasteEnd()
    {
        try {
            ended_(wroteAny);
        } catch (...) {
            messages_.AddError(std::current_exception());
        }
    }
    bool wroteAny = false;

private:
    std::function<void(bool)> ended_;
    TPasteMessages& messages_;
};

} // namespace

void TDataGrid::CopySelectionToClipboard()
{
    const TGridRect block = selection_.Rect();
    const int rows = block.bottom - block.top + 1;
    const int cols = block.right - block.left + 1;
    TBlockWriter writer(rows, qsizetype(rows) * cols * 8);
    for (int row = block.top; row <= block.bottom; ++row) {
        for (int col = block.left; col <= block.right; ++col)
            writer.AddCell(CopyTextOf(col, row));
        writer.EndRow();
    }
    Clipboard()->SetAsText(writer.Text());
}

void TDataGrid::PasteSelectionFromClipboard()
{
    TClipboard* clipboard = Clipboard();
    if (!clipboard->HasText())
        return;
    const QString text = clipboard->AsText();
    if (text.isEmpty() || !options_.Contains(goEditing))
        return;
    if (session_.IsOpen())
        EndEdit(true);

    const TBlockLines lines = ParseBlockText(text);
    const TGridRect origin = selection_.Rect();
    TPasteMessages messages;
    QStringList refusals; // why cells took no value (WhyNotEditable), each once
    int notWritten = 0;
    int widest = 0;
    int values = 0;
    int linesReached = 0;
    for (const TBlockLine& fields : lines)
        values += int(fields.size());
    TPasteProgress progress(*this, values);
    bool stopped = false;
    try {
        // One footer computation at the end (PasteEnded), not one per post.
        TFooterHold hold(*this);
        TPasteEnd end([this](bool wroteAny) { PasteEnded(wroteAny); }, messages);
        try {
            for (int k = 0; k < int(lines.size()) && progress.GoOn(); ++k) {
                const int row = origin.top + k;
                if (!BeginPasteLine(k, row)) {
                    notWritten = int(lines.size()) - k;
                    messages.AddText(LinesNotWrittenText(notWritten));
                    break;
                }
                linesReached = k + 1;
                const TBlockLine& fields = lines[k];
                const int count = int(fields.size());
                widest = std::max(widest, count);
                if (navigation_.AllowClipboardColGrow && origin.left + count - 1 > ColCount())
                    SetColCount(origin.left + count - 1);
                for (int m = 0; m < count && origin.left + m < ColCount(); ++m) {
                    if (!progress.NextValue())
                        break;
                    const int col = origin.left + m;
                    if (!CanPasteCell(col, row)) {
                        // Told once per reason at the end of the paste.
                        const QString why = WhyNotEditable(col, row);
                        if (!why.isEmpty() && !refusals.contains(why))
                            refusals << why;
                        continue;
                    }
                    QString value = fields[m];
                    bool allow = true;
                    if (OnClipboardBeforePasteCell)
                        OnClipboardBeforePasteCell(this, col, row, value, allow);
                    if (!allow)
                        continue;
                    if (PasteCell(col, row, value))
                        end.wroteAny = true;
                    if (OnClipboardAfterPasteCell)
                        OnClipboardAfterPasteCell(this, col, row, value);
                }
            }
        } catch (...) {
            // The refusal comes first; PasteEnded then runs while it
            // unwinds, as the end of a stopped paste.
            stopped = true;
            messages.AddError(std::current_exception());
            throw;
        }
    } catch (...) {
        if (!stopped)
            messages.AddError(std::current_exception());
        stopped = true;
    }
    progress.Finish();
    if (!stopped) {
        try {
            const int written = progress.StopAsked() ? linesReached : int(lines.size()) - notWritten;
            if (OnCellsChanged) {
                const int right = std::max(origin.left, std::min(origin.left + widest - 1, ColCount() - 1));
                OnCellsChanged(this,
                               TGridRect{origin.left, origin.top, right, origin.top + std::max(written, 1) - 1});
            }
            if (OnClipboardPasteDone)
                OnClipboardPasteDone(this);
        } catch (...) {
            messages.AddError(std::current_exception());
        }
        if (progress.StopAsked())
            messages.AddText(PasteStoppedText(values - progress.Done(), values));
    }
    for (const QString& why : refusals)
        messages.AddText(why);
    messages.Show();
    progress.CloseWindowIfAsked();
}

// ---------------------------------------------------------------- plain grid hooks

QString TDataGrid::CopyTextOf(int col, int row) const { return CellContent(col, row).text; }

bool TDataGrid::BeginPasteLine(int, int row)
{
    const TGridLayout layout = Layout();
    return row >= layout.FirstDataRow() && row <= layout.LastDataRow();
}

bool TDataGrid::CanPasteCell(int col, int row) const
{
    return col >= fixedCols_ && col < ColCount() && row >= FixedRows() && row != FooterRow() && row < rowCount_;
}

bool TDataGrid::PasteCell(int col, int row, const QString& text)
{
    SetCells(col, row, text);
    return true;
}

void TDataGrid::PasteEnded(bool wroteAny)
{
    InvalidateGrid();
    if (std::uncaught_exceptions() == 0 || wroteAny)
        RecalculateFooter();
}
