#pragma once
// TControlLook: the grid's settings for the look of its drop-down and spin
// editors. Plain settings read when an editor opens.

class TControlLook
{
public:
    // The most entries a combo editor's list shows before it scrolls.
    int DropDownCount = 8;
    // Kept for the stored design; the grid's lists open only on request and
    // the spin arrows show only while the spin editor is open.
    bool DropDownAlwaysVisible = false;
    bool SpinButtonsAlwaysVisible = false;
};
