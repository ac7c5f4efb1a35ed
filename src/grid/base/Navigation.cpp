/*
 * Stores AdvanceInsert and calls the bound handler only on change.
 */
#include "Navigation.h"

void TNavigation::SetAdvanceInsert(bool value)
{
    if (value == advanceInsert_)
        return;
    advanceInsert_ = value;
    if (OnAdvanceInsertChanged)
        OnAdvanceInsertChanged();
}
