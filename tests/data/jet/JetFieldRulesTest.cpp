// The validation-rule evaluator and the default values on tables of cases:
// a rule's text, the record it meets, and what it must give.

#include "JetDefaultValue.h"
#include "JetFieldRules.h"
#include "JetFixtures.h"

#include <optional>

namespace {

// The columns every case sees: a number, a text, a date, a yes/no, a
// currency, an OLE value.
const std::vector<TJetRuleColumn> kColumns = {
    {"Price", kJetDouble}, {"Name", kJetText}, {"Sold", kJetDateTime}, {"Used", kJetBool}, {"Cost", kJetMoney},
    {"Picture", kJetOle},
};

// The four results a case can have: True and False when the rule evaluates, Null when Evaluate
// gives no value, and Unsupported when parsing already gave a reason, in which case Evaluate is
// never called.
enum class TOutcome { True, False, Null, Unsupported };

// Turns an outcome into text so that EXPECT_STREQ prints names such as "Null" or "unsupported"
// when a case fails, instead of bare enum values. The last return is reached only for a value
// outside the four enumerators.
const char* Text(TOutcome o)
{
    switch (o) {
    case TOutcome::True: return "True";
    case TOutcome::False: return "False";
    case TOutcome::Null: return "Null";
    case TOutcome::Unsupported: return "unsupported";
    }
    return "";
}

// Parses the rule against kColumns, with `self` as the column the rule belongs to, then evaluates
// it on the record. A non-empty Unsupported() text stops here, before any evaluation. An empty
// optional from Evaluate becomes Null: for example, "> 0" on a record whose Price is null gives
// Null.
TOutcome Outcome(const char* rule, int self, const std::vector<TValue>& record)
{
    const TJetFieldRule parsed(rule, kColumns, self);
    if (!parsed.Unsupported().empty())
        return TOutcome::Unsupported;
    const std::optional<bool> result = parsed.Evaluate(record);
    return !result ? TOutcome::Null : *result ? TOutcome::True : TOutcome::False;
}

// Builds a record in the order of kColumns, with one value for each of the six columns. Date and
// cost default to null, the yes/no to Integer(0), and the OLE value is always null. For example,
// Record(num(5), null) gives {5, null, null, 0, null, null}.
std::vector<TValue> Record(TValue price, TValue name, TValue sold = TValue(), TValue used = TValue::Integer(0),
                           TValue cost = TValue())
{
    return {std::move(price), std::move(name), std::move(sold), std::move(used), std::move(cost), TValue()};
}

} // namespace

