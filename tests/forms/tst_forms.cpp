// The toolkit layer: message boxes through the hook, the default error
// handler and Guarded, the last-resort catch in the event loop, clipboard,
// beep, check boxes, forms, tab order, colours and fonts.

#include "Application.h"
#include "Beep.h"
#include "CheckBox.h"
#include "Clipboard.h"
#include "Controls.h"
#include "MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFontInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A widget whose handler of a custom event throws, as a careless slot could.
class TThrowingWidget : public QWidget
{
public:
    // A user event number that no ordinary Qt event uses, so only a sendEvent with this type
    // reaches the throw.
    static QEvent::Type Type() { return QEvent::Type(QEvent::User + 1); }

protected:
    bool event(QEvent* event) override
    {
        // The exception leaves QWidget::event uncaught; notifyCatchesEscapedException expects the
        // application object to catch it and show its text.
        if (event->type() == Type())
            throw EDatabaseError("Thrown inside an event handler");
        return QWidget::event(event);
    }
};

class TCreateForm : public TForm
{
public:
    // OnCreate sets the flag before throwing, so the test can tell the handler ran even though it
    // failed.
    TCreateForm()
    {
        OnCreate = [this](TObject*) {
            created = true;
            throw EDatabaseError("Could not find file 'cars.mdb'.");
        };
    }
    bool created = false;
};

} // namespace

class TstForms : public QObject
{
    Q_OBJECT

private slots:
    void messageHookCapturesBoxes()
    {
        // While the capture lives, every box is recorded instead of shown, in call order, and
        // every question is answered mrCancel.
        TMessageCapture capture(mrCancel);
        ShowMessage(QStringLiteral("Hello"));
        const int answer = MessageDlg(QStringLiteral("Delete record?"), mtConfirmation, {mbOK, mbCancel});

        QCOMPARE(answer, int(mrCancel));
        QCOMPARE(capture.Texts(), QStringList({"Hello", "Delete record?"}));
        // Index 1 is the MessageDlg request; the ShowMessage text is at index 0.
        const TMessageRequest& question = capture.Requests().at(1);
        QCOMPARE(question.type, mtConfirmation);
        QVERIFY(question.buttons == TMsgDlgButtons({mbOK, mbCancel}));
        QVERIFY(!question.buttons.Contains(mbYes));
    }

    void messageCaptureRestoresPreviousHook()
    {
        TMessageCapture outer(mrOk);
        {
            // The inner capture answers mrNo; when it goes out of scope the outer one is back, so
            // the outer list holds only "outer".
            TMessageCapture inner(mrNo);
            QCOMPARE(MessageDlg("inner", mtWarning, {mbYes, mbNo}), int(mrNo));
        }
        QCOMPARE(MessageDlg("outer", mtWarning, {mbOK}), int(mrOk));
        QCOMPARE(outer.Texts(), QStringList({"outer"}));
    }

