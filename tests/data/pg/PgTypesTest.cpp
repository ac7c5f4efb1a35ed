// The server's column types as the engine reads and writes them: a table of
// cases, one column each, read through the engine, written through it, and
// read back through a connection of the test's own as the server's text.
// Values the columns cannot keep exactly are refused, never rounded.

#include "PgStorage.h"
#include "PgTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

using pgtest::TSql;

// One row of the type table. Its column of `type` starts with `literal` and must open as `field`
// with `size` (0 where the type has no length) and be read as `read`. It is then written as
// `write` and must come back from the server as `stored`.
struct TTypeCase {
    const char* type;      // the column's declared type
    const char* literal;   // the value the table starts with
    TFieldType field;
    int size;
    TValue read;           // as the engine reads it
    TValue write;          // what the test writes
    const char* stored;    // the server's text of it afterwards (column::text)
};

std::vector<TTypeCase> Cases()
{
    // Case i becomes column c<i>, which is column i+1 after id. Several rows show conversions.
    // char(5) reads padded with spaces to its length. money reads with four decimals. timestamptz
    // 12:00+00 in July reads as 14:00 in Berlin time, and a written 10:00 in January is stored as
    // 09:00+00. The integer rows hit their types' limits.
    return {
        {"smallint", "12", ftLargeint, 0, TValue::Integer(12), TValue::Integer(-7), "-7"},
        {"integer", "2147483647", ftLargeint, 0, TValue::Integer(2147483647), TValue::Integer(-2147483648LL), "-2147483648"},
        {"bigint", "9223372036854775807", ftLargeint, 0, TValue::Integer(INT64_MAX), TValue::Integer(INT64_MIN),
         "-9223372036854775808"},
        {"numeric(30,10)", "12345678901234567890.0123456789", ftFMTBcd, 0,
         TValue::Text("12345678901234567890.0123456789"), TValue::Text("-98765432109876543210.987654321"),
         "-98765432109876543210.9876543210"},
        {"numeric", "1.50", ftFMTBcd, 0, TValue::Text("1.50"), TValue::Text("0.000000000000000000001"),
         "0.000000000000000000001"},
        {"real", "1.5", ftFloat, 0, TValue::Float(1.5), TValue::Float(0.25), "0.25"},
        {"double precision", "0.1", ftFloat, 0, TValue::Float(0.1), TValue::Float(1e300), "1e+300"},
        {"money", "12.34", ftCurrency, 0, TValue::Text("12.3400"), TValue::Text("99.5000"), "$99.50"},
        {"boolean", "true", ftBoolean, 0, TValue::Integer(1), TValue::Integer(0), "false"},
        {"date", "2024-02-29", ftDate, 0, TValue::Text("2024-02-29"), TValue::Text("1999-12-31"), "1999-12-31"},
        {"time", "13:45:00.25", ftTime, 0, TValue::Text("13:45:00.25"), TValue::Text("08:00:00"), "08:00:00"},
        {"timestamp", "2024-02-29 13:45:00.123456", ftDateTime, 0, TValue::Text("2024-02-29 13:45:00.123456"),
         TValue::Text("2001-02-03 04:05:06"), "2001-02-03 04:05:06"},
        // Shown in the user's time zone (Europe/Berlin here: +2 in summer, +1 in winter).
        {"timestamptz", "2024-07-01 12:00:00.5+00", ftDateTime, 0, TValue::Text("2024-07-01 14:00:00.5"),
         TValue::Text("2024-01-15 10:00:00"), "2024-01-15 09:00:00+00"},
        {"varchar(20)", "abc", ftString, 20, TValue::Text("abc"), TValue::Text("xyz"), "xyz"},
        {"varchar(30)", "tab\tback\\slash\nline\r", ftString, 30, TValue::Text("tab\tback\\slash\nline\r"),
         TValue::Text("\\N"), "\\N"},
        {"char(5)", "ab", ftString, 5, TValue::Text("ab   "), TValue::Text("cd"), "cd"},
        {"text", "long", ftMemo, 0, TValue::Text("long"), TValue::Text("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"bytea", "\\x00ff", ftBlob, 0, TValue::Blob(std::string("\0\xff", 2)), TValue::Blob("\x01\x02"), "\\x0102"},
    };
}

// Doubles each single quote to make an SQL literal, e.g. it's becomes 'it''s'. Backslashes, tabs
// and newlines go through unchanged.
std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

class PgTypesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TZ is set before any engine opens, so timestamptz values are read in this zone; tzset
        // makes the C library take the new value.
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    // Built with the fixture, before SetUp. Its session is in UTC, which is why the stored
    // timestamptz text ends in +00.
    TSql sql_;
};

TEST_F(PgTypesTest, EachTypeIsReadWrittenAndReadBackExactly)
{
    const std::vector<TTypeCase> cases = Cases();
    // All cases share one table and one row, so a single Update writes every column at once.
    std::string create = "DROP TABLE IF EXISTS \"Types\"; CREATE TABLE \"Types\" (id integer PRIMARY KEY";
    std::string insert = "INSERT INTO \"Types\" VALUES (1";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        create += ", c" + std::to_string(i) + " " + cases[i].type;
        insert += ", " + Quoted(cases[i].literal);
    }
    sql_.Exec(create + ")");
    sql_.Exec(insert + ")");

    auto engine = OpenPgStorage(pgtest::Uri());
    const TTableSchema schema = engine->OpenTable("Types");
    // One column more than the cases, for the id key.
    ASSERT_EQ(schema.columns.size(), cases.size() + 1);
    TRowStore rows;
    engine->ReadAll(rows);
    ASSERT_EQ(rows.RowCount(), 1u);
    std::vector<TValue> original = rows.GetRow(0), changed = original;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].type);
        EXPECT_EQ(schema.columns[i + 1].type, cases[i].field);
        EXPECT_EQ(schema.columns[i + 1].size, cases[i].size);
        EXPECT_FALSE(schema.columns[i + 1].readOnly);
        EXPECT_TRUE(original[i + 1] == cases[i].read);
        changed[i + 1] = cases[i].write;
    }
    // Update takes the key, the row as last read and the changed row, and returns the row as
    // stored; `stored` is compared with a fresh read below.
    const std::vector<TValue> stored = engine->Update(rows.Key(0), original, changed);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].type);
        // The test's own session reads each column as server text, independent of the engine's
        // conversions.
        EXPECT_EQ(sql_.Value("SELECT c" + std::to_string(i) + "::text FROM \"Types\""), cases[i].stored);
    }
    // What the update returns is what a new read gives.
    auto second = OpenPgStorage(pgtest::Uri());
    // A second engine on its own session reads the table anew, so the returned row is checked
    // against the server, not against anything the first engine kept.
    second->OpenTable("Types");
    TRowStore again;
    second->ReadAll(again);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].type);
        EXPECT_TRUE(again.Get(0, i + 1) == stored[i + 1]);
    }
}

