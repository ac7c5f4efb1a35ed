/*
 * Runs the application object. It creates the Qt application on demand, keeps the forms, runs the
 * event loop and tears everything down afterwards. It also turns exceptions into error message
 * boxes. Forms are held through QPointer, so a form already deleted elsewhere reads as null, and
 * the teardown loop deletes nothing for it.
 */
#include "Application.h"

#include "Exception.h"
#include "Fonts.h"
#include "MessageBox.h"

#include <QApplication>

namespace {

// The QApplication of the program: catches what an event handler lets
// escape, so that no exception unwinds through Qt.
class TQtApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        bool result = false;
        // If notify throws, `result` stays false, so the event counts as not handled.
        Guarded([&] { result = QApplication::notify(receiver, event); });
        return result;
    }
};

// These are globals because Qt keeps a reference to argc, which must outlive the QApplication;
// argv ends with the null entry after the name.
int g_defaultArgc = 1;
char g_defaultName[] = "cars";
char* g_defaultArgv[] = {g_defaultName, nullptr};

} // namespace

TApplication* Application()
{
    // Never destroyed: Finalize tears Qt down while Qt's own globals live.
    static TApplication* application = new TApplication();
    return application;
}

void HandleException(const std::exception& error) noexcept
{
    Application()->HandleException(error);
}

QString ExceptionText(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        return QString::fromUtf8(own->Message().data(), qsizetype(own->Message().size()));
    return QString::fromUtf8(error.what());
}

void TApplication::Initialize()
{
    Initialize(g_defaultArgc, g_defaultArgv);
}

void TApplication::Initialize(int& argc, char** argv)
{
    // An existing QApplication is reused and ownApp_ stays null, so Finalize deletes only one that
    // Initialize created.
    if (!QApplication::instance())
        ownApp_ = new TQtApplication(argc, argv);
    RegisterDesignFonts();
}

void TApplication::AddForm(TForm* form)
{
    forms_.emplace_back(form);
    if (!mainForm_)
        mainForm_ = form;
}

int TApplication::Run()
{
    // With no form created, this returns 0 without entering the event loop.
    if (!mainForm_)
        return 0;
    mainForm_->show();
    const int result = QApplication::exec();
    Finalize();
    return result;
}

void TApplication::Terminate()
{
    QCoreApplication::quit();
}

void TApplication::Finalize()
{
    while (!forms_.empty()) {
        delete forms_.back().data();
        forms_.pop_back();
    }
    delete ownApp_;
    ownApp_ = nullptr;
}

QString TApplication::Title() const
{
    return title_.isEmpty() ? QCoreApplication::applicationName() : title_;
}

void TApplication::HandleException(const std::exception& error) noexcept
{
    // The try block matters because an exception leaving this noexcept function would terminate
    // the program.
    try {
        ShowMessageRequest({Title(), ExceptionText(error), mtError, {mbOK}});
    } catch (...) {
        // Nothing left to report with.
    }
}

void TApplication::HandleUnknownException() noexcept
{
    try {
        ShowMessageRequest({Title(), QStringLiteral("Unknown error"), mtError, {mbOK}});
    } catch (...) {
    }
}
