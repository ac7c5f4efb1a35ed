// A press whose release a modal box took: see LostRelease.h.

#include "LostRelease.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>

bool ReleaseTakenDuringPress(const QMouseEvent& press)
{
    // Events sent by code and events other than a press are never treated as losing their release.
    if (press.type() != QEvent::MouseButtonPress || !press.spontaneous())
        return false;
    // mouseButtons() holds the buttons that are down now, so a missing button means its release
    // was already processed.
    return !(QGuiApplication::mouseButtons() & press.button());
}

void DeliverLostRelease(QAbstractButton& button, const QMouseEvent& press)
{
    if (!button.isDown())
        return;
    const bool takesFocus = button.focusPolicy() & Qt::ClickFocus;
    // The button took the focus with the press but has lost it again, so only its pressed look is
    // undone and no click follows.
    if (takesFocus && button.window()->focusWidget() != &button) {
        button.setDown(false);
        return;
    }
    // The release repeats the press's positions, button and modifiers with no buttons held, so the
    // button sees a release where it was pressed and clicks.
    QMouseEvent release(QEvent::MouseButtonRelease, press.position(), press.scenePosition(),
                        press.globalPosition(), press.button(), Qt::NoButton, press.modifiers(),
                        press.pointingDevice());
    QCoreApplication::sendEvent(&button, &release);
}