// Each case names the rule's text, the column it belongs to, the record it meets and the expected
// outcome. This covers the Null logic of And, Or and Not, text comparison that ignores case, Like
// wildcards and the forms the evaluator refuses to guess at.
TEST(JetFieldRule, EvaluatesTheFormsAccessFilesHold)
{
    using O = TOutcome;
    const TValue null;
    const auto num = [](double v) { return TValue::Float(v); };
    const auto text = [](const char* t) { return TValue::Text(t); };
    struct TCase {
        const char* rule;
        int self; // the column whose rule it is, -1 for the table's
        std::vector<TValue> record;
        TOutcome expected;
    };
    const TCase cases[] = {
        // Comparisons with the left side left out, on the rule's column.
        {"> 0", 0, Record(num(5), null), O::True},
        {"> 0", 0, Record(num(0), null), O::False},
        {">= 0", 0, Record(num(0), null), O::True},
        {"<>0", 0, Record(num(0), null), O::False},
        {"< -2.5", 0, Record(num(-3), null), O::True},
        {"= 1E3", 0, Record(num(1000), null), O::True},
        {"> 0", 0, Record(null, null), O::Null},                 // NULL: the rule passes
        {"[Price] > 0", 0, Record(num(-1), null), O::False},     // the column named
        {"Between 1 And 9", 0, Record(num(9), null), O::True},
        {"Between 1 And 9", 0, Record(num(10), null), O::False},
        {"Not Between 1 And 9", 0, Record(num(10), null), O::True},
        {"In (1, 2, 3)", 0, Record(num(2), null), O::True},
        {"In (1, 2, 3)", 0, Record(num(4), null), O::False},
        {"In (1, Null)", 0, Record(num(4), null), O::Null},
        {"Not In (1, 2)", 0, Record(num(4), null), O::True},
        {"> 0 And < 100", 0, Record(num(100), null), O::False},
        {"< 0 Or > 100", 0, Record(num(101), null), O::True},
        {"Not > 0", 0, Record(num(1), null), O::False},
        {"(> 0 And < 10) Or Is Null", 0, Record(null, null), O::True},
        {"Is Not Null", 0, Record(null, null), O::False},
        {"> 0 Or Is Null", 0, Record(null, null), O::True},      // NULL Or True
        {"> 0 And Is Not Null", 0, Record(null, null), O::False}, // NULL And False
        {"> 0 And Is Null", 0, Record(null, null), O::Null},       // NULL And True
        {"\"1.5\" < [Price]", 0, Record(num(2), null), O::True}, // a text that reads as a number
        // Texts: without regard to case; Like with its wildcards.
        {"\"Ford\" Or \"Fiat\"", 1, Record(null, text("FORD")), O::True},
        {"\"Ford\" Or \"Fiat\"", 1, Record(null, text("Opel")), O::False},
        {"<> ''", 1, Record(null, text("")), O::False},
        {"> 'm'", 1, Record(null, text("Zebra")), O::True},
        {"> 'm'", 1, Record(null, text("apple")), O::False},
        {"< 'b'", 1, Record(null, text("Émile")), O::False},     // É sorts with E, after b
        {"Like 'A*'", 1, Record(null, text("audi")), O::True},
        {"Like \"A*\"", 1, Record(null, text("BMW")), O::False},
        {"Like '?#'", 1, Record(null, text("B7")), O::True},
        {"Like '?#'", 1, Record(null, text("BB")), O::False},
        {"Like '[a-c]*'", 1, Record(null, text("Citroën")), O::True},
        {"Like '[!a-c]*'", 1, Record(null, text("Citroën")), O::False},
        {"Like '[xyz]'", 1, Record(null, text("Y")), O::True},
        {"Not Like '*x*'", 1, Record(null, text("Lux")), O::False},
        {"Like 'A*'", 1, Record(null, null), O::Null},
        {"In ('a', 'b')", 1, Record(null, text("B")), O::True},
        // Dates, yes/no, currency.
        {">= #1/1/2000#", 2, Record(null, null, text("2000-01-01 00:00:00")), O::True},
        {">= #2000-01-01 10:00#", 2, Record(null, null, text("2000-01-01 09:59:59")), O::False},
        {"Between #1/1/2000# And #12/31/2000 11:59:59 PM#", 2, Record(null, null, text("2000-12-31 23:00:00")),
         O::True},
        {"= True", 3, Record(null, null, null, TValue::Integer(1)), O::True},
        {"= Yes", 3, Record(null, null, null, TValue::Integer(0)), O::False},
        {"<> False", 3, Record(null, null, null, TValue::Integer(0)), O::False},
        {">= 0.5", 4, Record(null, null, null, TValue::Integer(0), text("0.5000")), O::True},
        {"Is Not Null", 5, Record(null, null), O::False},        // any type: Is Null works
        // The table's rule names its columns.
        {"[Price] > 0 Or [Name] = 'free'", -1, Record(num(0), text("FREE")), O::True},
        {"Price > 0 And Name Is Not Null", -1, Record(num(1), null), O::False},
        {"[Cost] <= [Price]", -1, Record(num(1), null, null, TValue::Integer(0), text("2.0000")), O::False},
        {"[Used] Or [Price] > 0", -1, Record(num(1), null), O::Unsupported}, // a bare column: no guess
        // Anything else is not guessed.
        {"< Date()", 2, Record(null, null), O::Unsupported},
        {"> [Price] + 1", 0, Record(null, null), O::Unsupported},
        {"Len([Name]) > 2", 1, Record(null, null), O::Unsupported},
        {"> 0", 1, Record(null, null), O::Unsupported},           // a text column against a number
        {"> 'a'", 0, Record(null, null), O::Unsupported},         // a number column against a text
        {"Like 'A*'", 0, Record(null, null), O::Unsupported},     // Like on a number
        {"> 0", -1, Record(null, null), O::Unsupported},          // the table's rule has no column of its own
        {"[Name] > 0", 0, Record(null, null), O::Unsupported},    // another column in a column's rule
        {"[Nothing] > 0", -1, Record(null, null), O::Unsupported},
        {"> 0 Xor < 5", 0, Record(null, null), O::Unsupported},
        {"'unclosed", 1, Record(null, null), O::Unsupported},
        {"Like '[a-'", 1, Record(null, null), O::Unsupported},
        {"= #13/45/2000#", 2, Record(null, null), O::Unsupported},
        {"> 0 And", 0, Record(null, null), O::Unsupported},
    };
    // The comparison goes through Text, so a failure shows both outcomes by name and, after them,
    // the rule that produced them.
    for (const TCase& c : cases)
        EXPECT_STREQ(Text(Outcome(c.rule, c.self, c.record)), Text(c.expected)) << c.rule;
}

