/*
 * Tracks one paste value by value and, once it has run past the grid's busy delay, keeps the
 * window responsive without letting the user act on it. GoOn drives the rest: it calls Show once,
 * then either Wait or HandleEvents depending on how long ago each last ran. Show installs an
 * application-wide event filter and pushes the busy cursor; while the filter is installed,
 * eventFilter drops user input and turns Esc or a window close into the stop flags. Finish removes
 * the filter, restores the cursor and puts back the footer text saved by Show.
 */
#include "PasteProgress.h"

#include "DataGrid.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// How often a shown paste handles the window's events (repaint, Esc).
constexpr qint64 kEventsEveryMs = 400;
// How long the paste leaves the file alone for other writers: longer than
// the longest wait between two retries of SQLite's busy handler (100 ms).
constexpr int kShareMs = 110;

// The event types the filter swallows while a shown paste runs; the window's Close is handled
// before this check, and paint, timer and resize events are not listed, so they still arrive.
bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

QString PastingNotice(int done, int total)
{
    const QLocale locale;
    // toString groups the digits in the default locale's way, for both counts.
    return QStringLiteral("Pasting\u2026 %1 of %2 values").arg(locale.toString(done), locale.toString(total));
}

QString PasteStoppedText(int notWritten, int total)
{
    return QStringLiteral("Paste stopped: %1 of %2 values were not written.")
        .arg(QLocale().toString(notWritten), QLocale().toString(total));
}

TPasteProgress::TPasteProgress(TDataGrid& grid, int total)
    : grid_(grid), window_(grid.window()), total_(total)
{
    clock_.start();
}

TPasteProgress::~TPasteProgress() { Finish(); }

void TPasteProgress::Finish()
{
    // Each undo step is guarded by its own flag and clears it, so the destructor calling Finish
    // after an explicit Finish does nothing more.
    if (filtering_) {
        QCoreApplication::instance()->removeEventFilter(this);
        filtering_ = false;
    }
    if (shown_) {
        shown_ = false;
        QGuiApplication::restoreOverrideCursor();
        grid_.SetFooterNotice(noticeBefore_);
    }
}

bool TPasteProgress::NextValue()
{
    if (!GoOn())
        return false;
    // Counted only after GoOn agreed, so a refused value leaves Done unchanged.
    ++done_;
    return true;
}

bool TPasteProgress::GoOn()
{
    if (stopAsked_)
        return false;
    // Milliseconds since the constructor started the clock.
    const qint64 now = clock_.elapsed();
    if (!shown_) {
        // Before the grid's BusyCursorDelay nothing is shown and no events are handled: with a
        // delay of 500 ms, a paste that ends after 300 ms never touches the cursor or the strip.
        if (now < grid_.BusyCursorDelay())
            return true;
        Show(now);
    }
    // Sharing the file wins over plain event handling; because Wait handles events too, both
    // timestamps restart from its end.
    if (now - lastShare_ >= grid_.FileShareInterval()) {
        Wait(kShareMs);
        lastShare_ = lastEvents_ = clock_.elapsed();
    } else if (now - lastEvents_ >= std::min<qint64>(kEventsEveryMs, grid_.BusyCursorDelay())) {
        HandleEvents();
        lastEvents_ = clock_.elapsed();
    }
    // Checked again because the events just handled may have been an Esc or a window close.
    return !stopAsked_;
}

void TPasteProgress::CloseWindowIfAsked()
{
    // window_ is a QPointer, so a window already destroyed reads as null here.
    if (closeAsked_ && window_)
        window_->close();
}

void TPasteProgress::Show(qint64 now)
{
    shown_ = true;
    noticeBefore_ = grid_.FooterNotice();
    // Pushed here and popped only in Finish, only while shown_ is set.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Filtering on the application object sees every object's events, which includes the window's
    // Close.
    QCoreApplication::instance()->installEventFilter(this);
    filtering_ = true;
    // The events are due at once; the file is shared after an interval.
    lastShare_ = now;
    // Setting lastEvents_ 400 ms back makes the event check in the same GoOn pass true at once;
    // lastShare_ = now delays the first file share by a full FileShareInterval.
    lastEvents_ = now - kEventsEveryMs;
}

void TPasteProgress::HandleEvents()
{
    grid_.SetFooterNotice(PastingNotice(done_, total_));
    // User input delivered here is swallowed by the filter; repaints and timers run.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TPasteProgress::Wait(int ms)
{
    grid_.SetFooterNotice(PastingNotice(done_, total_));
    // A nested loop that runs until the single shot fires; the filter keeps dropping input
    // meanwhile.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // Esc ends the wait at once.
    QTimer stopLook;
    // Captures loop and stopAsked_ by reference; both timers and the loop live until exec returns,
    // when Wait ends.
    QObject::connect(&stopLook, &QTimer::timeout, &loop, [&] {
        if (stopAsked_)
            loop.quit();
    });
    // Polls the stop flag every 10 ms, so Esc ends a 110 ms wait within about 10 ms.
    stopLook.start(10);
    loop.exec();
}

bool TPasteProgress::eventFilter(QObject* watched, QEvent* event)
{
    // Only the grid's own window is held open; Close events for other windows pass through.
    if (event->type() == QEvent::Close && watched == window_.data()) {
        // Closing stops the paste as Esc does; the window closes once the
        // paste has ended.
        event->ignore();
        closeAsked_ = true;
        stopAsked_ = true;
        return true;
    }
    if (!IsUserInput(event->type()))
        return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        stopAsked_ = true;
    // Every user input is consumed, Esc included, so no key or click reaches the grid during the
    // paste.
    return true;
}
