#pragma once
// In-place cell editors. Each editor kind is one TInplaceEditor: the grid
// creates it for the cell (CreateInplaceEditor), loads the cell's edit
// text, places it over the cell, reads its text back when the edit ends and
// deletes it. The plain text editor serves the text kinds; kinds with their
// own behaviour (spin, combo, key filters) plug in here as further classes.

#include "GridTypes.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class QLineEdit;

class TInplaceEditor
{
public:
    virtual ~TInplaceEditor() = default;

    // The widget placed over the cell.
    virtual QWidget* Widget() const = 0;
    // Loads the cell's edit text whole and selects it all. The user can
    // type up to `maxLength` characters, or as many as `text` has when that
    // is more; 0 means no limit. Does not call OnTextChanged.
    virtual void Load(const QString& text, int maxLength) = 0;
    // The text to write back into the field.
    virtual QString Text() const = 0;
    // Puts back `text` (Esc) without calling OnTextChanged.
    virtual void Restore(const QString& text) = 0;
    // Types the character that started the edit into the editor, replacing
    // the selection; "\b" is Backspace.
    virtual void TypeStartingText(const QString& text) = 0;
    // The cell's look: font, colours and horizontal alignment.
    virtual void SetAppearance(const QFont& font, const QColor& text, const QColor& background,
                               Qt::Alignment alignment) = 0;

    // Shows the editor over `rect` (parent coordinates) and focuses it.
    void Place(const QRect& rect);

    // Called with the editor's text after every change the user makes.
    std::function<void(const QString&)> OnTextChanged;
};

// The plain text editor (a frameless line edit).
class TTextInplaceEditor : public TInplaceEditor
{
public:
    explicit TTextInplaceEditor(QWidget* parent);
    ~TTextInplaceEditor() override;

    QWidget* Widget() const override;
    void Load(const QString& text, int maxLength) override;
    QString Text() const override;
    void Restore(const QString& text) override;
    void TypeStartingText(const QString& text) override;
    void SetAppearance(const QFont& font, const QColor& text, const QColor& background,
                       Qt::Alignment alignment) override;

private:
    QLineEdit* edit_;
    bool loading_ = false;
};

// The editor for `kind`, a child of `parent`. Every text kind gets the plain
// text editor for now.
std::unique_ptr<TInplaceEditor> CreateInplaceEditor(TEditorType kind, QWidget* parent);
