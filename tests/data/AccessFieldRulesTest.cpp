// An Access table's own field rules seen through TADOTable: the fields of
// Required columns without a default are required, a new record takes the
// file's defaults, and a post that breaks a rule is refused with the file's
// Validation Text, the record keeping the user's values.

#include "TableFixture.h"

#include "Exception.h"
#include "jet/JetFixtures.h"
#include "jet/JetPropertiesFixture.h"

namespace {

class AccessFieldRulesTest : public TableTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first. The fixture's bytes then replace the file at path_, and the
        // field properties are rewritten before any test opens a table.
        TableTest::SetUp();
        jetfixture::WriteBytes(path_, jetfixture::ReadBytes(jetfixture::Path("testV2003.mdb")));
        // B becomes required, E gets the default 42, and D gets a range rule whose refusal text is
        // the message the test expects later.
        jetfixture::ChangeTableProperties(path_, "Table1", [](std::vector<TJetPropertyGroup>& g, TJetVersion v) {
            jetfixture::SetProperty(g, "B", jetfixture::YesNoProperty("Required", true));
            jetfixture::SetProperty(g, "E", jetfixture::TextProperty("DefaultValue", "=42", v));
            jetfixture::SetProperty(g, "D", jetfixture::TextProperty("ValidationRule", "Between 0 And 1000", v));
            jetfixture::SetProperty(g, "D", jetfixture::TextProperty("ValidationText", "D must lie between 0 and 1000.", v));
        });
    }

    // Turns the outcome of Post into a single string: the error text when it throws
    // EDatabaseError, otherwise a fixed marker. Any other exception type still propagates.
    static std::string PostMessage(TADOTable& t)
    {
        try {
            t.Post();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return "<posted>";
    }
};

} // namespace

TEST_F(AccessFieldRulesTest, ANewRecordNeedsItsRequiredFieldsAndTakesTheDefaults)
{
    auto table = Open(QStringLiteral("Table1"));
    EXPECT_TRUE(table->FieldByName(QStringLiteral("B"))->Required());
    EXPECT_FALSE(table->FieldByName(QStringLiteral("B"))->HasDefault());
    EXPECT_TRUE(table->FieldByName(QStringLiteral("E"))->HasDefault());
    table->Append();
    table->FieldByName(QStringLiteral("A"))->SetText(QStringLiteral("new"));
    // Only A is set, so B is still null and the required rule refuses the post.
    EXPECT_EQ(PostMessage(*table), "The field 'B' cannot contain a Null value.");
    table->FieldByName(QStringLiteral("B"))->SetText(QStringLiteral("car"));
    table->FieldByName(QStringLiteral("D"))->SetText(QStringLiteral("5000"));
    // B is now set, but D at 5000 lies outside 0 to 1000, so the validation text is the refusal.
    EXPECT_EQ(PostMessage(*table), "D must lie between 0 and 1000.");
    EXPECT_EQ(table->FieldByName(QStringLiteral("D"))->DisplayText(), QStringLiteral("5000")); // the user's value stays
    table->FieldByName(QStringLiteral("D"))->SetText(QStringLiteral("7"));
    EXPECT_EQ(PostMessage(*table), "<posted>");
    // The test never sets E, so the 42 can only come from the file's default.
    EXPECT_EQ(table->FieldByName(QStringLiteral("E"))->DisplayText(), QStringLiteral("42"));

    // A freshly opened table shows that the record reached the file, not only the first table's
    // buffer.
    auto again = Open(QStringLiteral("Table1"));
    again->LoadAll();
    bool found = false;
    // The current record is checked before Eof is tested, so the last record is examined too.
    for (again->First();; again->Next()) {
        if (again->FieldByName(QStringLiteral("A"))->DisplayText() == QStringLiteral("new")) {
            found = true;
            EXPECT_EQ(again->FieldByName(QStringLiteral("E"))->DisplayText(), QStringLiteral("42"));
            EXPECT_EQ(again->FieldByName(QStringLiteral("D"))->DisplayText(), QStringLiteral("7"));
        }
        if (again->Eof())
            break;
    }
    EXPECT_TRUE(found);
}
