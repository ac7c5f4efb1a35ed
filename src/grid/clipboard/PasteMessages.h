#pragma once
// The messages of one paste. A paste can meet more than one thing to tell:
// a value the table refuses, lines that go past the last record, an error of
// the footer's computation when the paste ends. It collects them in the
// order they arose and shows them all at its end, one box each, so that no
// message hides another.

#include <QString>

#include <exception>
#include <vector>

class TPasteMessages
{
public:
    // An error (a refusal, a failed post, the footer's error): shown by the
    // application's default error handler.
    void AddError(std::exception_ptr error);
    // A message of the paste itself: shown by ShowMessage.
    void AddText(const QString& text);

    bool IsEmpty() const { return entries_.empty(); }

    // Shows every message in order, then forgets them.
    void Show();

private:
    struct Entry {
        std::exception_ptr error;  // null for a text
        QString text;
    };
    std::vector<Entry> entries_;
};

// "1 line was not written because the table has no more records." and the
// plural form with the count.
QString LinesNotWrittenText(int count);

// Raised by a paste into a data-bound grid whose table is closed.
inline constexpr const char* kNoTableToPasteMessage = "Nothing was pasted because no table is open.";
