/*
 * Drives a dataset from a row of ten painted buttons. Each click runs the matching dataset call. A
 * private data link calls UpdateButtons whenever the dataset opens, closes, changes state, scrolls
 * or loads records, so the enabled set follows the current record. The constructor builds the
 * buttons in enum order, so buttons_[i] holds the button for TNavigateBtn(i); Button,
 * UpdateButtons and LayoutButtons all index by that rule. LayoutButtons reruns on each resize, and
 * each button reads Flat() only while it paints.
 */
#include "DBNavigator.h"

#include "Application.h"
#include "Controls.h"
#include "MessageBox.h"
#include "NavigatorGlyphs.h"

#include <QPainter>
#include <QStyleOptionButton>

// Follows the dataset and asks the bar to enable its buttons again.
class TDBNavigator::TNavDataLink : public TDataLink
{
public:
    explicit TNavDataLink(TDBNavigator* navigator) : navigator_(navigator) {}
    // Stops the calls back into a bar that is being destroyed.
    void Detach() { navigator_ = nullptr; }

protected:
    void ActiveChanged() override { Update(); }
    void EditingChanged() override { Update(); }
    void DataSetChanged() override { Update(); }
    void DataSetScrolled(int) override { Update(); }
    // Next and Last stay enabled while records remain to be read.
    void RecordsLoaded() override { Update(); }

private:
    void Update()
    {
        // Every notice of the link funnels here; once Detach has cleared the pointer, notices are
        // no-ops.
        if (navigator_)
            navigator_->UpdateButtons();
    }

    TDBNavigator* navigator_;
};

// One glyph button. Never focusable; shows no tooltip.
class TDBNavigator::TNavButton : public QAbstractButton
{
public:
    TNavButton(TDBNavigator* navigator, TNavigateBtn kind) : QAbstractButton(navigator), navigator_(navigator), kind_(kind)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Painting runs inside Guarded, so an exception from the style or the glyph drawing never
        // unwinds through Qt's paint handling.
        Guarded([this] {
            QPainter painter(this);
            QStyleOptionButton option;
            option.initFrom(this);
            option.rect = rect();
            // The focus state is cleared so the style never draws a focus frame on these buttons.
            option.state &= ~QStyle::State_HasFocus;
            option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
            if (navigator_->Flat())
                option.features |= QStyleOptionButton::Flat;
            // A flat button skips the bevel while at rest, so only the glyph shows; pressing
            // brings the sunken bevel back.
            if (!navigator_->Flat() || isDown())
                style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
            // While pressed, the glyph moves one pixel right and down: on a 24x25 button its
            // centre goes from (12, 12) to (13, 13).
            const QRect glyph = isDown() ? rect().translated(1, 1) : rect();
            DrawNavigatorGlyph(painter, glyph, kind_, isEnabled());
        });
    }

private:
    TDBNavigator* navigator_;
    TNavigateBtn kind_;
};

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent), link_(std::make_unique<TNavDataLink>(this))
{
    setFocusPolicy(Qt::NoFocus);
    // Only the first kNavigatorButtonCount kinds get a widget, so nbApplyUpdates and
    // nbCancelUpdates have no button and no slot in buttons_.
    for (int i = 0; i < kNavigatorButtonCount; ++i) {
        const auto kind = TNavigateBtn(i);
        auto* button = new TNavButton(this, kind);
        button->setObjectName(QStringLiteral("nb%1").arg(i));
        // The lambda captures `kind` by value, so each button keeps its own kind for BtnClick.
        connect(button, &QAbstractButton::clicked, this, [this, kind] { Guarded([this, kind] { BtnClick(kind); }); });
        // Prior and Next repeat while held down: after the toolkit's usual
        // delay, one record per repeat, until the button is let go or
        // becomes disabled at either end of the table.
        if (kind == nbPrior || kind == nbNext)
            button->setAutoRepeat(true);
        buttons_[i] = button;
    }
    resize(240, 25);
    LayoutButtons();
    // No data source is bound yet, so every button starts disabled.
    UpdateButtons();
}

TDBNavigator::~TDBNavigator()
{
    // This runs before link_ is destroyed as a member, so from here on any notice the link
    // receives no longer reaches UpdateButtons.
    link_->Detach();
}

void TDBNavigator::SetBounds(int left, int top, int width, int height)
{
    ::SetBounds(this, left, top, width, height);
}

int TDBNavigator::TabOrder() const
{
    return ::TabOrder(this);
}

void TDBNavigator::SetTabOrder(int order)
{
    ::SetTabOrder(this, order);
}

