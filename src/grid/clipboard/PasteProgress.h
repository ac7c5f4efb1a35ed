#pragma once
// A long paste that shows it is working and can be stopped.
//
// The paste asks before each value whether to go on (NextValue). Once it has run
// for the grid's BusyCursorDelay, the busy cursor shows and the footer strip
// says "Pasting… 4,200 of 10,000 values"; from then on the window's events
// are handled between two values now and then, so the grid repaints the
// records as they are written. While they are handled only two things act:
// Esc asks the paste to stop after the value being written, and closing the
// window does the same and closes the window once the paste has ended
// (CloseWindowIfAsked). Every other key, click and wheel turn is dropped.
//
// Between two values no transaction is open; every FileShareInterval of
// writing the paste waits a moment longer than a waiting writer's busy
// retry (SQLite's waits between retries are at most 100 ms), so other
// programs that wait for the file get their write through meanwhile.
//
// The object lives for one paste; its end puts the cursor and the strip
// back as they were, also when an error ends the paste.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class TDataGrid;
class QWidget;

// "Pasting… 4,200 of 10,000 values" (the numbers in the user's locale).
QString PastingNotice(int done, int total);
// "Paste stopped: N of M values were not written."
QString PasteStoppedText(int notWritten, int total);

class TPasteProgress : public QObject
{
public:
    // `total`: the values of the pasted text.
    TPasteProgress(TDataGrid& grid, int total);
    ~TPasteProgress() override;
    TPasteProgress(const TPasteProgress&) = delete;
    TPasteProgress& operator=(const TPasteProgress&) = delete;

    // The paste is about to hand over its next value (to be written or
    // skipped). False when it is to stop instead (Esc, the window closed,
    // or RequestStop); the value is then not counted.
    bool NextValue();
    // The same look at the window without a value: before a line moves
    // the table to its record.
    bool GoOn();
    // Asks the paste to stop after the value being written, as Esc does.
    void RequestStop() { stopAsked_ = true; }
    bool StopAsked() const { return stopAsked_; }
    // The values handed over so far.
    int Done() const { return done_; }
    int Total() const { return total_; }
    // The paste has ended: the cursor and the footer strip are as before,
    // and the window's events go their usual way again. The destructor
    // does this too, when an error ended the paste.
    void Finish();
    // After Finish: closes the grid's window when the user closed it
    // during the paste.
    void CloseWindowIfAsked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(qint64 now);
    // Handles the window's events once: repaints, Esc, closing.
    void HandleEvents();
    // Handles events, writing nothing, for `ms` milliseconds.
    void Wait(int ms);

    TDataGrid& grid_;
    QPointer<QWidget> window_;
    int total_;
    int done_ = 0;
    bool shown_ = false;
    bool filtering_ = false;
    bool stopAsked_ = false;
    bool closeAsked_ = false;
    QString noticeBefore_;
    QElapsedTimer clock_;
    qint64 lastEvents_ = 0;
    qint64 lastShare_ = 0;
};
