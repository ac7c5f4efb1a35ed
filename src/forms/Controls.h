#pragma once
// Helpers that every control of a stored design uses: placement, names and
// the tab order.
//
// Tab order: each control that takes part carries its TabOrder number; once
// a form's controls exist, ApplyTabOrder chains them into Qt's focus chain in
// ascending order. Controls that never take the focus (Qt::NoFocus, such as
// the navigator) keep their number but Tab passes them by.

class QWidget;

// Places `control` at (left, top) of its parent's client area, with the
// given size.
void SetBounds(QWidget* control, int left, int top, int width, int height);

void SetTabOrder(QWidget* control, int order);
// The control's TabOrder, or -1 when it has none.
int TabOrder(const QWidget* control);

// Orders the focus chain of `parent`'s direct children that have a
// TabOrder, ascending (equal numbers keep their creation order).
void ApplyTabOrder(QWidget* parent);
