// The file's own field rules on writes through the engine, on copies of
// the genuine fixtures whose Table1 was given rules: its properties blob,
// written into the catalog row, holds Required, Allow Zero Length, default
// values and validation rules. Each copy is checked first: mdb-prop reads
// the rules back and the checker finds what it found on the fixture.

#include "JetPageCommit.h"
#include "JetCheck.h"
#include "JetFixtures.h"
#include "JetPropertiesFixture.h"
#include "JetStorage.h"

#include <QProcess>

#include <functional>

namespace {

using jetfixture::Path;

std::string RunTool(const char* program, const std::string& path, const std::string& table)
{
    QProcess process;
    process.start(QString::fromLatin1(program), {QString::fromStdString(path), QString::fromStdString(table)});
    if (!process.waitForFinished(30000))
        return "<" + std::string(program) + " failed>";
    return process.readAllStandardOutput().toStdString();
}

// The rules given to Table1 (A text key, B text, C byte, D integer, E long,
// F double, G date, H currency, I yes/no), besides the fixture's own (A and
// B do not allow zero length; C to F and H default to 0).
using TRules = std::function<void(std::vector<TJetPropertyGroup>&, TJetVersion)>;

void UsualRules(std::vector<TJetPropertyGroup>& g, TJetVersion v)
{
    using namespace jetfixture;
    SetProperty(g, "A", YesNoProperty("Required", true));
    SetProperty(g, "B", YesNoProperty("Required", true));
    SetProperty(g, "D", YesNoProperty("Required", true));
    SetProperty(g, "D", TextProperty("ValidationRule", "Between 0 And 1000", v));
    SetProperty(g, "D", TextProperty("ValidationText", "D must lie between 0 and 1000.", v));
    SetProperty(g, "E", TextProperty("DefaultValue", "=42", v));
    SetProperty(g, "F", TextProperty("ValidationRule", ">= 0 Or Is Null", v));
    SetProperty(g, "G", TextProperty("DefaultValue", "#2001-02-03#", v));
    SetProperty(g, "", TextProperty("ValidationRule", "[E] >= [D]", v));
}

struct TRulesCopy {
    jetfixture::TScratch scratch;
    std::string path;
    std::vector<std::string> problems;

    TRulesCopy(const std::string& fixture, const TRules& rules) : path(scratch.Path(fixture))
    {
        jetfixture::WriteBytes(path, jetfixture::ReadBytes(Path(fixture)));
        problems = JetProblemTexts(path);
        jetfixture::ChangeTableProperties(path, "Table1", rules);
        EXPECT_EQ(JetProblemTexts(path), problems);
    }
};

// Reads Table1 through a second engine.
TRowStore ReadTable(const std::string& path, TTableSchema* schema = nullptr)
{
    auto engine = OpenJetStorage(path);
    const TTableSchema s = engine->OpenTable("Table1");
    if (schema)
        *schema = s;
    TRowStore rows;
    engine->ReadAll(rows);
    return rows;
}

} // namespace

TEST(JetRecordRules, ACopyHoldsTheRulesAsMdbPropReadsThem)
{
    for (const char* fixture : {"testV2003.mdb", "testV1997.mdb"}) {
        SCOPED_TRACE(fixture);
        TRulesCopy copy(fixture, UsualRules);
        const std::string shown = RunTool("mdb-prop", copy.path, "Table1");
        for (const char* line : {"\tValidationRule: Between 0 And 1000\n", "\tValidationText: D must lie between 0 and "
                                 "1000.\n", "\tDefaultValue: =42\n", "\tValidationRule: [E] >= [D]\n",
                                 "\tRequired: yes\n"})
            EXPECT_NE(shown.find(line), std::string::npos) << line << shown;
        TTableSchema schema;
        EXPECT_EQ(ReadTable(copy.path, &schema).RowCount(), 2u);
        EXPECT_TRUE(schema.columns[ColumnIndex(schema, "B")].required);
        EXPECT_FALSE(schema.columns[ColumnIndex(schema, "B")].hasDefault);
        EXPECT_TRUE(schema.columns[ColumnIndex(schema, "D")].required);
        EXPECT_TRUE(schema.columns[ColumnIndex(schema, "D")].hasDefault); // the fixture's 0
        EXPECT_FALSE(schema.columns[ColumnIndex(schema, "C")].required);
        EXPECT_TRUE(schema.columns[ColumnIndex(schema, "G")].hasDefault);
    }
}