// The reason is compared word for word. A function call is named with its parentheses, and an
// unsupported operator is named in quotes.
TEST(JetFieldRule, AnUnsupportedRuleSaysWhy)
{
    EXPECT_EQ(TJetFieldRule("< Date()", kColumns, 2).Unsupported(), "it calls the function Date()");
    EXPECT_EQ(TJetFieldRule("> [Price] + 1", kColumns, 0).Unsupported(), "it uses '+'");
}

// Each case gives an expression, a column type and either the value JetDefaultValue must give or
// nullopt when the expression is not accepted for that type. Note that "True" gives -1 for a long
// column but 1 for a yes/no column.
TEST(JetDefaultValue, EvaluatesTheFormsAccessFilesHold)
{
    // Builds a column with only its type set, the one field these cases vary.
    const auto column = [](std::uint8_t type) {
        TJetColumn c;
        c.type = type;
        return c;
    };
    struct TCase {
        const char* expression;
        std::uint8_t type;
        std::optional<TValue> expected;
    };
    const TCase cases[] = {
        {"0", kJetLong, TValue::Integer(0)},
        {"=42", kJetInt, TValue::Integer(42)},
        {"-1.5", kJetDouble, TValue::Float(-1.5)},
        {"12.3456", kJetMoney, TValue::Text("12.3456")},
        {"0", kJetText, TValue::Text("0")},
        {"\"n/a\"", kJetText, TValue::Text("n/a")},
        {"'it''s'", kJetMemo, TValue::Text("it's")},
        {"Yes", kJetBool, TValue::Integer(1)},
        {"=False", kJetBool, TValue::Integer(0)},
        {"On", kJetBool, TValue::Integer(1)},
        {"True", kJetLong, TValue::Integer(-1)},
        {"#2001-02-03#", kJetDateTime, TValue::Text("2001-02-03 00:00:00")},
        {"#2/3/2001 1:30 PM#", kJetDateTime, TValue::Text("2001-02-03 13:30:00")},
        {"Null", kJetText, TValue()},
        {"\"abc\"", kJetLong, std::nullopt},   // a text for a number
        {"#1/1/2000#", kJetText, std::nullopt},
        {"Date()", kJetText, std::nullopt},    // Date() only for dates
        {"GenGUID()", kJetLong, std::nullopt},
        {"[Other]", kJetLong, std::nullopt},
        {"1+1", kJetLong, std::nullopt},
        {"DateAdd(\"d\", 1, Date())", kJetDateTime, std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.expression);
        const std::optional<TValue> got = JetDefaultValue(c.expression, column(c.type));
        // This check is fatal because dereferencing an empty c.expected would be invalid if only
        // one side had a value. The first mismatch in presence therefore ends the whole test, and
        // later cases are not run.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got)
            EXPECT_EQ(*got, *c.expected);
    }
    // The functions give the time of the insert.
    const std::optional<TValue> today = JetDefaultValue("=Date()", column(kJetDateTime));
    // Date() depends on the day the test runs, so only its shape is checked: a text whose part
    // from index 10 on is " 00:00:00", a date at midnight.
    ASSERT_TRUE(today && today->Kind() == TValueKind::Text);
    EXPECT_EQ(today->AsBytes().substr(10), " 00:00:00");
    const std::optional<TValue> now = JetDefaultValue("Now()", column(kJetDateTime));
    ASSERT_TRUE(now && now->Kind() == TValueKind::Text);
    // Now() is checked only for length: 19 characters, the length of "YYYY-MM-DD HH:MM:SS".
    EXPECT_EQ(now->AsBytes().size(), 19u);
    // Spaces inside the parentheses are accepted. Time() gives a time on day zero, 1899-12-30, the
    // same base day JetDateText uses for 0.0.
    const std::optional<TValue> time = JetDefaultValue("Time ( )", column(kJetDateTime));
    ASSERT_TRUE(time && time->Kind() == TValueKind::Text);
    EXPECT_EQ(time->AsBytes().substr(0, 11), "1899-12-30 ");
    // GenGUID() is called twice for a GUID column. Each result must be 38 characters long, the
    // braced form that JetGuidText produces, and the two results must differ from each other.
    const std::optional<TValue> a = JetDefaultValue("GenGUID()", column(kJetGuid)),
                                b = JetDefaultValue("GenGUID()", column(kJetGuid));
    ASSERT_TRUE(a && b && a->Kind() == TValueKind::Text);
    EXPECT_EQ(a->AsBytes().size(), 38u);
    EXPECT_NE(a->AsBytes(), b->AsBytes());
}
