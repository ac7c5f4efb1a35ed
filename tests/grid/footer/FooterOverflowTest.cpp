// Footer figures that do not fit their cell run on into empty neighbouring
// cells on the side their alignment leaves open (FooterSpans).

#include "FooterOverflow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kCellWidth = 20;

// A strip from tokens: "#" a fixed cell, "." an empty cell, "R:text",
// "L:text", "C:text" a cell showing text aligned right, left, centred.
std::vector<TFooterTextCell> Strip(const std::vector<std::string>& tokens)
{
    std::vector<TFooterTextCell> cells;
    int x = 0;
    for (const std::string& token : tokens) {
        TFooterTextCell cell;
        cell.rect = QRect(x, 100, kCellWidth, 22);
        x += kCellWidth;
        cell.fixed = token == "#";
        if (token.size() > 2) {
            cell.text = QString::fromStdString(token.substr(2));
            cell.alignment = token[0] == 'R' ? Qt::AlignRight : token[0] == 'C' ? Qt::AlignHCenter : Qt::AlignLeft;
        }
        cells.push_back(cell);
    }
    return cells;
}

// "first-last" of each span, joined by spaces. A text fits when it has at
// most one character per 10 pixels.
std::string Spans(const std::vector<std::string>& tokens)
{
    const std::vector<TFooterTextCell> cells = Strip(tokens);
    std::string out;
    for (const TFooterSpan& span : FooterSpans(cells, [](const QString& text, int width) {
             return text.size() * 10 <= width;
         })) {
        EXPECT_EQ(span.rect, QRect(cells[span.first].rect.topLeft(), cells[span.last].rect.bottomRight()));
        out += (out.empty() ? "" : " ") + std::to_string(span.first) + "-" + std::to_string(span.last);
    }
    return out;
}

struct TCase {
    const char* name;
    std::vector<std::string> strip;
    const char* spans;
};

} // namespace

TEST(FooterSpans, FiguresRunOnIntoEmptyCellsOnTheirOpenSide)
{
    const std::vector<TCase> cases = {
        {"a figure that fits stays in its cell", {"#", ".", "R:12"}, "2-2"},
        {"right-aligned runs on to the left", {"#", ".", "R:1234"}, "1-2"},
        {"it takes as many empty cells as it needs", {"#", ".", ".", ".", "R:12345"}, "2-4"},
        {"a cell that shows a figure stops it", {"#", "R:12", "R:1234"}, "1-1 2-2"},
        {"a fixed cell is never taken in", {"#", "R:123456"}, "1-1"},
        {"still too wide: all the empty cells and no more", {"#", ".", ".", "R:1234567890"}, "1-3"},
        {"right-aligned never runs on to the right", {"#", "R:1234", ".", "."}, "1-1"},
        {"left-aligned runs on to the right", {"#", "L:1234", ".", "R:1"}, "1-2 3-3"},
        {"centred takes a cell on each side", {"#", ".", "C:123456", ".", "."}, "1-3"},
        {"centred with one side shut takes the other", {"#", "R:1", "C:123456", ".", "."}, "1-1 2-4"},
        {"a cell is taken in once", {"#", "L:1234", ".", "R:1234"}, "1-2 3-3"},
        {"empty strip", {"#", ".", "."}, ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Spans(c.strip), c.spans) << c.name;
}