TEST(JetRecordRules, ANewRecordTakesTheDefaultsOfTheColumnsLeftEmpty)
{
    for (const char* fixture : {"testV2003.mdb", "testV1997.mdb"}) {
        SCOPED_TRACE(fixture);
        TRulesCopy copy(fixture, UsualRules);
        TTableSchema schema;
        ReadTable(copy.path, &schema);
        auto engine = OpenJetStorage(copy.path);
        engine->OpenTable("Table1");
        std::vector<TValue> values(schema.columns.size());
        // Letters whose place in the sort order the Access 97 keys prove.
        values[ColumnIndex(schema, "A")] = TValue::Text("bed");
        values[ColumnIndex(schema, "B")] = TValue::Text("cab");
        values[ColumnIndex(schema, "D")] = TValue::Integer(7);
        std::int64_t key = 0;
        const std::vector<TValue> stored = engine->Insert(values, key);
        const TRowStore rows = ReadTable(copy.path);
        ASSERT_EQ(rows.RowCount(), 3u);
        const std::vector<TValue> back = rows.GetRow(2);
        EXPECT_EQ(back, stored);
        EXPECT_EQ(back[ColumnIndex(schema, "E")], TValue::Integer(42));
        EXPECT_EQ(back[ColumnIndex(schema, "G")], TValue::Text("2001-02-03 00:00:00"));
        EXPECT_EQ(back[ColumnIndex(schema, "C")], TValue::Integer(0));   // the fixture's own default
        EXPECT_EQ(back[ColumnIndex(schema, "H")], TValue::Text("0.0000"));
        EXPECT_TRUE(back[ColumnIndex(schema, "F")].Kind() == TValueKind::Float);
        EXPECT_EQ(JetProblemTexts(copy.path), copy.problems);
        // The independent reader sees the defaults too.
        const std::string exported = RunTool("mdb-export", copy.path, "Table1");
        EXPECT_NE(exported.find("\"bed\",\"cab\",0,7,42,0,"), std::string::npos) << exported;
    }
}

TEST(JetRecordRules, WritesThatBreakARuleAreRefusedAndTheFileStays)
{
    struct TCase {
        const char* name;
        bool insert;           // else an edit of the first row
        std::vector<std::pair<const char*, TValue>> values;
        const char* says;
    };
    const TCase cases[] = {
        {"required columns left empty", true, {{"C", TValue::Integer(1)}},
         "The fields 'A' and 'B' cannot contain a Null value."},
        {"a required column set to NULL", false, {{"D", TValue()}}, "The field 'D' cannot contain a Null value."},
        {"zero length not allowed, insert", true, {{"A", TValue::Text("")}, {"B", TValue::Text("b")}},
         "The field 'A' cannot hold an empty text"},
        {"zero length not allowed, edit", false, {{"B", TValue::Text("")}}, "The field 'B' cannot hold an empty text"},
        {"column rule with its text", true, {{"A", TValue::Text("c")}, {"B", TValue::Text("b")},
                                             {"D", TValue::Integer(5000)}, {"E", TValue::Integer(5000)}},
         "D must lie between 0 and 1000."},
        {"column rule without a text", false, {{"F", TValue::Float(-1)}},
         "The value of the field 'F' breaks its validation rule '>= 0 Or Is Null'. The change was not written."},
        {"the table's rule", false, {{"D", TValue::Integer(5)}, {"E", TValue::Integer(1)}},
         "The record breaks the table's validation rule '[E] >= [D]'. The change was not written."},
    };
    for (const char* fixture : {"testV2003.mdb", "testV1997.mdb"}) {
        TRulesCopy copy(fixture, UsualRules);
        const std::string before = jetfixture::ReadBytes(copy.path);
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(fixture) + ": " + c.name);
            auto engine = OpenJetStorage(copy.path);
            const TTableSchema schema = engine->OpenTable("Table1");
            TRowStore rows;
            engine->ReadAll(rows);
            std::vector<TValue> values = c.insert ? std::vector<TValue>(schema.columns.size()) : rows.GetRow(0);
            for (const auto& [column, value] : c.values)
                values[ColumnIndex(schema, column)] = value;
            std::string message = "<written>";
            try {
                std::int64_t key = 0;
                if (c.insert)
                    engine->Insert(values, key);
                else
                    engine->Update(rows.Key(0), rows.GetRow(0), values);
            } catch (const EDatabaseError& e) {
                message = e.Message();
            }
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
            EXPECT_TRUE(jetfixture::ReadBytes(copy.path) == before);
        }
        // A write within the rules goes through.
        auto engine = OpenJetStorage(copy.path);
        const TTableSchema schema = engine->OpenTable("Table1");
        TRowStore rows;
        engine->ReadAll(rows);
        std::vector<TValue> values = rows.GetRow(0);
        values[ColumnIndex(schema, "D")] = TValue::Integer(1000);
        values[ColumnIndex(schema, "E")] = TValue::Integer(1000);
        values[ColumnIndex(schema, "F")] = TValue();
        engine->Update(rows.Key(0), rows.GetRow(0), values);
        EXPECT_EQ(ReadTable(copy.path).GetRow(0), values);
        EXPECT_EQ(JetProblemTexts(copy.path), copy.problems);
    }
}

