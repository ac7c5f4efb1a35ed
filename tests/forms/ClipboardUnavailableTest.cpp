// The clipboard wrapper in a program without a GUI application: every use
// raises the clipboard error with its text instead of crashing.

#include "Clipboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

TEST(Clipboard, WithoutAClipboardEveryUseRaisesCannotOpen)
{
    const std::function<void()> uses[] = {
        [] { Clipboard()->SetAsText(QStringLiteral("x")); },
        [] { (void)Clipboard()->AsText(); },
        [] { (void)Clipboard()->HasText(); },
    };
    for (const auto& use : uses) {
        try {
            use();
            ADD_FAILURE() << "no error";
        } catch (const EClipboardException& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot open clipboard: no clipboard is available");
        }
    }
}
