#pragma once
// TDBNavigator: the record navigator bar. Ten glyph buttons, left to right
// across the bar's width, act on the dataset of its data source:
//
//   button      action                         enabled when (table open)
//   nbFirst     First()                        not at the first record
//   nbPrior     Prior()                        not at the first record
//   nbNext      Next()                         not at the last record
//   nbLast      Last()                         not at the last record
//   nbInsert    Insert()                       CanModify
//   nbDelete    "Delete record?" OK/Cancel,    CanModify and at least one
//               then Delete() unless Cancel    record
//   nbEdit      Edit()                         CanModify, not editing
//   nbPost      Post()                         CanModify and editing
//   nbCancel    Cancel()                       CanModify and editing
//   nbRefresh   Refresh()                      CanModify
//
// ("editing": edit or insert state.) nbPrior and nbNext repeat while held
// down: the first repeat after the toolkit's usual delay, each one a move
// by one record. Every button is disabled while the
// navigator has no data source, the source is disabled or unbound, or the
// table is closed. The bar follows the table through its own data link.
//
// The bar never takes the keyboard focus (it is no tab stop and its buttons
// are not focusable), so a cell editor of the grid keeps the focus while the
// user clicks Post or Cancel. Hints are defined but not shown: no tooltips.
// A click runs its action inside Guarded(): an error of the data layer (a
// refused post) goes to the default error handler and the program goes on.

#include "DataSource.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

enum TNavigateBtn {
    nbFirst = 0, nbPrior = 1, nbNext = 2, nbLast = 3, nbInsert = 4, nbDelete = 5,
    nbEdit = 6, nbPost = 7, nbCancel = 8, nbRefresh = 9,
    // Batch-update buttons: not shown, no action (the table posts at once).
    nbApplyUpdates = 10, nbCancelUpdates = 11
};

inline constexpr int kNavigatorButtonCount = 10;  // nbFirst..nbRefresh, shown

class TDBNavigator : public QWidget
{
public:
    explicit TDBNavigator(QWidget* parent = nullptr);
    ~TDBNavigator() override;

    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    void SetBounds(int left, int top, int width, int height);
    // Kept for the form's tab order; the bar is still never focused.
    int TabOrder() const;
    void SetTabOrder(int order);

    TDataSource* DataSource() const;
    // Binds the bar (nullptr unbinds) and updates the buttons.
    void SetDataSource(TDataSource* source);

    // True: nbDelete asks "Delete record?" first (the default).
    bool ConfirmDelete() const { return confirmDelete_; }
    void SetConfirmDelete(bool confirm) { confirmDelete_ = confirm; }
    // True: buttons show their bevel only while pressed. False by default.
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);

    // "First record", ..., "Refresh data"; empty for the hidden buttons.
    static QString Hint(TNavigateBtn button);

    // The shown button's widget; nullptr for nbApplyUpdates, nbCancelUpdates.
    QAbstractButton* Button(TNavigateBtn button) const;
    // Whether the button is enabled now (false for the hidden ones).
    bool IsButtonEnabled(TNavigateBtn button) const;

    // Performs the button's action on the dataset, whether or not the button
    // is enabled; does nothing while the table is closed or unbound, and
    // nothing for the hidden buttons. Errors of the data layer propagate
    // (a click wraps this in Guarded()).
    void BtnClick(TNavigateBtn button);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class TNavDataLink;
    class TNavButton;

    // Enables each button by the rules above.
    void UpdateButtons();
    // Places the buttons side by side across the width.
    void LayoutButtons();

    std::unique_ptr<TNavDataLink> link_;
    std::array<TNavButton*, kNavigatorButtonCount> buttons_{};
    bool confirmDelete_ = true;
    bool flat_ = false;
};
