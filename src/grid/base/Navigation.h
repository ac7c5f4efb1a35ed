#pragma once
// TNavigation: the grid's settings for keyboard navigation and for inserting
// and deleting records from the keyboard. Plain settings read by the grid at
// the next key or click; only AdvanceInsert tells the grid when it changes.

#include <functional>

enum TAdvanceDirection { adLeftRight = 0, adTopBottom = 1, adLeftRightInRow = 2, adTopBottomInCol = 3 };
enum TInsertPosition { pInsertBefore = 0, pInsertAfter = 1 };

class TNavigation
{
public:
    bool AdvanceOnEnter = false;
    bool AdvanceAutoEdit = true;
    bool AdvanceOnEnterLoop = true;
    bool AdvanceSkipReadOnlyCells = true;
    TAdvanceDirection AdvanceDirection = adLeftRight;
    bool AllowInsertRow = false;
    bool AllowDeleteRow = false;
    TInsertPosition InsertPosition = pInsertBefore;
    bool TabToNextAtEnd = false;
    bool ComboGetUpDown = true;
    // Paste may add empty columns at the right edge for a line with more
    // fields than columns.
    bool AllowClipboardColGrow = true;

    bool AdvanceInsert() const { return advanceInsert_; }
    // Stores the value and, when it changed, calls OnAdvanceInsertChanged.
    void SetAdvanceInsert(bool value);

    // Bound by the owning grid.
    std::function<void()> OnAdvanceInsertChanged;

private:
    bool advanceInsert_ = false;
};
