#pragma once
// In-place cell editors. Each editor kind is one TInplaceEditor: the grid
// gets it for the cell, loads the cell's edit text, places it over the cell,
// reads its text back when the edit ends and closes it. The text kinds get
// a plain text editor with the kind's key filter (EditorKeyFilter.h), made
// for each edit (CreateInplaceEditor); the spin editor and the combo editor
// are the grid's own, one of each, kept between edits
// (SpinInplaceEditor.h, ComboInplaceEditor.h); dates and times get their
// own editors (DateTimeInplaceEditor.h).
//
// Every editor hands Enter, Tab, Escape and the grid's moving keys to the
// grid (which filters the editor widget's key presses) except the keys it
// keeps for itself (KeepsKey). An editor left unchanged gives back exactly
// the text it loaded, whatever it shows.

#include "EditorKeyFilter.h"
#include "GridTypes.h"

#include "TextLimit.h"

#include <QColor>
#include <QLineEdit>
#include <QFont>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QKeyEvent;
class QWidget;
class TTextLengthValidator;

class TInplaceEditor
{
public:
    virtual ~TInplaceEditor() = default;

    // The widget placed over the cell.
    virtual QWidget* Widget() const = 0;
    // Loads the cell's edit text whole and selects it all. The user can
    // type up to `limit` (counted in its unit), or as long a text as `text`
    // when that is longer. Does not call OnTextChanged.
    virtual void Load(const QString& text, const TTextLimit& limit) = 0;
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

    // Keys the editor keeps although the grid would take them (the spin
    // editor's Up and Down, the combo's Alt+Down).
    virtual bool KeepsKey(const QKeyEvent& event) const;
    // True when the window adjusts the editor (OnGetEditorProp) before its
    // text is loaded (spin and combo); false when it comes once the editor
    // holds its text and stands in place.
    virtual bool AdjustedBeforeLoad() const { return false; }
    // The edit ends with its value kept, just before Text() is read: the
    // editor's last adjustment (the spin editor holds its value within its
    // limits).
    virtual void Commit() {}
    // Hides the editor at the end of an edit (a shared editor stays alive).
    virtual void Close();

    // Shows the editor over `rect` (parent coordinates) and focuses it.
    void Place(const QRect& rect);

    // Called with the editor's text after every change the user makes.
    std::function<void(const QString&)> OnTextChanged;
};

// A frameless line edit that shows the cell's look and lets its owner see
// each key press first: OnKey returns true when it has dealt with the key.
class TEditorLineEdit : public QLineEdit
{
public:
    explicit TEditorLineEdit(QWidget* parent);
    std::function<bool(QKeyEvent*)> OnKey;
    void SetAppearance(const QFont& font, const QColor& text, const QColor& background, Qt::Alignment alignment);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The plain text editor of the text kinds, with the kind's key filter.
class TTextInplaceEditor : public TInplaceEditor
{
public:
    explicit TTextInplaceEditor(QWidget* parent, TEditorType kind = edNormal);
    ~TTextInplaceEditor() override;

    QWidget* Widget() const override;
    void Load(const QString& text, const TTextLimit& limit) override;
    QString Text() const override;
    void Restore(const QString& text) override;
    void TypeStartingText(const QString& text) override;
    void SetAppearance(const QFont& font, const QColor& text, const QColor& background,
                       Qt::Alignment alignment) override;

    TEditorType Kind() const { return kind_; }

private:
    bool FilterKey(QKeyEvent* event);

    TEditorLineEdit* edit_;
    TTextLengthValidator* validator_;
    TEditorType kind_;
    bool loading_ = false;
};

// A new editor for `kind`, a child of `parent`, for a cell whose edit text
// is `text`: the date and time editors for edDateEdit and edTimeEdit when
// they can show `text` (CanShowInTimeEditor), the plain text editor with the
// kind's key filter otherwise. Not for the shared kinds (edSpinEdit,
// edComboEdit).
std::unique_ptr<TInplaceEditor> CreateInplaceEditor(TEditorType kind, QWidget* parent,
                                                    const QString& text = QString());

// Beeps for a refused key (through the toolkit layer's Beep()).
void RefuseKey();
// The text, caret and selection of `edit`, with its length limit `limit`
// and the text's length in that limit's unit.
TEditorTextState TextStateOf(const QLineEdit& edit, const TTextLimit& limit = {});
