/*
 * Gives the check box and the push button the same behaviour. Both route the clicked signal to
 * OnClick inside Guarded. Both also recover a click whose mouse release was taken during the
 * press. Each mouse press asks ReleaseTakenDuringPress first, lets Qt handle the press, and only
 * then delivers the lost release.
 */
#include "CheckBox.h"

#include "Application.h"
#include "Controls.h"
#include "LostRelease.h"

#include <QMouseEvent>

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent)
{
    // `clicked` comes from user actions and click() only, never setChecked().
    connect(this, &QCheckBox::clicked, this, [this] {
        if (OnClick)
            Guarded([this] { OnClick(this); });
    });
}

void TCheckBox::mousePressEvent(QMouseEvent* event)
{
    // The check runs before Qt handles the press, and the lost release is delivered after the base
    // handler, so it follows a pressed control.
    const bool released = ReleaseTakenDuringPress(*event);
    QCheckBox::mousePressEvent(event);
    if (released)
        DeliverLostRelease(*this, *event);
}

void TCheckBox::SetChecked(bool checked)
{
    setChecked(checked);
}

void TCheckBox::SetBounds(int left, int top, int width, int height)
{
    ::SetBounds(this, left, top, width, height);
}

int TCheckBox::TabOrder() const
{
    return ::TabOrder(this);
}

void TCheckBox::SetTabOrder(int order)
{
    ::SetTabOrder(this, order);
}

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    // Auto-default is off, so the button does not become a dialog's default button when it takes
    // the focus.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            Guarded([this] { OnClick(this); });
    });
}

void TButton::mousePressEvent(QMouseEvent* event)
{
    const bool released = ReleaseTakenDuringPress(*event);
    QPushButton::mousePressEvent(event);
    if (released)
        DeliverLostRelease(*this, *event);
}

void TButton::SetBounds(int left, int top, int width, int height)
{
    ::SetBounds(this, left, top, width, height);
}

int TButton::TabOrder() const
{
    return ::TabOrder(this);
}

void TButton::SetTabOrder(int order)
{
    ::SetTabOrder(this, order);
}