    // Without a hook a real modal box comes up; Esc on a box with Cancel
    // answers Cancel.
    void realBoxAnswersCancelOnEscape()
    {
        // MessageDlg blocks in the box's own loop, so a timer polled every 10 ms is what finds the
        // box from inside that loop.
        QTimer closer;
        closer.setInterval(10);
        QString shownText;
        connect(&closer, &QTimer::timeout, [&] {
            // Before the box is up there is no active modal widget and the tick does nothing.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shownText = box->text();
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        closer.start();
        const int answer = MessageDlg("Delete record?", mtConfirmation, {mbOK, mbCancel});
        // Stopped once MessageDlg has returned so no later tick presses keys.
        closer.stop();
        QCOMPARE(shownText, QString("Delete record?"));
        QCOMPARE(answer, int(mrCancel));
    }

    void guardedRoutesErrorsToHandler_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QStringList>("shown");
        // Kind 0 throws nothing: Guarded returns true and no box appears; each other kind makes it
        // return false and show one box with the error's text, and a thrown int shows "Unknown
        // error".
        QTest::newRow("no error") << 0 << true << QStringList();
        QTest::newRow("Exception") << 1 << false << QStringList({"Field 'Price' not found"});
        QTest::newRow("std::exception") << 2 << false << QStringList({"vector::at"});
        QTest::newRow("anything else") << 3 << false << QStringList({"Unknown error"});
    }

    void guardedRoutesErrorsToHandler()
    {
        QFETCH(int, kind);
        QFETCH(bool, finished);
        QFETCH(QStringList, shown);
        TMessageCapture capture;
        const bool result = Guarded([kind] {
            if (kind == 1)
                throw EDatabaseError("Field 'Price' not found");
            if (kind == 2)
                throw std::out_of_range("vector::at");
            if (kind == 3)
                throw 42;
        });
        QCOMPARE(result, finished);
        QCOMPARE(capture.Texts(), shown);
        // Every box raised by Guarded is an error box with only an OK button.
        for (const TMessageRequest& r : capture.Requests()) {
            QCOMPARE(r.type, mtError);
            QVERIFY(r.buttons == TMsgDlgButtons({mbOK}));
        }
    }

    // What escapes an event handler is caught by the application object and
    // shown; the program goes on.
    void notifyCatchesEscapedException()
    {
        TMessageCapture capture;
        TThrowingWidget widget;
        QEvent event(TThrowingWidget::Type());
        // sendEvent runs through the application object, which catches the throw and shows its
        // text; the call itself returns normally.
        QApplication::sendEvent(&widget, &event);
        QCOMPARE(capture.Texts(), QStringList({"Thrown inside an event handler"}));

        // A second send checks that the widget and the catch still work after the first error,
        // giving two texts.
        QEvent again(TThrowingWidget::Type());
        QApplication::sendEvent(&widget, &again);
        QCOMPARE(capture.Texts().size(), 2);
    }

    void clipboardRoundTrip()
    {
        // Something richer than text first: SetAsText replaces all of it.
        auto* rich = new QMimeData;
        rich->setHtml("<b>old</b>");
        rich->setText("old");
        QGuiApplication::clipboard()->setMimeData(rich);

        // Tab, CR LF, a euro sign and an umlaut must come back unchanged from AsText.
        const QString text = QString::fromUtf8("Audi\t45000,5\r\nSkoda \xE2\x82\xAC\t\xC3\x84");
        Clipboard()->SetAsText(text);
        QVERIFY(Clipboard()->HasText());
        QCOMPARE(Clipboard()->AsText(), text);
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasHtml());

        // Cleared through Qt directly; the wrapper then reports no text and gives an empty string.
        QGuiApplication::clipboard()->clear();
        QVERIFY(!Clipboard()->HasText());
        QCOMPARE(Clipboard()->AsText(), QString());
    }

    void beepIsCounted()
    {
        // Compared with the count before, so beeps from earlier tests do not matter.
        const int before = BeepCount();
        Beep();
        Beep();
        QCOMPARE(BeepCount(), before + 2);
    }

