// The one boolean rule: what a value means and what a toggle makes of it.

#include "BooleanValue.h"

#include <gtest/gtest.h>

namespace {

TEST(BooleanValue, TruthAndToggleOfEveryForm)
{
    // Each case gives a value, its truth and the exact value a toggle yields. Known words keep
    // their case pattern ('True' gives 'False', 'OFF' gives 'ON'), while padding is dropped, so '
    // yes ' gives 'no'. Numeric texts toggle to '0' or '1'. Empty text, other texts and blobs
    // toggle to Integer 1.
    struct TCase {
        TValue value;
        bool truth;
        TValue toggled;
    } const cases[] = {
        {TValue(), false, TValue::Integer(1)},
        {TValue::Integer(0), false, TValue::Integer(1)},
        {TValue::Integer(1), true, TValue::Integer(0)},
        {TValue::Integer(-1), true, TValue::Integer(0)},
        {TValue::Integer(6000000000), true, TValue::Integer(0)},
        {TValue::Float(0.0), false, TValue::Float(1.0)},
        {TValue::Float(0.5), true, TValue::Float(0.0)},
        {TValue::Text("true"), true, TValue::Text("false")},
        {TValue::Text("TRUE"), true, TValue::Text("FALSE")},
        {TValue::Text("True"), true, TValue::Text("False")},
        {TValue::Text("false"), false, TValue::Text("true")},
        {TValue::Text("yes"), true, TValue::Text("no")},
        {TValue::Text("No"), false, TValue::Text("Yes")},
        {TValue::Text("Y"), true, TValue::Text("N")},
        {TValue::Text("y"), true, TValue::Text("n")},
        {TValue::Text("N"), false, TValue::Text("Y")},
        {TValue::Text("on"), true, TValue::Text("off")},
        {TValue::Text("OFF"), false, TValue::Text("ON")},
        {TValue::Text("1"), true, TValue::Text("0")},
        {TValue::Text("0"), false, TValue::Text("1")},
        {TValue::Text(" yes "), true, TValue::Text("no")},
        {TValue::Text(""), false, TValue::Integer(1)},
        // Other texts: numbers follow the number rule, the rest is false.
        {TValue::Text("-1"), true, TValue::Text("0")},
        {TValue::Text("2"), true, TValue::Text("0")},
        {TValue::Text("0.0"), false, TValue::Text("1")},
        {TValue::Text("maybe"), false, TValue::Integer(1)},
        {TValue::Text("x"), false, TValue::Integer(1)},
        {TValue::Blob("\x01"), false, TValue::Integer(1)},
    };
    for (const auto& c : cases) {
        // Text values are traced quoted; other kinds are traced by their numeric kind.
        SCOPED_TRACE(c.value.Kind() == TValueKind::Text ? "'" + std::string(c.value.AsBytes()) + "'"
                                                        : std::to_string(int(c.value.Kind())));
        EXPECT_EQ(BooleanValue(c.value), c.truth);
        EXPECT_EQ(ToggledBoolean(c.value), c.toggled);
        // Toggling must flip the truth, and this is checked for every case.
        EXPECT_EQ(BooleanValue(ToggledBoolean(c.value)), !c.truth);
    }
}

// ParseBooleanText knows only the word list. Text '2' is unknown here, even though BooleanValue
// reads it as true by the number rule.
TEST(BooleanValue, TypedTextsAreTheWordsOfTheRule)
{
    struct TCase {
        const char* text;
        bool known;
        bool truth;
    } const cases[] = {
        {"true", true, true}, {"Yes", true, true}, {"y", true, true}, {"ON", true, true}, {"1", true, true},
        {"false", true, false}, {"no", true, false}, {"N", true, false}, {"off", true, false}, {"0", true, false},
        {"", false, false}, {"maybe", false, false}, {"2", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // truth starts as the opposite of the expected result, so a parse that reports success but
        // leaves truth untouched fails.
        bool truth = !c.truth;
        // For unknown texts only the return value is checked; whatever truth holds afterwards is
        // not tested.
        EXPECT_EQ(ParseBooleanText(QString::fromLatin1(c.text), truth), c.known);
        if (c.known) {
            EXPECT_EQ(truth, c.truth);
        }
    }
}

} // namespace