TEST_F(PgTypesTest, OtherTypesAreReadOnlyTextWithTheReason)
{
    // The server fills the identity and serial columns. json, uuid and integer[] must come back
    // read-only. g is computed from id.
    sql_.Exec("DROP TABLE IF EXISTS \"Other\"; CREATE TABLE \"Other\" (id integer GENERATED ALWAYS AS IDENTITY "
              "PRIMARY KEY, s serial, j json, u uuid, a integer[], g integer GENERATED ALWAYS AS (id * 2) STORED)");
    sql_.Exec("INSERT INTO \"Other\" (j, u, a) VALUES ('{\"a\": 1}', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', "
              "'{1,2}')");
    auto engine = OpenPgStorage(pgtest::Uri());
    const TTableSchema schema = engine->OpenTable("Other");
    ASSERT_EQ(schema.columns.size(), 6u);
    // Both server-numbered columns are marked as autoincrement.
    EXPECT_TRUE(schema.columns[0].autoIncrement);
    EXPECT_TRUE(schema.columns[1].autoIncrement);
    // Columns 2 to 4 give the same phrase in their reason; the json and integer[] checks below
    // show the reason also names the type.
    for (std::size_t c : {2u, 3u, 4u}) {
        EXPECT_TRUE(schema.columns[c].readOnly);
        EXPECT_NE(schema.columns[c].readOnlyReason.find("is shown as the server's text only"), std::string::npos);
    }
    EXPECT_NE(schema.columns[2].readOnlyReason.find("json"), std::string::npos);
    EXPECT_NE(schema.columns[4].readOnlyReason.find("integer[]"), std::string::npos);
    EXPECT_TRUE(schema.columns[5].readOnly);
    EXPECT_NE(schema.columns[5].readOnlyReason.find("generated"), std::string::npos);
    TRowStore rows;
    engine->ReadAll(rows);
    ASSERT_EQ(rows.RowCount(), 1u);
    EXPECT_EQ(rows.Bytes(0, 2), "{\"a\": 1}");
    EXPECT_EQ(rows.Bytes(0, 3), "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11");
    EXPECT_EQ(rows.Bytes(0, 4), "{1,2}");
    EXPECT_EQ(rows.Integer(0, 5), 2);
    // An insert of nothing gets the server's numbers.
    std::int64_t key = 0;
    // Six empty values, so the server fills id, s and g. The row inserted above took 1 from both
    // sequences, so this one gets 2 for both and g = 2 × 2 = 4.
    const std::vector<TValue> made = engine->Insert(std::vector<TValue>(6), key);
    EXPECT_EQ(made[0].AsInteger(), 2);
    EXPECT_EQ(made[1].AsInteger(), 2);
    EXPECT_EQ(made[5].AsInteger(), 4);
}

