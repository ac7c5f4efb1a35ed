#pragma once
// Block text: the tab-separated text in which the grid's Copy puts a block
// of cells on the clipboard and from which Paste reads one. Plain functions
// and a writer; no widget, no clipboard.
//
// Written form (Copy):
// - one tab between neighbouring cells of a row, none after the last;
// - CR LF after every row, the last included, when the block has two or
//   more rows; no row end at all for a block of one row;
// - a cell text holding a CR: every CR becomes LF and the whole text is
//   enclosed in double quotes (quotes inside are not doubled); any other
//   cell text is written unchanged. The grid draws no rich text, so a cell
//   text holding "{\" is its own plain text and is copied unchanged too.
//
// Reading (Paste) knows two sources:
// - TBlockSource::Block: the grid's own last copy, or any text that holds
//   a CR. Lines end at every CR (an LF right after it belongs to the line
//   end); fields end at every tab; a field holding an LF is cleaned
//   (CleanQuotedField).
// - TBlockSource::LineFeeds: text from another program without any CR, as
//   programs on this platform write it. Lines end at every LF; a field
//   counts as quoted only when it begins with a double quote and a closing
//   quote stands right before a tab, an LF or the end; inside it two quotes
//   stand for one and LFs stay in the cell. Any other quote is ordinary.
// Either way the piece after the last line end is a line like the others,
// except that an empty last field in it is not written, so a text ending
// with a line end gives no extra line.

#include <QString>
#include <QStringList>

#include <vector>

// One line of pasted text: its fields, in order. Every field is written.
using TBlockLine = QStringList;
using TBlockLines = std::vector<TBlockLine>;

enum class TBlockSource {
    Block,      // the grid's own copies, and text holding a carriage return
    LineFeeds,  // text of other programs without any carriage return
};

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

// The written form of one cell's text (quoted when it holds a CR).
QString BlockCellText(const QString& text);

// Step 7 of reading a block: a field holding an LF loses a double quote at
// its start; then, if the first double quote left is its last character,
// that one goes too; then every vertical tab (code 11) becomes CR LF.
// Fields without an LF come back unchanged.
QString CleanQuotedField(const QString& field);

// Which rules read `text`: Block for the grid's own last copy and for any
// text holding a CR, LineFeeds otherwise.
TBlockSource BlockSourceOf(const QString& text, bool ownCopy);

// Cuts `text` into lines and fields by the rules of `source`.
TBlockLines ParseBlockText(const QString& text, TBlockSource source);
