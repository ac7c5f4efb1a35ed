// The block text of Copy and Paste: the writer, the two sets of reading
// rules, and randomized round trips (fixed seed) against what the rules say
// survives. Built twice, the second time with AddressSanitizer.

#include "ClipboardBlock.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<QStringList>;

std::string Show(const QString& text)
{
    std::string out;
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case 11: out += "\\v"; break;
        default: out += QString(ch).toStdString();
        }
    }
    return out;
}

std::string Show(const TBlockLines& lines)
{
    std::string out;
    for (const TBlockLine& line : lines) {
        out += "[";
        for (int i = 0; i < line.size(); ++i)
            out += (i ? "|" : "") + Show(line[i]);
        out += "]";
    }
    return out;
}

QString Write(const Rows& rows)
{
    TBlockWriter writer(int(rows.size()));
    for (const QStringList& row : rows) {
        for (const QString& cell : row)
            writer.AddCell(cell);
        writer.EndRow();
    }
    return writer.Text();
}

// ---------------------------------------------------------------- writing

struct WriteCase {
    const char* name;
    Rows rows;
    QString text;
};

TEST(ClipboardBlock, WrittenForm)
{
    const WriteCase cases[] = {
        {"one cell has no row end", {{"Germany"}}, "Germany"},
        {"one row of three", {{"a", "b", "c"}}, "a\tb\tc"},
        {"two rows of three", {{"a", "b", "c"}, {"d", "e", "f"}}, "a\tb\tc\r\nd\te\tf\r\n"},
        {"CR LF in a cell: quoted, two LFs", {{"a\r\nb"}}, "\"a\n\nb\""},
        {"lone CR: quoted, quotes inside kept", {{"say \"x\"\rend"}}, "\"say \"x\"\nend\""},
        {"tabs, LFs, quotes, tags unchanged", {{"a\tb", "c\nd", "\"q\"", "<b>x</b>"}}, "a\tb\tc\nd\t\"q\"\t<b>x</b>"},
        {"rich-text look is plain text here", {{"{\\rtf1 x}"}}, "{\\rtf1 x}"},
        {"empty cells of a closed table", {{"", ""}, {"", ""}}, "\t\r\n\t\r\n"},
        {"one empty cell", {{""}}, ""},
    };
    for (const WriteCase& c : cases)
        EXPECT_EQ(Show(Write(c.rows)), Show(c.text)) << c.name;
    EXPECT_EQ(Show(BlockCellText("x\ry")), Show("\"x\ny\""));
}

// ---------------------------------------------------------------- reading

struct ReadCase {
    const char* name;
    QString text;
    bool ownCopy;
    TBlockLines lines;
};