TDataSource* TDBNavigator::DataSource() const
{
    return link_->DataSource();
}

void TDBNavigator::SetDataSource(TDataSource* source)
{
    link_->SetDataSource(source);
    // The buttons are updated at once rather than waiting for a notice from the link.
    UpdateButtons();
}

void TDBNavigator::SetFlat(bool flat)
{
    flat_ = flat;
    // Both the bar and each button are repainted, because the buttons read Flat() only while
    // painting.
    update();
    for (TNavButton* button : buttons_)
        button->update();
}

QString TDBNavigator::Hint(TNavigateBtn button)
{
    static const char* const hints[kNavigatorButtonCount] = {
        "First record", "Prior record", "Next record", "Last record", "Insert record",
        "Delete record", "Edit record", "Post edit", "Cancel edit", "Refresh data"};
    // Any value outside the shown range, including nbApplyUpdates and nbCancelUpdates, gives an
    // empty string instead of reading past the table.
    if (button < 0 || button >= kNavigatorButtonCount)
        return QString();
    return QString::fromLatin1(hints[button]);
}

QAbstractButton* TDBNavigator::Button(TNavigateBtn button) const
{
    // The same range test keeps buttons_ from being read past its end; the two hidden kinds give
    // nullptr.
    if (button < 0 || button >= kNavigatorButtonCount)
        return nullptr;
    return buttons_[button];
}

bool TDBNavigator::IsButtonEnabled(TNavigateBtn button) const
{
    const QAbstractButton* widget = Button(button);
    return widget && widget->isEnabled();
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    // When the table is closed or unbound, this returns before DataSet() is used.
    if (!link_->Active())
        return;
    TDataSet* dataSet = link_->DataSet();
    switch (button) {
    case nbFirst: dataSet->First(); break;
    case nbPrior: dataSet->Prior(); break;
    case nbNext: dataSet->Next(); break;
    case nbLast: dataSet->Last(); break;
    case nbInsert: dataSet->Insert(); break;
    case nbDelete:
        // With confirmation on, only a Cancel answer keeps the record; with it off, the record is
        // deleted without asking.
        if (!confirmDelete_
            || MessageDlg(QStringLiteral("Delete record?"), mtConfirmation, {mbOK, mbCancel}) != mrCancel)
            dataSet->Delete();
        break;
    case nbEdit: dataSet->Edit(); break;
    case nbPost: dataSet->Post(); break;
    case nbCancel: dataSet->Cancel(); break;
    case nbRefresh: dataSet->Refresh(); break;
    // The two hidden kinds have no action.
    case nbApplyUpdates:
    case nbCancelUpdates:
        break;
    }
}

void TDBNavigator::UpdateButtons()
{
    const bool active = link_->Active();
    // The dataset is fetched only when active, and every flag below tests `active` first, so no
    // dataset call is made while inactive.
    const TDataSet* dataSet = active ? link_->DataSet() : nullptr;
    const bool canMoveBack = active && !dataSet->Bof();
    const bool canMoveOn = active && !dataSet->Eof();
    const bool canModify = active && dataSet->CanModify();
    const bool editing = active && link_->Editing();
    const bool hasRecords = active && !dataSet->IsEmpty();

    // The entries follow the enum order. For example, at the first record of an open, modifiable,
    // non-empty table in browse state, First and Prior are off (Bof). Next, Last, Insert, Delete,
    // Edit and Refresh are on, and Post and Cancel are off.
    const bool enabled[kNavigatorButtonCount] = {
        canMoveBack, canMoveBack, canMoveOn, canMoveOn,  // first, prior, next, last
        canModify,                                       // insert
        canModify && hasRecords,                         // delete
        canModify && !editing,                           // edit
        canModify && editing, canModify && editing,      // post, cancel
        canModify,                                       // refresh
    };
    for (int i = 0; i < kNavigatorButtonCount; ++i)
        buttons_[i]->setEnabled(enabled[i]);
}

void TDBNavigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutButtons();
}

void TDBNavigator::LayoutButtons()
{
    // Equal shares of the width (24 pixels each on the 240-pixel bar),
    // rounded so that the buttons fill the width exactly.
    const int w = width();
    const int h = height();
    for (int i = 0; i < kNavigatorButtonCount; ++i) {
        // Integer division spreads the remainder. On a 245-pixel bar, button 0 spans 0 to 24
        // (width 24) and button 1 spans 24 to 49 (width 25). The last button ends exactly at 245.
        const int left = i * w / kNavigatorButtonCount;
        const int right = (i + 1) * w / kNavigatorButtonCount;
        buttons_[i]->setGeometry(left, 0, right - left, h);
    }
}
