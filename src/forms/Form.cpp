/*
 * Stores a form's colour and font and applies each to the widget's palette and font. Runs OnCreate
 * under the error guard, and ends the application when the main form closes.
 */
#include "Form.h"

#include "Application.h"
#include "Controls.h"

#include <QCloseEvent>

TForm::TForm(QWidget* parent) : QWidget(parent)
{
    // Pushes the member defaults (clBtnFace and a default TFont) into the widget at construction.
    SetColor(color_);
    SetFont(font_);
}

void TForm::SetColor(TColor color)
{
    color_ = color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorToQColor(color));
    palette.setColor(QPalette::Button, ColorToQColor(color));
    setPalette(palette);
    setAutoFillBackground(true);
}

void TForm::SetFont(const TFont& font)
{
    font_ = font;
    ApplyFont(this, font);
}

void TForm::ApplyTabOrder()
{
    ::ApplyTabOrder(this);
}

void TForm::DoCreate()
{
    if (OnCreate)
        Guarded([this] { OnCreate(this); });
}

void TForm::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Only an accepted close ends the application; a close that was ignored keeps it running.
    if (event->isAccepted() && Application()->MainForm() == this)
        Application()->Terminate();
}
