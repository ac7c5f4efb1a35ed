#pragma once
// TCheckBox and TButton: the standard controls of a stored design.
//
// OnClick fires when the user clicks or toggles the control (mouse, Space),
// or when the program calls Click(); setting Checked from the program does
// not fire it. Errors thrown by OnClick go to the default error handler.
// A click whose release a message box took (the box of an edit that the
// focus change ended) still takes effect once the box is closed
// (LostRelease.h).

#include "Types.h"

#include <QCheckBox>
#include <QPushButton>

class TCheckBox : public QCheckBox
{
public:
    explicit TCheckBox(QWidget* parent = nullptr);

    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    bool Checked() const { return isChecked(); }
    // Does not fire OnClick.
    void SetChecked(bool checked);
    void SetBounds(int left, int top, int width, int height);
    int TabOrder() const;
    void SetTabOrder(int order);
    // Toggles as a user click does, firing OnClick.
    void Click() { click(); }

    TNotifyEvent OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class TButton : public QPushButton
{
public:
    explicit TButton(QWidget* parent = nullptr);

    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    void SetBounds(int left, int top, int width, int height);
    int TabOrder() const;
    void SetTabOrder(int order);
    // Presses the button as a user click does, firing OnClick.
    void Click() { click(); }

    TNotifyEvent OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
