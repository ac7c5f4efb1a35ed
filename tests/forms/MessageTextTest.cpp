// The text of messages: a value is quoted with at most 200 characters, a
// character never split; an error's whole text reaches the message box,
// also past a NUL character.

#include "Application.h"
#include "Exception.h"
#include "MessageBox.h"
#include "MessageValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the quoting table: a label printed when the row fails, the value handed to
// MessageValue, and the exact text it must return.
struct ValueCase {
    const char* name;
    QString value;
    QString quoted;
};

const QString kEllipsis = QString(QChar(0x2026));
// Used in three rows: 199 x plus this is 200 characters in 201 UTF-16 units and stays whole, so
// the limit counts characters, not units; with a y after it the cut falls after the pair, and
// after 200 x the pair is dropped whole and only the ellipsis follows.
const QString kCar = QString::fromUcs4(U"\U0001F697");  // two UTF-16 units

TEST(MessageText, ValueIsQuotedWithAtMost200Characters)
{
    const ValueCase cases[] = {
        {"empty", "", ""},
        {"short", "abc", "abc"},
        {"200 characters whole", QString(200, 'x'), QString(200, 'x')},
        {"201 characters cut", QString(201, 'x'), QString(200, 'x') + kEllipsis},
        {"a million characters cut", QString(1000000, 'x'), QString(200, 'x') + kEllipsis},
        {"200 characters in 201 units whole", QString(199, 'x') + kCar, QString(199, 'x') + kCar},
        {"pair at the cut not split", QString(199, 'x') + kCar + "y", QString(199, 'x') + kCar + kEllipsis},
        {"pair past the cut dropped whole", QString(200, 'x') + kCar, QString(200, 'x') + kEllipsis},
        {"line breaks count as characters", QString(300, '\n'), QString(200, '\n') + kEllipsis},
    };
    for (const ValueCase& c : cases)
        EXPECT_EQ(QString::fromStdString(MessageValue(c.value)), c.quoted) << c.name;
}

TEST(MessageText, WholeErrorTextReachesTheBoxPastANulCharacter)
{
    // The length argument keeps the NUL and "after"; built from a plain C string the text would
    // stop at the NUL, leaving only "before".
    const std::string text("before\0after", 12);
    TMessageCapture capture;
    HandleException(EDatabaseError(text));
    HandleException(EConvertError(text));
    // Each HandleException call must raise exactly one box.
    ASSERT_EQ(capture.Texts().size(), 2);
    for (const QString& shown : capture.Texts()) {
        EXPECT_EQ(shown.size(), 12);
        EXPECT_TRUE(shown.endsWith(QStringLiteral("after")));
    }
}

} // namespace
