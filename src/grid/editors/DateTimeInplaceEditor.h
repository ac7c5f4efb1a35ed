#pragma once
// The date picker (edDateEdit) and the time editor (edTimeEdit): a masked
// text box that always shows a four-digit year, "yyyy-MM-dd", or the time
// as "HH:mm:ss". The date picker has an arrow at its right edge that drops
// down a calendar (Alt+Down or F4 too). Both forms are what the field's own
// conversion reads exactly, whatever the user's locale: a locale's short
// date with a two-digit year would move every date the user opens into
// another century.
//
// A value these editors cannot show exactly (a text in a DATE column that
// another program wrote, a date with a time of day) opens in the plain text
// editor instead (CanShowInTimeEditor). An empty value opens empty, and an
// editor left empty gives back an empty text.

#include "InplaceEditor.h"

class QCalendarWidget;
class QFrame;
class QToolButton;

// True when the editor of `kind` (edDateEdit or edTimeEdit) can show `text`
// exactly: empty, or a valid date "yyyy-MM-dd" or time "HH:mm:ss".
bool CanShowInTimeEditor(TEditorType kind, const QString& text);

class TDateTimeInplaceEditor : public TInplaceEditor
{
public:
    // REQUIRES: kind is edDateEdit or edTimeEdit.
    TDateTimeInplaceEditor(QWidget* parent, TEditorType kind);
    ~TDateTimeInplaceEditor() override;

    QWidget* Widget() const override;
    void Load(const QString& text, const TTextLimit& limit) override;
    // The loaded text itself until the user changes something; then the
    // text shown, or an empty text when every digit has been cleared.
    QString Text() const override;
    void Restore(const QString& text) override;
    void TypeStartingText(const QString& text) override;
    void SetAppearance(const QFont& font, const QColor& text, const QColor& background,
                       Qt::Alignment alignment) override;
    bool KeepsKey(const QKeyEvent& event) const override;
    void Close() override;

    // The date picker's calendar (null for the time editor).
    bool CalendarOpen() const;
    void OpenCalendar();
    QCalendarWidget* Calendar() const { return calendar_; }

private:
    class TMaskedEdit;
    bool OnKey(QKeyEvent* event);
    void LayOutButton();
    void SetShownText(const QString& text);
    void UserChanged();
    void CalendarChosen();

    TEditorType kind_;
    TMaskedEdit* edit_;
    QToolButton* button_ = nullptr;
    QFrame* popup_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    QString loaded_;
    bool touched_ = false;
    bool loading_ = false;
};
