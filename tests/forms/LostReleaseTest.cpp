// A click on a check box or a button whose focus change opens a message box
// (a refused edit that the focus change ends): the user releases the mouse
// button while the box is up, so the box's loop takes the release; once the
// box is closed the click still takes effect, once. Offscreen, with a real
// modal box.

#include "Application.h"
#include "CheckBox.h"
#include "MessageBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A text box that shows a message box when it loses the focus, as an edit
// refused on leaving does. With `keepsFocus` it takes the focus back first,
// as an edit does that stays open with its text (a text too long for its
// field).
class TRefusingEdit : public QLineEdit
{
public:
    explicit TRefusingEdit(bool keepsFocus) : keepsFocus_(keepsFocus) {}

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        if (event->reason() != Qt::MouseFocusReason)
            return;
        if (keepsFocus_)
            setFocus(Qt::OtherFocusReason);
        ShowMessage(QStringLiteral("Refused"));
    }

private:
    bool keepsFocus_;
};

// While a modal box is open: the user lets the mouse button go (over the
// box), then clicks its OK button.
void ReleaseThenPressOk(bool& seen)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        seen = true;
        QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    timer->start(10);
}

} // namespace

class LostReleaseTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Application()->Initialize(); }
    void clickEndingARefusedEditTakesEffect_data();
    void clickEndingARefusedEditTakesEffect();
};

void LostReleaseTest::clickEndingARefusedEditTakesEffect_data()
{
    QTest::addColumn<bool>("checkBox");
    QTest::addColumn<bool>("boxShown");     // the edit refuses on leaving
    QTest::addColumn<bool>("editStays");    // and keeps the focus
    QTest::newRow("check box, refused edit") << true << true << false;
    QTest::newRow("button, refused edit") << false << true << false;
    QTest::newRow("check box, no box") << true << false << false;
    QTest::newRow("button, no box") << false << false << false;
    QTest::newRow("check box, edit stays open") << true << true << true;
    QTest::newRow("button, edit stays open") << false << true << true;
}

void LostReleaseTest::clickEndingARefusedEditTakesEffect()
{
    QFETCH(bool, checkBox);
    QFETCH(bool, boxShown);
    QFETCH(bool, editStays);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QLineEdit* edit = boxShown ? new TRefusingEdit(editStays) : new QLineEdit;
    auto* box = new TCheckBox;
    auto* button = new TButton;
    box->SetCaption(QStringLiteral("AdvanceOnEnter"));
    button->SetCaption(QStringLiteral("Paste"));
    layout->addWidget(edit);
    layout->addWidget(box);
    layout->addWidget(button);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    button->OnClick = [&](TObject*) { ++clicks; };
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());

    QAbstractButton* target = checkBox ? static_cast<QAbstractButton*>(box) : button;
    bool seen = false;
    if (boxShown) {
        ReleaseThenPressOk(seen);
        QTest::mousePress(target, Qt::LeftButton);
        QVERIFY(seen);
    } else {
        QTest::mouseClick(target, Qt::LeftButton);
    }
    // A click whose focus change the edit undid, by staying open, is
    // dropped: the edit is still going on.
    QCOMPARE(clicks, editStays ? 0 : 1);
    QVERIFY(!target->isDown());
    QCOMPARE(box->Checked(), checkBox && !editStays);
}

QTEST_MAIN(LostReleaseTest)
#include "LostReleaseTest.moc"