TEST(JetRecordRules, ARuleOrDefaultThisProgramCannotEvaluateRefusesTheWritesItGoverns)
{
    TRulesCopy copy("testV2003.mdb", [](std::vector<TJetPropertyGroup>& g, TJetVersion v) {
        jetfixture::SetProperty(g, "G", jetfixture::TextProperty("DefaultValue", "=DateAdd(\"d\", 1, Date())", v));
        jetfixture::SetProperty(g, "F", jetfixture::TextProperty("ValidationRule", "> Abs([F])", v));
    });
    const std::string before = jetfixture::ReadBytes(copy.path);
    auto engine = OpenJetStorage(copy.path);
    const TTableSchema schema = engine->OpenTable("Table1");
    TRowStore rows;
    engine->ReadAll(rows);
    const auto message = [&](const std::function<void()>& write) {
        try {
            write();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return std::string("<written>");
    };
    std::vector<TValue> values(schema.columns.size());
    values[ColumnIndex(schema, "A")] = TValue::Text("x");
    values[ColumnIndex(schema, "B")] = TValue::Text("y");
    std::int64_t key = 0;
    EXPECT_EQ(message([&] { engine->Insert(values, key); }),
              "The field 'G' was left empty, and its default value '=DateAdd(\"d\", 1, Date())' cannot be evaluated "
              "by this program; enter a value. The record was not added.");
    values[ColumnIndex(schema, "G")] = TValue::Text("2020-01-01 00:00:00");
    EXPECT_EQ(message([&] { engine->Insert(values, key); }),
              "The validation rule '> Abs([F])' of the field 'F' cannot be checked by this program (it calls the "
              "function Abs()). The record was not added.");
    // An edit that leaves F as it is goes through; one that changes it not.
    std::vector<TValue> edited = rows.GetRow(1);
    edited[ColumnIndex(schema, "F")] = TValue::Float(2);
    EXPECT_NE(message([&] { engine->Update(rows.Key(1), rows.GetRow(1), edited); }).find("cannot be checked"),
              std::string::npos);
    EXPECT_TRUE(jetfixture::ReadBytes(copy.path) == before);
    edited = rows.GetRow(1);
    edited[ColumnIndex(schema, "D")] = TValue::Integer(3);
    EXPECT_EQ(message([&] { engine->Update(rows.Key(1), rows.GetRow(1), edited); }), "<written>");
}

// The rules are read from the file as it is when the write is made: rules
// another program gave the table after it was opened here apply.
TEST(JetRecordRules, RulesSetByAnotherProgramAfterTheOpenApply)
{
    jetfixture::TScratch scratch;
    const std::string path = scratch.Path("testV2003.mdb");
    jetfixture::WriteBytes(path, jetfixture::ReadBytes(Path("testV2003.mdb")));
    auto engine = OpenJetStorage(path);
    const TTableSchema schema = engine->OpenTable("Table1");
    TRowStore rows;
    engine->ReadAll(rows);
    jetfixture::ChangeTableProperties(path, "Table1", UsualRules);
    std::vector<TValue> values = rows.GetRow(0);
    values[ColumnIndex(schema, "D")] = TValue::Integer(5000);
    std::string message = "<written>";
    try {
        engine->Update(rows.Key(0), rows.GetRow(0), values);
    } catch (const EDatabaseError& e) {
        message = e.Message();
    }
    EXPECT_EQ(message, "D must lie between 0 and 1000.");
}
