// The block text of the grid's Copy and Paste (the form is described in
// ClipboardBlock.h).
//
// Writing appends each cell to one growing text; only a cell holding a CR
// is copied with its CRs turned into LFs and put in quotes. Reading walks
// the text once: the block rules cut lines at CR and fields at tab and then
// clean the fields that hold an LF; the line-feed rules decide at the start
// of each field whether it is a well-formed quoted field and otherwise read
// it up to the next tab or LF.

#include "ClipboardBlock.h"

namespace {

constexpr QChar kTab = QLatin1Char('\t');
constexpr QChar kLineFeed = QLatin1Char('\n');
constexpr QChar kCarriageReturn = QLatin1Char('\r');
constexpr QChar kQuote = QLatin1Char('"');
constexpr QChar kVerticalTab = QChar(11);

// The last piece of a text: its empty last field is not written, and a
// piece left without fields is no line.
void AddLastLine(TBlockLines& lines, TBlockLine& line)
{
    if (!line.isEmpty() && line.constLast().isEmpty())
        line.removeLast();
    if (!line.isEmpty())
        lines.push_back(std::move(line));
}

TBlockLines ParseCarriageReturnLines(const QString& text)
{
    TBlockLines lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (;;) {
        qsizetype end = text.indexOf(kCarriageReturn, start);
        const bool last = end < 0;
        if (last)
            end = n;
        TBlockLine line;
        qsizetype fieldStart = start;
        for (;;) {
            // Searched within the line only: a line without tabs must not
            // send the search through the rest of the text.
            qsizetype tab = QStringView(text).mid(fieldStart, end - fieldStart).indexOf(kTab);
            tab = tab < 0 ? end : fieldStart + tab;
            line.append(CleanQuotedField(text.mid(fieldStart, tab - fieldStart)));
            if (tab == end)
                break;
            fieldStart = tab + 1;
        }
        if (last) {
            AddLastLine(lines, line);
            return lines;
        }
        lines.push_back(std::move(line));
        start = end + 1;
        if (start < n && text.at(start) == kLineFeed)
            ++start;
    }
}

// Reads a quoted field whose opening quote is at `open`. On success `field`
// holds its text (doubled quotes made single) and `next` the index right
// after the closing quote (a tab, an LF or the end). False when no closing
// quote stands right before a tab, an LF or the end.
bool ReadQuotedField(const QString& text, qsizetype open, QString& field, qsizetype& next)
{
    const qsizetype n = text.size();
    field.clear();
    qsizetype chunk = open + 1;
    for (qsizetype j = open + 1; j < n; ++j) {
        if (text.at(j) != kQuote)
            continue;
        field.append(QStringView(text).mid(chunk, j - chunk));
        if (j + 1 < n && text.at(j + 1) == kQuote) {
            field.append(kQuote);
            ++j;
            chunk = j + 1;
            continue;
        }
        if (j + 1 == n || text.at(j + 1) == kTab || text.at(j + 1) == kLineFeed) {
            next = j + 1;
            return true;
        }
        return false;
    }
    return false;
}

TBlockLines ParseLineFeedLines(const QString& text)
{
    TBlockLines lines;
    TBlockLine line;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (;;) {
        QString field;
        qsizetype next = start;
        if (!(start < n && text.at(start) == kQuote && ReadQuotedField(text, start, field, next))) {
            next = start;
            while (next < n && text.at(next) != kTab && text.at(next) != kLineFeed)
                ++next;
            field = text.mid(start, next - start);
        }
        line.append(std::move(field));
        if (next >= n) {
            AddLastLine(lines, line);
            return lines;
        }
        if (text.at(next) == kLineFeed) {
            lines.push_back(std::move(line));
            line = TBlockLine();
        }
        start = next + 1;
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
    if (!text.contains(kCarriageReturn)) {
        text_.append(text);
        return;
    }
    text_.append(kQuote);
    const qsizetype from = text_.size();
    text_.append(text);
    QChar* data = text_.data();
    for (qsizetype i = from; i < text_.size(); ++i) {
        if (data[i] == kCarriageReturn)
            data[i] = kLineFeed;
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

TBlockSource BlockSourceOf(const QString& text, bool ownCopy)
{
    return ownCopy || text.contains(kCarriageReturn) ? TBlockSource::Block : TBlockSource::LineFeeds;
}

TBlockLines ParseBlockText(const QString& text, TBlockSource source)
{
    return source == TBlockSource::Block ? ParseCarriageReturnLines(text) : ParseLineFeedLines(text);
}
