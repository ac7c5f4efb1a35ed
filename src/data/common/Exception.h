#pragma once
// The error classes of the whole program. Every error that reaches the user
// is an Exception whose Message() is the text shown in the message box.

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error
{
public:
    explicit Exception(const std::string& message) : std::runtime_error(message), message_(message) {}
    // The whole text. what() is a C string and ends at a NUL character the
    // text may hold; this never does.
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

// Raised by datasets and storage engines: files that cannot be opened,
// refused posts, write conflicts, writes to read-only tables.
class EDatabaseError : public Exception
{
public:
    using Exception::Exception;
};

inline constexpr const char* kRowConflictMessage =
    "Row cannot be located for updating. Some values may have been changed since it was last read.";

// Raised by an update or delete whose row another program changed or
// deleted since it was read (optimistic locking); its text is
// kRowConflictMessage.
class EUpdateConflict : public EDatabaseError
{
public:
    EUpdateConflict();
};

// Raised by a write that could not reach the database server, or lost it
// before the server answered: nothing the user typed may be lost, so the
// edit stays open (the grid keeps its editor and the record stays in edit
// or insert state) for the user to post again or cancel.
class EServerUnreachable : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

// Raised when a field cannot take a text (a number field given letters).
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// Formats a message with "%s" placeholders, filled left to right.
std::string FormatMessage(const std::string& pattern, std::initializer_list<std::string> args);
