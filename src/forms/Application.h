#pragma once
// TApplication: the application object. It owns the QApplication, the forms
// and the default error handler.
//
// The main program does:
//     Application()->Initialize();
//     Application()->CreateForm(Form1);
//     Application()->Run();
//
// Errors: an exception must never cross Qt's event loop. Every event override
// and slot of the program wraps its body in Guarded(), which hands any
// exception to HandleException: a message box with the error text, after
// which the program goes on. The QApplication that Initialize creates also
// catches what escapes an event handler anyway (notify), as a last resort.

#include "Form.h"

#include <QPointer>
#include <QString>

#include <exception>
#include <utility>
#include <vector>

class QApplication;

class TApplication
{
public:
    TApplication() = default;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Creates the QApplication (unless one exists already, as in tests that
    // make their own) and registers the design fonts ("Tahoma",
    // "MS Sans Serif"). `argc` and `argv` must outlive the application;
    // without them the program passes no arguments to Qt.
    void Initialize();
    void Initialize(int& argc, char** argv);

    // Creates a form of class T (a TForm), stores it in `ref` and then runs
    // its OnCreate (errors there go to HandleException; the form stays).
    // The first form created becomes the main form. The application owns
    // the forms. Errors thrown by T's constructor propagate, `ref` unchanged.
    // REQUIRES: Initialize() was called.
    template <typename T>
    void CreateForm(T*& ref)
    {
        T* form = new T();
        AddForm(form);
        ref = form;
        form->DoCreate();
    }

    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and processes events until it is closed; then
    // destroys the forms (Finalize). Returns the event loop's exit code.
    int Run();
    // Ends the event loop that Run started.
    void Terminate();
    // Destroys the forms, newest first, then the QApplication that
    // Initialize created. Call it before main returns when not using Run.
    void Finalize();

    // The title of message boxes; the program's name unless set.
    QString Title() const;
    void SetTitle(const QString& title) { title_ = title; }

    // The default error handler: shows the error text in a message box
    // (type mtError, button OK) and returns. Never throws.
    void HandleException(const std::exception& error) noexcept;
    // The same for an exception that is no std::exception.
    void HandleUnknownException() noexcept;

private:
    void AddForm(TForm* form);

    QApplication* ownApp_ = nullptr;
    std::vector<QPointer<TForm>> forms_;
    QPointer<TForm> mainForm_;
    QString title_;
};

// The one application object.
TApplication* Application();

// Application()->HandleException(error).
void HandleException(const std::exception& error) noexcept;

// The text the default error handler shows for `error`: the whole message
// of the program's own errors (also past a NUL character that what() would
// end at), what() of any other.
QString ExceptionText(const std::exception& error);

// Runs `body`; an exception it throws goes to the default error handler
// instead of propagating. Returns true when `body` finished normally.
template <typename F>
bool Guarded(F&& body) noexcept
{
    try {
        std::forward<F>(body)();
        return true;
    } catch (const std::exception& error) {
        Application()->HandleException(error);
    } catch (...) {
        Application()->HandleUnknownException();
    }
    return false;
}
