// The block text of Copy and Paste: the writer, the reading rules under
// both kinds of line ends, and randomized round trips (fixed seed) against
// what the rules say survives. Built twice, the second time with
// AddressSanitizer.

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
        {"lone CR: quoted, quotes inside doubled", {{"say \"x\"\rend"}}, "\"say \"\"x\"\"\nend\""},
        {"tab, LF, leading quote: quoted", {{"a\tb", "c\nd", "\"q\""}}, "\"a\tb\"\t\"c\nd\"\t\"\"\"q\"\"\""},
        {"quote not at the start, tags: unchanged", {{"5\" wheel", "<b>x</b>", "a\"b"}}, "5\" wheel\t<b>x</b>\ta\"b"},
        {"cell of one quote", {{"\""}}, "\"\"\"\""},
        {"quoted cells of a block of rows", {{"a\rb", "c"}, {"d", "e\nf"}}, "\"a\nb\"\tc\r\nd\t\"e\nf\"\r\n"},
        {"rich-text look is plain text here", {{"{\\rtf1 x}"}}, "{\\rtf1 x}"},
        {"empty cells of a closed table", {{"", ""}, {"", ""}}, "\t\r\n\t\r\n"},
        {"one empty cell", {{""}}, ""},
    };
    for (const WriteCase& c : cases)
        EXPECT_EQ(Show(Write(c.rows)), Show(c.text)) << c.name;
    EXPECT_EQ(Show(BlockCellText("x\ry")), Show("\"x\ny\""));
    EXPECT_EQ(Show(BlockCellText("a\"b\rc\"d")), Show("\"a\"\"b\nc\"\"d\""));
}

// ---------------------------------------------------------------- reading

struct ReadCase {
    const char* name;
    QString text;
    TBlockLines lines;
};

TEST(ClipboardBlock, Reading)
{
    const ReadCase cases[] = {
        // Text holding a CR: lines end at CR, an LF after it belongs to it.
        {"single value", "12.5", {{"12.5"}}},
        {"rows end with CR LF", "a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
        {"last piece without line end", "a\r\nb", {{"a"}, {"b"}}},
        {"lone CR ends a line", "a\rb\r", {{"a"}, {"b"}}},
        {"empty line in the middle", "5\r\n\r\n7", {{"5"}, {""}, {"7"}}},
        {"empty fields between tabs", "\t\tx\r\n", {{"", "", "x"}}},
        {"empty last field of last piece", "a\t", {{"a"}}},
        {"two empty last fields keep one", "a\t\t", {{"a", ""}}},
        {"empty last field of an ended line", "a\t\r\n", {{"a", ""}}},
        {"LF inside a line of CR lines stays", "1\r\n2\n3\r\n", {{"1"}, {"2\n3"}}},
        {"quoted cells of CR lines", "\"a\nb\"\t\"c\"\"\"\r\n\"d\te\"\r\n", {{"a\nb", "c\""}, {"d\te"}}},
        {"quoted field keeps a CR LF", "\"a\r\nb\"\tc\r\n", {{"a\r\nb", "c"}}},
        {"closing quote before LF is no closing one here", "\"a\"\nb\r\n", {{"a\"\nb"}}},
        {"unquoted field with LF: cleaned", "\"a\"b\nc\"\r\n", {{"a\"b\nc\""}}},
        {"vertical tab of an unquoted LF field", "x\n\vy\r", {{"x\n\r\ny"}}},
        // Text without a CR: lines end at LF.
        {"LF lines with final LF", "a\tb\nc\td\n", {{"a", "b"}, {"c", "d"}}},
        {"LF lines without final LF", "a\tb\nc\td", {{"a", "b"}, {"c", "d"}}},
        {"lone value with LF", "42\n", {{"42"}}},
        {"empty line kept", "5\n\n7\n", {{"5"}, {""}, {"7"}}},
        {"quoted multi-line cell", "\"a\nb\"\tc\n", {{"a\nb", "c"}}},
        {"quoted cell with a final LF", "\"abc\n\"", {{"abc\n"}}},
        {"doubled quotes", "\"say \"\"hi\"\"\"\tx", {{"say \"hi\"", "x"}}},
        {"quoted tab", "\"a\tb\"\tc", {{"a\tb", "c"}}},
        {"empty quoted field", "\"\"\tx", {{"", "x"}}},
        {"cell of one quote", "\"\"\"\"", {{"\""}}},
        {"vertical tab of a quoted LF field", "\"x\n\vy\"", {{"x\n\r\ny"}}},
        {"vertical tab without LF stays", "\"x\vy\"", {{"x\vy"}}},
        {"quote inside a field is ordinary", "5\" wheel\tx", {{"5\" wheel", "x"}}},
        {"no closing quote: ordinary", "\"abc\tx\n", {{"\"abc", "x"}}},
        {"quote followed by text: ordinary", "\"a\"b\tc", {{"\"a\"b", "c"}}},
        {"only a line feed", "\n", {{""}}},
    };
    for (const ReadCase& c : cases) {
        const TBlockLines lines = ParseBlockText(c.text);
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
// every cell as it was, except that its CRs come back as LFs and, in a cell
// that then holds an LF, its vertical tabs as CR LF. A one-row block has no
// row end, so its empty last field is not written.
TBlockLines ExpectedAfterOwnCopy(const Rows& rows)
{
    TBlockLines lines;
    for (const QStringList& row : rows) {
        TBlockLine line;
        for (QString cell : row) {
            cell.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            if (cell.contains(QLatin1Char('\n')))
                cell.replace(QChar(11), QStringLiteral("\r\n"));
            line << cell;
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
        const TBlockLines lines = ParseBlockText(text);
        ASSERT_EQ(Show(lines), Show(ExpectedAfterOwnCopy(rows))) << "round " << round << ": " << Show(text);
    }
}

// Text written the way spreadsheets and editors write it: cells joined by
// tabs, lines by `lineEnd` (LF, or CR LF), a cell with a tab, an LF or a
// quote in quotes with its quotes doubled.
QString WriteAsOtherPrograms(const Rows& rows, const QString& lineEnd, bool finalLineEnd)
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
    return lines.join(lineEnd) + (finalLineEnd ? lineEnd : QString());
}

TEST(ClipboardBlock, OtherProgramsTextComesBackCellForCell)
{
    TCellMaker maker(7);
    for (int round = 0; round < 1500; ++round) {
        Rows rows = maker.Block();
        for (QStringList& row : rows)
            for (QString& cell : row)
                cell = maker.Cell(false);
        const bool finalLineEnd = maker.Pick(2) == 0;
        const QString lineEnd = maker.Pick(2) == 0 ? QStringLiteral("\n") : QStringLiteral("\r\n");
        const QString text = WriteAsOtherPrograms(rows, lineEnd, finalLineEnd);
        if (text.isEmpty())
            continue;  // nothing to paste
        // Every cell comes back (a cell holding an LF with its vertical
        // tabs as CR LF), except that without a final line end the last
        // line's empty last cell is not written (and an emptied line is
        // none).
        TBlockLines expected(rows.begin(), rows.end());
        for (TBlockLine& line : expected)
            for (QString& cell : line)
                if (cell.contains(QLatin1Char('\n')))
                    cell.replace(QChar(11), QStringLiteral("\r\n"));
        if (!finalLineEnd) {
            if (expected.back().constLast().isEmpty())
                expected.back().removeLast();
            if (expected.back().isEmpty())
                expected.pop_back();
        }
        const TBlockLines lines = ParseBlockText(text);
        ASSERT_EQ(Show(lines), Show(expected)) << "round " << round << ": " << Show(text);
    }
}

} // namespace
