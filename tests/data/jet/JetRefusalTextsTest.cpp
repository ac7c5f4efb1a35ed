// What the Access writer tells the user, in plain words: a number too large
// for a Single says so, dates Access cannot hold and malformed times are
// refused, fractions of a second go into the stored days; a file opened
// read-only because of a second name says why, and so does a column that
// is never written; copies a killed commit left behind go when the file is
// next opened, unless another program holds its write lock.

#include "Exception.h"
#include "JetFixtureTables.h"
#include "JetFixtures.h"
#include "JetStorage.h"
#include "JetValue.h"
#include "JetWrite.h"

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sys/file.h>
#include <unistd.h>

namespace {

using jetfixture::Path;

TJetColumn FixedColumn(std::uint8_t type)
{
    TJetColumn column;
    column.name = "Amount";
    column.type = type;
    column.flags = 0x01;
    column.length = std::uint16_t(JetFixedSize(type));
    return column;
}

// The refusal's text, or "<written>".
std::string Refusal(std::uint8_t type, const TValue& value)
{
    try {
        EncodeJetValue(FixedColumn(type), value, TJetVersion::Jet4, 1252);
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return "<written>";
}

double StoredDays(const std::string& text)
{
    const TJetStoredValue stored = EncodeJetValue(FixedColumn(kJetDateTime), TValue::Text(text), TJetVersion::Jet4, 1252);
    double days = 0;
    EXPECT_EQ(stored.bytes.size(), 8u);
    std::memcpy(&days, stored.bytes.data(), 8);
    return days;
}

} // namespace

TEST(JetRefusalTexts, NumbersAndDatesAreRefusedInPlainWords)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct TCase {
        const char* name;
        std::uint8_t type;
        TValue value;
        const char* says;
    };
    const TCase cases[] = {
        {"Single too large", kJetFloat, TValue::Float(1e39), "it is too large: a Single holds numbers up to 3.402823E+38"},
        {"Single too large, negative", kJetFloat, TValue::Float(-5e38), "it is too large: a Single holds"},
        {"Single that overflowed on the way", kJetFloat, TValue::Float(kInfinity), "it is too large: a Single holds"},
        {"Double that overflowed on the way", kJetDouble, TValue::Float(-kInfinity), "it is too large"},
        {"not a number at all", kJetFloat, TValue::Float(std::nan("")), "it is not a number"},
        {"a date before the year 100", kJetDateTime, TValue::Text("0099-12-31 23:59:59"),
         "Access holds no dates before the year 100"},
        {"the first day of the year 1", kJetDateTime, TValue::Text("0001-01-01"),
         "Access holds no dates before the year 100"},
        {"letters after the seconds", kJetDateTime, TValue::Text("2024-01-01 10:00:30.xyz"), "it is not a date"},
        {"a point without digits", kJetDateTime, TValue::Text("2024-01-01 10:00:30."), "it is not a date"},
        {"a digit, then letters", kJetDateTime, TValue::Text("2024-01-01 10:00:30.5x"), "it is not a date"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = Refusal(c.type, c.value);
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_NE(message.find("'Amount'"), std::string::npos) << message;
        if (std::string_view(c.says).find("not a number") == std::string_view::npos) {
            EXPECT_EQ(message.find("not a number"), std::string::npos) << message;
        }
    }
    EXPECT_EQ(Refusal(kJetFloat, TValue::Float(3.4e38)), "<written>");
    EXPECT_EQ(Refusal(kJetDateTime, TValue::Text("0100-01-01")), "<written>");
}

TEST(JetRefusalTexts, FractionsOfASecondGoIntoTheStoredDays)
{
    struct TCase {
        const char* text;
        double seconds; // of the day 2024-01-01 (45292 days after 1899-12-30)
        const char* reads;
    };
    const TCase cases[] = {
        {"2024-01-01 10:00:30", 36030.0, "2024-01-01 10:00:30"},
        {"2024-01-01 10:00:30.4", 36030.4, "2024-01-01 10:00:30"},
        {"2024-01-01 10:00:30.6", 36030.6, "2024-01-01 10:00:31"},
        {"2024-01-01 10:00:30.123456", 36030.123456, "2024-01-01 10:00:30"},
        {"2024-01-01 23:59:59.5", 86399.5, "2024-01-02 00:00:00"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        const double days = StoredDays(c.text);
        EXPECT_NEAR(days, 45292.0 + c.seconds / 86400.0, 1e-10);
        EXPECT_EQ(JetDateText(days), std::optional<std::string>(c.reads));
    }
}

TEST(JetRefusalTexts, AReadOnlyFileAndAReadOnlyColumnSayWhy)
{
    jetfixture::TScratch scratch;
    const std::string path = scratch.Path("cars.mdb");
    jetfixture::WriteBytes(path, jetfixture::ReadBytes(Path("testUnicodeCompV2003.mdb")));
    {
        const jetfixture::TOpenedTable o = jetfixture::OpenTableRead(path, "Table");
        EXPECT_FALSE(o.engine->IsReadOnly());
        EXPECT_EQ(o.engine->WhyReadOnly(), "");
        const TColumnInfo& id = o.schema.columns[ColumnIndex(o.schema, "ID")];
        EXPECT_TRUE(id.readOnly);
        EXPECT_EQ(id.readOnlyReason, "Its values cannot be written to this Access file: it is an AutoNumber.");
        EXPECT_EQ(o.schema.columns[ColumnIndex(o.schema, "Unicode")].readOnlyReason, "");
    }
    const std::string second = scratch.Path("second.mdb");
    ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);
    const jetfixture::TOpenedTable o = jetfixture::OpenTableRead(path, "Table");
    ASSERT_TRUE(o.engine->IsReadOnly());
    EXPECT_NE(o.engine->WhyReadOnly().find("it has more than one name (hard links)"), std::string::npos)
        << o.engine->WhyReadOnly();
    try {
        o.engine->Update(o.rows.Key(0), o.rows.GetRow(0), o.rows.GetRow(0));
        ADD_FAILURE() << "written";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find("hard links"), std::string::npos) << e.Message();
    }
}

TEST(JetLeftoverCopies, GoWhenTheFileIsOpenedAndNoOtherProgramWritesIt)
{
    jetfixture::TScratch scratch;
    const std::string path = scratch.Path("cars.mdb");
    jetfixture::WriteBytes(path, jetfixture::ReadBytes(Path("testV2003.mdb")));
    const std::string leftover = scratch.Path(".cars.mdb.commit-k1LL3d");
    const std::string other = scratch.Path(".cars.mdb.backup"), ofAnother = scratch.Path(".trucks.mdb.commit-k1LL3d");
    for (const std::string& p : {leftover, other, ofAnother})
        jetfixture::WriteBytes(p, "half a copy");

    // Another program holds the write lock: it may be writing that copy.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    OpenJetStorage(path).reset();
    EXPECT_TRUE(std::filesystem::exists(leftover));
    ::close(fd);

    // Nobody writes it: the copy goes; names of another pattern or file stay.
    OpenJetStorage(path).reset();
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(ofAnother));
}
