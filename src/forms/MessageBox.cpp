/*
 * Routes every message box through ShowMessageRequest. When a process-wide hook is set, it answers
 * the request; otherwise a modal QMessageBox is built over the active window with the requested
 * buttons in a fixed order, and the pressed button's stored modal result comes back. ShowMessage
 * and MessageDlg fill in the caption and buttons. TMessageCapture installs a recording hook for
 * its lifetime and puts the previous hook back when destroyed.
 */
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace {

TMessageHook& Hook()
{
    // One hook for the whole process, empty until SetMessageHook sets it.
    static TMessageHook hook;
    return hook;
}

struct TButtonMap {
    TMsgDlgBtn button;
    QMessageBox::StandardButton standard;
    TModalResult result;
};

// In the order the buttons appear in a box.
constexpr TButtonMap kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},
    {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},
    {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},
    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
    {mbAll, QMessageBox::NoButton, mrAll},  // no standard button: a text button
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
    {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
    {mbHelp, QMessageBox::Help, mrHelp},
    {mbClose, QMessageBox::Close, mrClose},
};

QMessageBox::Icon IconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

TMsgDlgButtons::TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
{
    // Each button is the bit at its enum value: {mbOK, mbCancel} gives 1<<2 | 1<<3 = 12, and a
    // repeated button only sets the same bit again.
    for (TMsgDlgBtn b : buttons)
        bits_ |= 1u << b;
}

TMessageHook SetMessageHook(TMessageHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}

int ShowMessageRequest(const TMessageRequest& request)
{
    // A set hook takes the request entirely, and no box is built.
    if (Hook())
        return Hook()(request);

    QMessageBox box(IconOf(request.type), request.caption, request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QAbstractButton* cancel = nullptr;
    for (const TButtonMap& m : kButtons) {
        if (!request.buttons.Contains(m.button))
            continue;
        // mbAll has no standard button, so it becomes a text button "All" with the Yes role.
        QAbstractButton* b = m.standard == QMessageBox::NoButton
                                 ? box.addButton(QStringLiteral("All"), QMessageBox::YesRole)
                                 : box.addButton(m.standard);
        if (m.button == mbCancel)
            cancel = b;
        // The result rides on the button as a dynamic property, read back once exec returns.
        b->setProperty("modalResult", int(m.result));
    }
    // An empty button set still gets an OK button so the box can be closed; that button answers
    // mrOk.
    if (box.buttons().isEmpty())
        box.addButton(QMessageBox::Ok)->setProperty("modalResult", int(mrOk));
    if (cancel)
        box.setEscapeButton(cancel);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // When no button was clicked, the answer is mrCancel if the box had a Cancel button, otherwise
    // mrNone.
    if (!clicked)
        return cancel ? mrCancel : mrNone;
    return clicked->property("modalResult").toInt();
}

void ShowMessage(const QString& text)
{
    ShowMessageRequest({QApplication::applicationName(), text, mtCustom, {mbOK}});
}

int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext)
{
    (void)helpContext;  // no help system
    // Indexed by TMsgDlgType: mtError gives "Error", and mtCustom's empty entry falls back to the
    // application name.
    static const char* const captions[] = {"Warning", "Error", "Information", "Confirm", ""};
    QString caption = QLatin1String(captions[type]);
    if (caption.isEmpty())
        caption = QApplication::applicationName();
    return ShowMessageRequest({caption, text, type, buttons});
}

TMessageCapture::TMessageCapture(int answer) : answer_(answer)
{
    // The hook captures this object, so the capture must outlive every box it answers. answer_ is
    // read on each request, so SetAnswer changes the answers to later boxes.
    previous_ = SetMessageHook([this](const TMessageRequest& request) {
        requests_.push_back(request);
        return answer_;
    });
}

TMessageCapture::~TMessageCapture()
{
    // Puts back whatever hook was set before, so nested captures unwind in reverse order.
    SetMessageHook(std::move(previous_));
}

QStringList TMessageCapture::Texts() const
{
    QStringList texts;
    for (const TMessageRequest& r : requests_)
        texts << r.text;
    return texts;
}
