#pragma once
// The combo editor (edComboEdit): an editable combo box with a drop-down
// list. The grid owns one, its EditCombo, and reuses it for every cell; its
// Items stay between edits until something replaces them (the next column's
// ComboItems, then the window's OnGetEditorProp).
//
// The user may type any text, and a text that is not in the list is taken
// unchanged. The list opens with Alt+Down (or F4) or a click on the arrow
// and never by itself. With the list closed, Enter, Tab, Up and Down go to
// the grid, which takes the text and moves as for any editor; with the list
// open they work in the list. Esc puts back the old text and selects the
// matching entry.

#include "InplaceEditor.h"

#include <QStringList>

class QComboBox;

class TComboInplaceEditor : public TInplaceEditor
{
public:
    explicit TComboInplaceEditor(QWidget* parent);
    ~TComboInplaceEditor() override;

    // The drop-down list, in order; loaded into the combo when it opens.
    QStringList Items;
    // The most entries visible at once before the list scrolls.
    int DropDownCount = 8;
    // The most characters the user may type; 0: no limit.
    int MaxLength = 0;
    // False: Up and Down with the list closed go to the grid (the grid's
    // Navigation().ComboGetUpDown); true: they pick the previous or next
    // entry in the combo itself.
    bool KeepsUpDown = false;

    QWidget* Widget() const override;
    // Fills the list from Items and shows `text`, in the list or not; the
    // list stays closed. `limit` is ignored (MaxLength counts).
    void Load(const QString& text, const TTextLimit& limit) override;
    // The loaded text itself until the user types or chooses an entry.
    QString Text() const override;
    // Puts `text` back and selects the entry that matches it, if any.
    void Restore(const QString& text) override;
    void TypeStartingText(const QString& text) override;
    void SetAppearance(const QFont& font, const QColor& text, const QColor& background,
                       Qt::Alignment alignment) override;
    bool KeepsKey(const QKeyEvent& event) const override;
    bool AdjustedBeforeLoad() const override { return true; }
    void Close() override;

    // True while the drop-down list is open.
    bool ListOpen() const;
    void OpenList();
    QComboBox* Combo() const { return combo_; }

private:
    QComboBox* combo_;
    QString loaded_;
    bool touched_ = false;
    bool loading_ = false;
};