struct TRefusal {
    const char* type;
    TValue value;
    const char* message;   // a part of the refusal's text
};

TEST_F(PgTypesTest, ValuesTheColumnCannotKeepAreRefusedNotRounded)
{
    // Each case pairs a column type with a value it cannot keep and a part of the expected
    // message. The first three are about decimals and digits, the rest about a check, a length and
    // NOT NULL.
    const std::vector<TRefusal> refusals = {
        {"numeric(5,2)", TValue::Text("1.234"), "has too many decimals for field 'v', which keeps 2"},
        {"numeric(5,2)", TValue::Text("1234.5"), "is too large for field 'v', which holds at most 3 digits"},
        {"money", TValue::Text("1.2345"), "The amount 1.2345 has more decimals than field 'v' keeps (2)"},
        {"integer CHECK (v > 0)", TValue::Integer(-1), "violates check constraint"},
        {"varchar(3)", TValue::Text("abcd"), "Value too long for type character varying(3)."},
        {"integer NOT NULL", TValue(), "violates not-null constraint. Failing row contains (1, null)."},
    };
    for (const TRefusal& r : refusals) {
        SCOPED_TRACE(r.type);
        // The table is dropped and recreated on every round with v set from '1', so each case
        // starts from the same stored value and a fresh engine.
        sql_.Exec(std::string("DROP TABLE IF EXISTS \"Refuse\"; CREATE TABLE \"Refuse\" (id integer PRIMARY KEY, v ") +
                  r.type + "); INSERT INTO \"Refuse\" VALUES (1, '1')");
        // Kept as server text, to show the refused update left v as it was.
        const std::string before = sql_.Value("SELECT v::text FROM \"Refuse\"");
        auto engine = OpenPgStorage(pgtest::Uri());
        engine->OpenTable("Refuse");
        TRowStore rows;
        engine->ReadAll(rows);
        std::vector<TValue> changed = rows.GetRow(0);
        changed[1] = r.value;
        try {
            engine->Update(rows.Key(0), rows.GetRow(0), changed);
            ADD_FAILURE() << "not refused";
        } catch (const EDatabaseError& e) {
            // Only a part is matched; the full message goes to the failure output.
            EXPECT_NE(e.Message().find(r.message), std::string::npos) << e.Message();
        }
        EXPECT_EQ(sql_.Value("SELECT v::text FROM \"Refuse\""), before);
        // The engine goes on working after the refusal.
        changed[1] = TValue::Integer(2);
        engine->Update(rows.Key(0), rows.GetRow(0), changed);
        EXPECT_EQ(sql_.Value("SELECT v::numeric = 2 FROM \"Refuse\""), "t");
    }
}

} // namespace
