#pragma once
// TForm: the base of the program's windows. A top-level widget whose client
// area is the widget itself; the window system chooses where it first
// appears (nothing moves it), and it keeps its designed client size.

#include "Colors.h"
#include "Fonts.h"
#include "Types.h"

#include <QWidget>

class TForm : public QWidget
{
public:
    explicit TForm(QWidget* parent = nullptr);

    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    // The title bar text.
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    int ClientWidth() const { return width(); }
    void SetClientWidth(int width) { resize(width, height()); }
    int ClientHeight() const { return height(); }
    void SetClientHeight(int height) { resize(width(), height); }
    // Background colour; clBtnFace unless set.
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    // The font the controls inherit; "MS Sans Serif", -11, clWindowText
    // unless set.
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);

    // Chains the controls' focus order by their TabOrder (see Controls.h).
    void ApplyTabOrder();

    // Runs OnCreate once the form and its controls exist. An error it throws
    // goes to the default error handler and the form stays usable.
    void DoCreate();

    TNotifyEvent OnCreate;

protected:
    // Closing the main form ends the application's event loop.
    void closeEvent(QCloseEvent* event) override;

private:
    TColor color_ = clBtnFace;
    TFont font_;
};
