#pragma once
// A press whose release a modal box took.
//
// A click on a control first gives it the keyboard focus, and that focus
// change can end work elsewhere that shows a message box: a cell edit that
// the database refuses ends when a check box or a button takes the focus.
// The box runs its own event loop inside the delivery of the press, and the
// user's release of the mouse button goes to that loop while the box is
// up. When the box closes, the press reaches the control that was clicked,
// but its release never comes: the control stays drawn pressed and the
// click never takes effect.
//
// The toolkit follows the mouse buttons as it processes them, so a press
// whose button is already up again when the control receives it had its
// release taken by a loop in between. The controls of the forms layer then
// complete the click themselves, as the release would have done: the user
// clicked the control, and nothing the box said cancels that click. Unless
// the work the focus change ended took the focus back to go on (an edit that
// stays open with a text its field refused): the click is then dropped, as
// the edit has not ended, and the control is drawn up again.

class QAbstractButton;
class QMouseEvent;

// True when `press` (a mouse button press being delivered) finds its button
// released already: a nested event loop consumed the release.
bool ReleaseTakenDuringPress(const QMouseEvent& press);

// Delivers the release that `press` lost to `button`, after the button has
// taken the press: a release over the button clicks it (toggling a check
// box and firing its clicked signal), as it does for a whole click. When
// the focus the press gave the button has gone back elsewhere in its
// window, the click is dropped and the button is only drawn up again.
void DeliverLostRelease(QAbstractButton& button, const QMouseEvent& press);
