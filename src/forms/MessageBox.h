#pragma once
// Message boxes: the default error handler's box, ShowMessage and the
// confirmation boxes (the navigator's "Delete record?").
//
// Every box goes through one function. Normally it shows a modal QMessageBox;
// while a message hook is set, the hook gets the request instead and its
// return value is the answer, so tests read what the user would have seen
// and answer for them.

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <vector>

enum TMsgDlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

enum TMsgDlgBtn {
    mbYes = 0, mbNo = 1, mbOK = 2, mbCancel = 3, mbAbort = 4, mbRetry = 5,
    mbIgnore = 6, mbAll = 7, mbNoToAll = 8, mbYesToAll = 9, mbHelp = 10, mbClose = 11
};

// The answer of a box: which button closed it.
enum TModalResult {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrClose = 8, mrHelp = 9, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14
};

// A set of buttons, e.g. TMsgDlgButtons{mbOK, mbCancel}.
class TMsgDlgButtons
{
public:
    TMsgDlgButtons() = default;
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons);
    bool Contains(TMsgDlgBtn button) const { return (bits_ >> button) & 1u; }
    bool operator==(const TMsgDlgButtons&) const = default;

private:
    unsigned bits_ = 0;
};

// What a box shows.
struct TMessageRequest {
    QString caption;           // title bar text
    QString text;
    TMsgDlgType type = mtCustom;
    TMsgDlgButtons buttons;
};

// Returns the answer (a TModalResult) to a request.
using TMessageHook = std::function<int(const TMessageRequest&)>;

// Sets the hook (an empty function shows real boxes again); returns the
// previous one.
TMessageHook SetMessageHook(TMessageHook hook);

// Shows `request` (or hands it to the hook) and returns the answer: the
// button pressed; closing the box with Esc or the title bar counts as Cancel
// when the box has a Cancel button.
int ShowMessageRequest(const TMessageRequest& request);

// A box with `text` and an OK button.
void ShowMessage(const QString& text);

// A box of `type` with `text` and `buttons`; returns the answer.
int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);

// Captures every box while it lives (for tests): records the requests and
// answers each with Answer(). Restores the previous hook when destroyed.
class TMessageCapture
{
public:
    explicit TMessageCapture(int answer = mrOk);
    ~TMessageCapture();
    TMessageCapture(const TMessageCapture&) = delete;
    TMessageCapture& operator=(const TMessageCapture&) = delete;

    void SetAnswer(int answer) { answer_ = answer; }
    const std::vector<TMessageRequest>& Requests() const { return requests_; }
    // The texts of the requests, in order.
    QStringList Texts() const;
    void Clear() { requests_.clear(); }

private:
    int answer_;
    std::vector<TMessageRequest> requests_;
    TMessageHook previous_;
};
