/*
 * Opens a session with all texts equal, so NeedsWrite() starts false, and keeps its cell through
 * column moves.
 */
#include "EditSession.h"

#include "GridSelection.h"

void TEditSession::Open(TGridCoord cell, const QString& originalText)
{
    open_ = true;
    cell_ = cell;
    original_ = text_ = written_ = originalText;
}

void TEditSession::ColumnMoved(int from, int to)
{
    cell_.col = ColumnAfterMove(cell_.col, from, to);
}