TEST(ClipboardBlock, Reading)
{
    const ReadCase cases[] = {
        // The block rules (own copies, and any text holding a CR).
        {"single value", "12.5", true, {{"12.5"}}},
        {"rows end with CR LF", "a\tb\r\nc\td\r\n", true, {{"a", "b"}, {"c", "d"}}},
        {"last piece without line end", "a\r\nb", true, {{"a"}, {"b"}}},
        {"lone CR ends a line", "a\rb\r", true, {{"a"}, {"b"}}},
        {"empty line in the middle", "5\r\n\r\n7", true, {{"5"}, {""}, {"7"}}},
        {"empty fields between tabs", "\t\tx\r\n", true, {{"", "", "x"}}},
        {"empty last field of last piece", "a\t", true, {{"a"}}},
        {"empty last field of an ended line", "a\t\r\n", true, {{"a", ""}}},
        {"quoted CR LF cell", "\"a\n\nb\"", true, {{"a\n\nb"}}},
        {"own copy: LF stays in the cell", "abc\n", true, {{"abc\n"}}},
        {"own copy: LF lines are one line", "a\nb\tc\nd", true, {{"a\nb", "c\nd"}}},
        {"quotes kept without LF", "\"q\"", true, {{"\"q\""}}},
        {"inner quote keeps the last one", "\"a\"b\nc\"", true, {{"a\"b\nc\""}}},
        {"vertical tab becomes CR LF", "x\n\vy", true, {{"x\n\r\ny"}}},
        {"other program with CR: block rules", "1\r\n2\n3\r\n", false, {{"1"}, {"2\n3"}}},
        // The line-feed rules (other programs, no CR).
        {"LF lines with final LF", "a\tb\nc\td\n", false, {{"a", "b"}, {"c", "d"}}},
        {"LF lines without final LF", "a\tb\nc\td", false, {{"a", "b"}, {"c", "d"}}},
        {"lone value", "42", false, {{"42"}}},
        {"lone value with LF", "42\n", false, {{"42"}}},
        {"empty line kept", "5\n\n7\n", false, {{"5"}, {""}, {"7"}}},
        {"quoted multi-line cell", "\"a\nb\"\tc\n", false, {{"a\nb", "c"}}},
        {"doubled quotes", "\"say \"\"hi\"\"\"\tx", false, {{"say \"hi\"", "x"}}},
        {"quoted tab", "\"a\tb\"\tc", false, {{"a\tb", "c"}}},
        {"empty quoted field", "\"\"\tx", false, {{"", "x"}}},
        {"quote inside a field is ordinary", "5\" wheel\tx", false, {{"5\" wheel", "x"}}},
        {"no closing quote: ordinary", "\"abc\tx\n", false, {{"\"abc", "x"}}},
        {"quote followed by text: ordinary", "\"a\"b\tc", false, {{"\"a\"b", "c"}}},
        {"only a line feed", "\n", false, {{""}}},
    };
    for (const ReadCase& c : cases) {
        const TBlockLines lines = ParseBlockText(c.text, BlockSourceOf(c.text, c.ownCopy));
        EXPECT_EQ(Show(lines), Show(c.lines)) << c.name;
    }
}

TEST(ClipboardBlock, CleaningOfFieldsWithLineFeeds)
{
    const std::pair<QString, QString> cases[] = {
        {"\"a\nb\"", "a\nb"},     {"a\nb\"", "a\nb"},       {"\"a\nb", "a\nb"},
        {"a\"x\nb\"", "a\"x\nb\""}, {"\"\"\n", "\"\n"},     {"no line feed \"", "no line feed \""},
        {"v\v\n", "v\r\n\n"},
    };
    for (const auto& [field, cleaned] : cases)
        EXPECT_EQ(Show(CleanQuotedField(field)), Show(cleaned)) << Show(field);
}

// ---------------------------------------------------------------- random round trips

// Random cell texts made of the characters that matter to the block text.
class TCellMaker
{
public:
    explicit TCellMaker(std::uint32_t seed) : random_(seed) {}

    QString Cell(bool allowCarriageReturn)
    {
        const int kind = Pick(10);
        if (kind == 0)
            return {};
        if (kind == 1)
            return QStringLiteral("{\\rtf1 x}");
        const int length = kind == 2 ? 500 + Pick(1500) : 1 + Pick(8);
        QString text;
        for (int i = 0; i < length; ++i) {
            switch (Pick(12)) {
            case 0: text += QLatin1Char('\t'); break;
            case 1: text += allowCarriageReturn ? QLatin1Char('\r') : QLatin1Char('x'); break;
            case 2: text += QLatin1Char('\n'); break;
            case 3: text += QLatin1Char('"'); break;
            case 4: text += QChar(11); break;
            case 5: text += QString::fromUcs4(U"\U0001F697"); break;  // outside the BMP
            case 6: text += QChar(0x00E9); break;
            default: text += QChar(QLatin1Char('a' + Pick(26)));
            }
        }
        return text;
    }

    Rows Block()
    {
        Rows rows(1 + Pick(4));
        const int cols = 1 + Pick(4);
        for (QStringList& row : rows)
            for (int c = 0; c < cols; ++c)
                row << QString();
        return rows;
    }

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

private:
    std::mt19937 random_;
};

