/*
 * Works out, for each footer cell with text, which run of neighbouring cells its figure is drawn
 * across. The shared taken array starts with every cell that shows text, so a figure grows only
 * into empty, non-fixed cells, and each cell joins at most one span; cells are claimed left to
 * right, so an earlier figure wins a contested cell.
 */
#include "FooterOverflow.h"

std::vector<TFooterSpan> FooterSpans(const std::vector<TFooterTextCell>& cells,
                                     const std::function<bool(const QString& text, int width)>& fits)
{
    const int count = int(cells.size());
    std::vector<bool> taken(count, false);
    for (int i = 0; i < count; ++i)
        taken[i] = !cells[i].text.isEmpty();
    // Indices outside the strip count as not free, so growth stops at either end.
    auto free = [&](int i) { return i >= 0 && i < count && !taken[i] && !cells[i].fixed; };

    std::vector<TFooterSpan> spans;
    for (int i = 0; i < count; ++i) {
        const TFooterTextCell& cell = cells[i];
        if (cell.text.isEmpty())
            continue;
        const bool right = cell.alignment.testFlag(Qt::AlignRight);
        const bool centred = cell.alignment.testFlag(Qt::AlignHCenter);
        const bool growLeft = right || centred;
        const bool growRight = !right;
        int first = i;
        int last = i;
        auto width = [&] { return cells[last].rect.right() - cells[first].rect.left() + 1; };
        while (!fits(cell.text, width())) {
            // A centred figure takes a cell on each side in turn, the left
            // one first; the others only on their open side.
            bool grew = false;
            if (growLeft && free(first - 1)) {
                taken[--first] = true;
                grew = true;
            }
            // A centred figure in cell 3, with cells 2 and 4 empty, takes cell 2 first and takes
            // cell 4 as well only if it still does not fit.
            if (growRight && (!grew || centred) && !fits(cell.text, width()) && free(last + 1)) {
                taken[++last] = true;
                grew = true;
            }
            // When neither side could grow, the span stays as it is even though the text still
            // does not fit.
            if (!grew)
                break;
        }
        spans.push_back({first, last, QRect(cells[first].rect.topLeft(), cells[last].rect.bottomRight())});
    }
    return spans;
}
