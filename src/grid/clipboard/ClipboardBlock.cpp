// The block text of the grid's Copy and Paste (the form is described in
// ClipboardBlock.h).
//
// Writing appends each cell to one growing text; a cell that needs quotes
// is copied with its CRs turned into LFs and its quotes doubled. Reading
// walks the text once, field by field: at the start of each field it
// decides whether the field is a well-formed quoted one, and otherwise
// reads it up to the next tab or line end.

#include "ClipboardBlock.h"

namespace {

constexpr QChar kTab = QLatin1Char('\t');
constexpr QChar kLineFeed = QLatin1Char('\n');
constexpr QChar kCarriageReturn = QLatin1Char('\r');
constexpr QChar kQuote = QLatin1Char('"');
constexpr QChar kVerticalTab = QChar(11);

bool NeedsQuotes(const QString& text)
{
    if (text.startsWith(kQuote))
        return true;
    for (const QChar ch : text) {
        if (ch == kTab || ch == kCarriageReturn || ch == kLineFeed)
            return true;
    }
    return false;
}

// How the lines of one text end: at CR when it holds one, at LF otherwise.
class TLineEnds
{
public:
    explicit TLineEnds(const QString& text) : end_(text.contains(kCarriageReturn) ? kCarriageReturn : kLineFeed) {}
    bool IsEnd(QChar ch) const { return ch == end_; }
    bool EndsField(QChar ch) const { return ch == kTab || ch == end_; }
    // The index after the line end at `at` (an LF after a CR belongs to it).
    qsizetype After(const QString& text, qsizetype at) const
    {
        ++at;
        if (end_ == kCarriageReturn && at < text.size() && text.at(at) == kLineFeed)
            ++at;
        return at;
    }

private:
    QChar end_;
};

// The last piece of a text: its empty last field is not written, and a
// piece left without fields is no line.
void AddLastLine(TBlockLines& lines, TBlockLine& line)
{
    if (!line.isEmpty() && line.constLast().isEmpty())
        line.removeLast();
    if (!line.isEmpty())
        lines.push_back(std::move(line));
}

// Reads a quoted field whose opening quote is at `open`. On success `field`
// holds its text (doubled quotes made single) and `next` the index right
// after the closing quote (a tab, a line end or the end). False when no
// closing quote stands right before a tab, a line end or the end: a quote
// followed by anything else (but a second quote) makes the field an
// ordinary one. `lastQuote` is the index of the text's last quote, so that
// a field whose opening quote is the last one fails at once.
bool ReadQuotedField(const QString& text, qsizetype open, qsizetype lastQuote, const TLineEnds& ends,
                     QString& field, qsizetype& next)
{
    if (open >= lastQuote)
        return false;
    const qsizetype n = text.size();
    field.clear();
    qsizetype chunk = open + 1;
    qsizetype j = open;
    for (;;) {
        j = text.indexOf(kQuote, j + 1);
        if (j < 0)
            return false;
        field.append(QStringView(text).mid(chunk, j - chunk));
        if (j + 1 < n && text.at(j + 1) == kQuote) {
            field.append(kQuote);
            ++j;
            chunk = j + 1;
            continue;
        }
        if (j + 1 == n || ends.EndsField(text.at(j + 1))) {
            next = j + 1;
            return true;
        }
        return false;
    }
}

} // namespace

TBlockWriter::TBlockWriter(int rowCount, qsizetype expectedSize) : rowEnds_(rowCount >= 2)
{
    if (expectedSize > 0)
        text_.reserve(expectedSize);
}

void TBlockWriter::AddCell(const QString& text)
{
    if (rowStarted_)
        text_.append(kTab);
    rowStarted_ = true;
    if (!NeedsQuotes(text)) {
        text_.append(text);
        return;
    }
    text_.append(kQuote);
    for (const QChar ch : text) {
        if (ch == kCarriageReturn)
            text_.append(kLineFeed);
        else if (ch == kQuote)
            text_.append(QLatin1String("\"\""));
        else
            text_.append(ch);
    }
    text_.append(kQuote);
}

void TBlockWriter::EndRow()
{
    if (rowEnds_)
        text_.append(QLatin1String("\r\n"));
    rowStarted_ = false;
}

QString BlockCellText(const QString& text)
{
    TBlockWriter writer(1, text.size() + 2);
    writer.AddCell(text);
    return writer.Text();
}

QString CleanQuotedField(const QString& field)
{
    if (!field.contains(kLineFeed))
        return field;
    QString result = field;
    if (result.startsWith(kQuote))
        result.remove(0, 1);
    const qsizetype quote = result.indexOf(kQuote);
    if (quote >= 0 && quote == result.size() - 1)
        result.chop(1);
    result.replace(kVerticalTab, QLatin1String("\r\n"));
    return result;
}

TBlockLines ParseBlockText(const QString& text)
{
    const TLineEnds ends(text);
    const qsizetype lastQuote = text.lastIndexOf(kQuote);
    TBlockLines lines;
    TBlockLine line;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (;;) {
        QString field;
        qsizetype next = start;
        if (start < n && text.at(start) == kQuote && ReadQuotedField(text, start, lastQuote, ends, field, next)) {
            if (field.contains(kLineFeed))
                field.replace(kVerticalTab, QLatin1String("\r\n"));
        } else {
            next = start;
            while (next < n && !ends.EndsField(text.at(next)))
                ++next;
            field = CleanQuotedField(text.mid(start, next - start));
        }
        line.append(std::move(field));
        if (next >= n) {
            AddLastLine(lines, line);
            return lines;
        }
        if (ends.IsEnd(text.at(next))) {
            lines.push_back(std::move(line));
            line = TBlockLine();
            start = ends.After(text, next);
        } else {
            start = next + 1;
        }
    }
}