// What the rules give back for the grid's own copy of `rows` read again:
// a row's fields are its cells' written forms joined by tabs and cut at
// every tab; a field holding an LF loses a quote at its start, then a first
// quote that is its last character, and its vertical tabs become CR LF; a
// CR LF in a cell thus comes back as two LFs. A one-row block has no row
// end, so its empty last field is not written.
TBlockLines ExpectedAfterOwnCopy(const Rows& rows)
{
    TBlockLines lines;
    for (const QStringList& row : rows) {
        QStringList forms;
        for (QString cell : row) {
            if (cell.contains(QLatin1Char('\r')))
                cell = QLatin1Char('"') + cell.replace(QLatin1Char('\r'), QLatin1Char('\n')) + QLatin1Char('"');
            forms << cell;
        }
        TBlockLine line;
        for (QString field : forms.join(QLatin1Char('\t')).split(QLatin1Char('\t'))) {
            if (field.contains(QLatin1Char('\n'))) {
                if (field.startsWith(QLatin1Char('"')))
                    field = field.mid(1);
                if (field.indexOf(QLatin1Char('"')) == field.size() - 1 && field.endsWith(QLatin1Char('"')))
                    field.chop(1);
                field.replace(QChar(11), QStringLiteral("\r\n"));
            }
            line << field;
        }
        lines.push_back(line);
    }
    if (rows.size() == 1) {
        if (lines.back().constLast().isEmpty())
            lines.back().removeLast();
        if (lines.back().isEmpty())
            lines.clear();
    }
    return lines;
}

TEST(ClipboardBlock, OwnCopyRoundTripKeepsWhatTheRulesLetSurvive)
{
    TCellMaker maker(20261214);
    for (int round = 0; round < 1500; ++round) {
        Rows rows = maker.Block();
        for (QStringList& row : rows)
            for (QString& cell : row)
                cell = maker.Cell(true);
        const QString text = Write(rows);
        const TBlockLines lines = ParseBlockText(text, BlockSourceOf(text, true));
        ASSERT_EQ(Show(lines), Show(ExpectedAfterOwnCopy(rows))) << "round " << round << ": " << Show(text);
    }
}

// Text written the way spreadsheets and editors on this platform write it:
// cells joined by tabs, lines by LF, a cell with a tab, an LF or a quote in
// quotes with its quotes doubled.
QString WriteAsOtherPrograms(const Rows& rows, bool finalLineFeed)
{
    QStringList lines;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (QString cell : row) {
            if (cell.contains(QLatin1Char('\t')) || cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('"')))
                cell = QLatin1Char('"') + cell.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
            cells << cell;
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + (finalLineFeed ? QStringLiteral("\n") : QString());
}

TEST(ClipboardBlock, OtherProgramsTextComesBackCellForCell)
{
    TCellMaker maker(7);
    for (int round = 0; round < 1500; ++round) {
        Rows rows = maker.Block();
        for (QStringList& row : rows)
            for (QString& cell : row)
                cell = maker.Cell(false);
        const bool finalLineFeed = maker.Pick(2) == 0;
        const QString text = WriteAsOtherPrograms(rows, finalLineFeed);
        if (text.isEmpty())
            continue;  // nothing to paste
        // Every cell comes back, except that without a final LF the last
        // line's empty last cell is not written (and an emptied line is none).
        TBlockLines expected(rows.begin(), rows.end());
        if (!finalLineFeed) {
            if (expected.back().constLast().isEmpty())
                expected.back().removeLast();
            if (expected.back().isEmpty())
                expected.pop_back();
        }
        ASSERT_EQ(BlockSourceOf(text, false), TBlockSource::LineFeeds);
        const TBlockLines lines = ParseBlockText(text, TBlockSource::LineFeeds);
        ASSERT_EQ(Show(lines), Show(expected)) << "round " << round << ": " << Show(text);
    }
}

} // namespace
