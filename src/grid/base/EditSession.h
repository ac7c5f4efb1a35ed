#pragma once
// TEditSession: the grid's side of an in-place edit, apart from the editor
// widget. It holds the edited cell, the text the cell had before editing,
// the pending text (the editor's text as the user types) and the text that
// last reached the field.
//
//            Open(cell, text)                    Close()
//   closed -------------------> open ------------------------> closed
//                               |  ^
//               SetText(text)   |  |  MarkWritten()
//               (pending value) v  |  (the text reached the field)
//
// NeedsWrite() is true while the pending text differs from what last
// reached the field (at opening: from the text before editing).

#include "GridTypes.h"

#include <QString>

class TEditSession
{
public:
    bool IsOpen() const { return open_; }
    // The edited cell. REQUIRES: IsOpen().
    TGridCoord Cell() const { return cell_; }

    void Open(TGridCoord cell, const QString& originalText);
    void Close() { open_ = false; }

    void SetText(const QString& text) { text_ = text; }
    const QString& Text() const { return text_; }
    const QString& OriginalText() const { return original_; }
    bool Changed() const { return text_ != original_; }
    bool NeedsWrite() const { return open_ && text_ != written_; }
    void MarkWritten() { written_ = text_; }

    // Column `from` moved to `to`: the edited cell follows its column.
    void ColumnMoved(int from, int to);

private:
    bool open_ = false;
    TGridCoord cell_;
    QString original_;
    QString text_;
    QString written_;
};
