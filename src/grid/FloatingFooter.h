#pragma once
// TFloatingFooter: the footer strip at the bottom of the grid. While it is
// Visible the grid's last row is the footer row, drawn as a strip pinned to
// the bottom edge. Its calculations come with the footer's own work; here
// it is the strip and its row.

#include "Colors.h"

#include <functional>

class TFloatingFooter
{
public:
    bool Visible() const { return visible_; }
    // Stores the value and, when it changed, tells the grid (OnVisibleChanged),
    // which takes its row count again.
    void SetVisible(bool visible)
    {
        if (visible == visible_)
            return;
        visible_ = visible;
        if (OnVisibleChanged)
            OnVisibleChanged();
    }

    // Background of the strip under the columns.
    TColor Color = clBtnFace;
    // A one-pixel line along the strip's top edge; clNone draws none.
    TColor BorderColor = clNone;

    std::function<void()> OnVisibleChanged;

private:
    bool visible_ = false;
};