    void checkBoxFiresOnClickForUserOnly()
    {
        TForm form;
        auto* box = new TCheckBox(&form);
        box->SetCaption("Allow Editing");
        box->SetBounds(10, 10, 99, 17);
        int clicks = 0;
        box->OnClick = [&](TObject* sender) {
            QCOMPARE(sender, static_cast<TObject*>(box));
            ++clicks;
        };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // Changing the state from code fires no OnClick; the mouse click then unchecks the box and
        // Space checks it again, each firing once.
        box->SetChecked(true);  // from the program: no event
        QCOMPARE(clicks, 0);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 8));
        QCOMPARE(clicks, 1);
        QVERIFY(!box->Checked());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(clicks, 2);
        QVERIFY(box->Checked());
        // SetBounds gave these numbers, and clicking and keys leave the geometry as it was.
        QCOMPARE(box->geometry(), QRect(10, 10, 99, 17));
    }

    void buttonOnClickErrorGoesToHandler()
    {
        TMessageCapture capture;
        TForm form;
        auto* button = new TButton(&form);
        button->SetCaption("Paste");
        button->SetBounds(320, 8, 49, 25);
        // The throw does not leave mouseClick; it reaches the error handler and shows as a box.
        button->OnClick = [](TObject*) { throw EDatabaseError("Cannot open clipboard: busy"); };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(capture.Texts(), QStringList({"Cannot open clipboard: busy"}));
    }

    // Tab follows TabOrder, not creation order, and passes controls that
    // never take the focus.
    void tabOrderFollowsNumbers()
    {
        TForm form;
        std::vector<TCheckBox*> boxes;
        // Creation order 2, 0, 3, 1 differs from tab order: boxes[0] is order2, boxes[1] order0,
        // boxes[2] order3, boxes[3] order1.
        for (int order : {2, 0, 3, 1}) {
            auto* box = new TCheckBox(&form);
            box->SetName(QString("order%1").arg(order));
            box->SetTabOrder(order);
            box->SetBounds(10, 10 + 20 * int(boxes.size()), 80, 17);
            boxes.push_back(box);
        }
        // With order3 unable to take the focus, Tab from order2 wraps to order0.
        boxes[2]->setFocusPolicy(Qt::NoFocus);  // order 3
        form.ApplyTabOrder();
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        // Focus starts on order0; four Tabs visit order0, order1, order2 and then order0 again.
        boxes[1]->setFocus();
        QStringList visited;
        for (int i = 0; i < 4; ++i) {
            visited << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(visited, QStringList({"order0", "order1", "order2", "order0"}));
    }

    void formDefaults()
    {
        TForm form;
        form.SetCaption("ADO Editing demo");
        form.SetClientWidth(921);
        form.SetClientHeight(356);
        QCOMPARE(form.windowTitle(), QString("ADO Editing demo"));
        QCOMPARE(form.size(), QSize(921, 356));
        QCOMPARE(form.Color(), clBtnFace);
        // clBtnFace shows as window colour F0F0F0.
        QCOMPARE(form.palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
        QCOMPARE(form.Font().name, QString("MS Sans Serif"));
        // QFontInfo gives the pixel size of the font actually used.
        QCOMPARE(QFontInfo(form.font()).pixelSize(), 11);
    }

    void colorsMapToClassicValues_data()
    {
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("argb");
        QTest::newRow("clBtnFace") << clBtnFace << "#fff0f0f0";
        QTest::newRow("clWindow") << clWindow << "#ffffffff";
        QTest::newRow("clWindowText") << clWindowText << "#ff000000";
        QTest::newRow("clBlack") << clBlack << "#ff000000";
        QTest::newRow("clSilver") << clSilver << "#ffc0c0c0";
        QTest::newRow("clGray") << clGray << "#ff808080";
        QTest::newRow("clWhite") << clWhite << "#ffffffff";
        QTest::newRow("clRed (blue byte high)") << clRed << "#ffff0000";
        QTest::newRow("clNavy") << clNavy << "#ff000080";
        // clNone gives a fully transparent colour, alpha 0.
        QTest::newRow("clNone") << clNone << "#00000000";
    }

    void colorsMapToClassicValues()
    {
        QFETCH(int, color);
        QFETCH(QString, argb);
        QCOMPARE(ColorToQColor(color).name(QColor::HexArgb), argb);
    }

    void designFontsMapToTahoma_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("bold");
        QTest::newRow("MS Sans Serif") << "MS Sans Serif" << false;
        QTest::newRow("Tahoma") << "Tahoma" << false;
        QTest::newRow("Tahoma bold") << "Tahoma" << true;
    }

    void designFontsMapToTahoma()
    {
        QFETCH(QString, name);
        QFETCH(bool, bold);
        // Without the font file another family would be substituted and the family check would
        // fail for a reason outside this code.
        if (!QFileInfo::exists("/usr/share/wine/fonts/tahoma.ttf"))
            QSKIP("fonts-wine is not installed");
        TFont stored;
        stored.name = name;
        stored.bold = bold;
        // QFontInfo reports the font the system resolved, so this checks the real match, not just
        // the requested name.
        const QFontInfo info(MakeFont(stored));
        QCOMPARE(info.family(), QString("Tahoma"));
        QCOMPARE(info.pixelSize(), 11);
        QCOMPARE(info.bold(), bold);
    }

    // The first form created is the main form; an error in OnCreate is shown
    // and the form is still created.
    void createFormHandlesOnCreateError()
    {
        TMessageCapture capture;
        TCreateForm* first = nullptr;
        TCreateForm* second = nullptr;
        // The OnCreate throw is shown and does not leave CreateForm; the pointer is still filled
        // in.
        Application()->CreateForm(first);
        Application()->CreateForm(second);
        QVERIFY(first && second);
        QVERIFY(first->created);
        // The first form created becomes the main form; the second does not replace it.
        QCOMPARE(Application()->MainForm(), static_cast<TForm*>(first));
        QCOMPARE(capture.Texts(), QStringList(2, "Could not find file 'cars.mdb'."));

        // Closing the main form ends the event loop even while another
        // window is open.
        second->show();
        first->show();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        bool hung = false;
        // Fires inside exec below; closing the main form must end exec though the second form is
        // still shown.
        QTimer::singleShot(0, first, [first] { first->close(); });
        QTimer guard;  // only stops a broken build from hanging the test
        // If exec is not ended, this sets the flag and quits after 30 s, so the check below fails
        // instead of hanging.
        connect(&guard, &QTimer::timeout, [&] { hung = true; QCoreApplication::quit(); });
        guard.start(30000);
        QApplication::exec();
        QVERIFY(!hung);
    }
};

int main(int argc, char** argv)
{
    // The application object is set up from the command line before any widget is built.
    Application()->Initialize(argc, argv);
    int result = 0;
    {
        // The test object lives in its own scope so it and its widgets are destroyed before
        // Finalize runs.
        TstForms test;
        // qExec returns the number of failed tests, which becomes the exit code.
        result = QTest::qExec(&test, argc, argv);
    }
    Application()->Finalize();
    return result;
}

#include "tst_forms.moc"
