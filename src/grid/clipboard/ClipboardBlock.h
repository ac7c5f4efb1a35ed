#pragma once
// Block text: the tab-separated text in which the grid's Copy puts a block
// of cells on the clipboard and from which Paste reads one. Plain functions
// and a writer; no widget, no clipboard.
//
// Written form (Copy):
// - one tab between neighbouring cells of a row, none after the last;
// - CR LF after every row, the last included, when the block has two or
//   more rows; no row end at all for a block of one row;
// - a cell text that holds a tab, a CR or an LF, or starts with a double
//   quote, is enclosed in double quotes: every CR in it becomes LF (so CR LF
//   becomes two LFs) and every double quote in it is doubled, as
//   spreadsheet programs write such cells; any other cell text is written
//   unchanged. The grid draws no rich text, so a cell text holding "{\" is
//   its own plain text and is copied unchanged too.
//
// Reading (Paste), one set of rules for every text, whoever wrote it:
// - line ends: a text that holds a CR has its lines end at every CR (an LF
//   right after it belongs to the line end); a text without any CR has its
//   lines end at every LF;
// - fields end at every tab;
// - a field is quoted when it starts with a double quote and a closing
//   quote stands right before a tab, a line end or the end of the text;
//   inside it two quotes stand for one, and tabs and line breaks stay in
//   the cell. A quoted field that holds an LF has its vertical tabs
//   (code 11) made CR LF;
// - any other field runs to the next tab or line end and is cleaned as
//   CleanQuotedField says.
// The piece after the last line end is a line like the others, except that
// an empty last field in it is not written, so a text ending with a line end
// gives no extra line.
//
// So the grid's own copy reads back the same whether or not another program
// has taken the clipboard over in between, and whatever line ends it holds:
// every cell comes back with its CRs made LFs.

#include <QString>
#include <QStringList>

#include <vector>

// One line of pasted text: its fields, in order. Every field is written.
using TBlockLine = QStringList;
using TBlockLines = std::vector<TBlockLine>;

// Builds the block text of a block of `rowCount` rows, cell by cell.
class TBlockWriter
{
public:
    // `expectedSize` is a hint for the text's size in characters.
    explicit TBlockWriter(int rowCount, qsizetype expectedSize = 0);

    // Appends the cell `text` (raw cell text: the writer quotes it).
    void AddCell(const QString& text);
    // Ends the current row.
    void EndRow();
    // The block text so far.
    const QString& Text() const { return text_; }

private:
    QString text_;
    bool rowEnds_;
    bool rowStarted_ = false;
};

// The written form of one cell's text (quoted as AddCell says).
QString BlockCellText(const QString& text);

// The cleaning of a field that is not quoted: a field holding an LF loses a
// double quote at its start; then, if the first double quote left is its
// last character, that one goes too; then every vertical tab (code 11)
// becomes CR LF. Fields without an LF come back unchanged.
QString CleanQuotedField(const QString& field);

// Cuts `text` into lines and fields by the reading rules above.
TBlockLines ParseBlockText(const QString& text);
