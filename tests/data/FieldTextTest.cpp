// Field texts in two locales: display, edit and conversion of typed text.

#include "TableFixture.h"

#include "Exception.h"

#include <QLocale>

namespace {

// Sets the default QLocale for one case. The destructor restores the C locale, not the locale that
// was set before, so later cases and tests start from C.
struct LocaleGuard {
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

// Reuses TableTest's file path and Open, but each test builds its own table T with MakeDatabase.
class FieldTextTest : public TableTest {};

} // namespace

TEST_F(FieldTextTest, DisplayTextPerTypeAndLocale)
{
    fixture::MakeDatabase(path_, {
        "CREATE TABLE T (I INTEGER, F REAL, C CURRENCY, B BOOLEAN, D DATE, S VARCHAR(5), M MEMO)",
        "INSERT INTO T VALUES (1234567, 1234.5, 12.5, 1, '2024-02-29', 'abc', 'memo')",
        "INSERT INTO T VALUES (NULL, 0.1, 1.2345, 0, NULL, '', NULL)",
        "INSERT INTO T VALUES (-5, -2.5e-7, 38950, NULL, NULL, NULL, NULL)",  // a whole amount is stored as an integer
    });
    // The display text and the edit text of one field on one record. Currency shows two decimals
    // ("12.50") but edits without trailing zeros ("12.5"), while 1.2345 keeps four. NULL shows as
    // empty, and dates stay in ISO form even in German.
    struct Case { QLocale locale; int record; const char* field; const char* display; const char* edit; };
    const Case cases[] = {
        {QLocale::c(), 0, "I", "1234567", "1234567"},
        {QLocale::c(), 0, "F", "1234.5", "1234.5"},
        {QLocale::c(), 0, "C", "12.50", "12.5"},
        {QLocale::c(), 1, "C", "1.2345", "1.2345"},
        {QLocale::c(), 0, "B", "True", "True"},
        {QLocale::c(), 1, "B", "False", "False"},
        {QLocale::c(), 0, "D", "2024-02-29", "2024-02-29"},
        {QLocale::c(), 1, "I", "", ""},
        {QLocale::c(), 1, "F", "0.1", "0.1"},
        {QLocale::c(), 2, "C", "38950.00", "38950"},
        {QLocale::c(), 2, "I", "-5", "-5"},
        {QLocale::c(), 2, "F", "-2.5e-07", "-2.5e-07"},
        {QLocale::c(), 2, "B", "", ""},
        {QLocale(QLocale::German, QLocale::Germany), 0, "I", "1234567", "1234567"},
        {QLocale(QLocale::German, QLocale::Germany), 0, "F", "1234,5", "1234,5"},
        {QLocale(QLocale::German, QLocale::Germany), 0, "C", "12,50", "12,5"},
        {QLocale(QLocale::German, QLocale::Germany), 0, "D", "2024-02-29", "2024-02-29"},
    };
    auto t = Open(QStringLiteral("T"));
    for (const Case& c : cases) {
        LocaleGuard guard(c.locale);
        SCOPED_TRACE(std::string(c.field) + " in " + c.locale.name().toStdString());
        TField* f = t->FieldByName(QString::fromLatin1(c.field));
        // First and then MoveBy position the table on the record, so DisplayText of the current
        // record must agree with DisplayTextAt for the same record.
        t->First();
        t->MoveBy(c.record);
        EXPECT_EQ(f->DisplayText().toStdString(), c.display);
        EXPECT_EQ(f->DisplayTextAt(c.record).toStdString(), c.display);
        EXPECT_EQ(f->EditText().toStdString(), c.edit);
    }
    // Numeric fields align right and text fields align left.
    EXPECT_EQ(t->FieldByName(QStringLiteral("I"))->Alignment(), taRightJustify);
    EXPECT_EQ(t->FieldByName(QStringLiteral("S"))->Alignment(), taLeftJustify);
}

TEST_F(FieldTextTest, TypedTextIsConvertedInTheLocale)
{
    // Static, so the pointer kLong stays valid while the case table uses it.
    static const std::string longText(300, 'z');
    const char* kLong = longText.c_str();
    fixture::MakeDatabase(path_, {
        "CREATE TABLE T (I INTEGER, F REAL, C CURRENCY, B BOOLEAN, D DATE, S VARCHAR(5), L TEXT, H TIME, W DATETIME)",
        "INSERT INTO T VALUES (1, 1, 1, 0, '2000-01-01', 'x', 'y', '08:00:00', '2000-01-01 08:00:00')",
    });
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);  // "yy. M. d.": the year comes first
    // stored is the column as the second connection reads it back after Post, and error is the
    // exact EConvertError message expected. An empty text clears the field, and it reads back as
    // "<null>".
    struct Case { QLocale locale; const char* field; const char* text; const char* stored; const char* error; };
    const Case cases[] = {
        {QLocale::c(), "F", "12.5", "12.5", nullptr},
        {QLocale::c(), "F", "-1e3", "-1000.0", nullptr},
        {QLocale::c(), "F", "1,200.5", nullptr, "'1,200.5' is not a valid floating point value for field 'F'"},
        {QLocale::c(), "F", "12,5", nullptr, "'12,5' is not a valid floating point value for field 'F'"},
        {QLocale::c(), "F", "abc", nullptr, "'abc' is not a valid floating point value for field 'F'"},
        {german, "F", "12,5", "12.5", nullptr},
        {german, "F", "1.200,5", nullptr, "'1.200,5' is not a valid floating point value for field 'F'"},
        {german, "F", "12.5", nullptr, "'12.5' is not a valid floating point value for field 'F'"},
        {QLocale::c(), "C", "1.23456", "1.2346", nullptr},
        {QLocale::c(), "I", " 42 ", "42", nullptr},
        {QLocale::c(), "I", "4.5", nullptr, "'4.5' is not a valid integer value for field 'I'"},
        {QLocale::c(), "I", "1,000", nullptr, "'1,000' is not a valid integer value for field 'I'"},
        {german, "I", "1.000", nullptr, "'1.000' is not a valid integer value for field 'I'"},
        // Whole-number columns of SQLite files hold 64 bits, whatever their declaration.
        {QLocale::c(), "I", "6000000000", "6000000000", nullptr},
        {QLocale::c(), "I", "-9223372036854775808", "-9223372036854775808", nullptr},
        {QLocale::c(), "I", "9223372036854775808", nullptr, "'9223372036854775808' is not a valid integer value for field 'I'"},
        {QLocale::c(), "I", "", "<null>", nullptr},
        {QLocale::c(), "F", "", "<null>", nullptr},
        {QLocale::c(), "B", "yes", "1", nullptr},
        {QLocale::c(), "B", "maybe", nullptr, "'maybe' is not a valid boolean value for field 'B'"},
        {QLocale::c(), "D", "2023-12-31", "2023-12-31", nullptr},
        {QLocale::c(), "D", "31st of never", nullptr, "'31st of never' is not a valid date"},
        // The locale's short date: four-digit years, and two-digit years by the
        // platform's rule (69-99 in the 1900s, 00-68 in the 2000s), never a
        // silent jump of a century.
        {german, "D", "01.02.2003", "2003-02-01", nullptr},
        {german, "D", "01.02.03", "2003-02-01", nullptr},
        {german, "D", "31.12.68", "2068-12-31", nullptr},
        {german, "D", "01.01.69", "1969-01-01", nullptr},
        {german, "D", "24.12.99", "1999-12-24", nullptr},
        {german, "D", "31.02.03", nullptr, "'31.02.03' is not a valid date"},
        // 29 February of a two-digit year exists when the year the rule gives
        // is a leap year (2000 is one, 1900 is not).
        {german, "D", "29.02.00", "2000-02-29", nullptr},
        {german, "D", "29.02.96", "1996-02-29", nullptr},
        {german, "D", "29.02.01", nullptr, "'29.02.01' is not a valid date"},
        {american, "D", "2/29/00", "2000-02-29", nullptr},
        {american, "D", "1/2/03", "2003-01-02", nullptr},
        {korean, "D", "00. 2. 29.", "2000-02-29", nullptr},
        {german, "W", "29.02.00 10:30", "2000-02-29 10:30:00", nullptr},
        {german, "W", "29.02.00", "2000-02-29 00:00:00", nullptr},
        {american, "W", "2/29/00 10:30 PM", "2000-02-29 22:30:00", nullptr},
        {german, "W", "31.12.68 23:59", "2068-12-31 23:59:00", nullptr},
        {german, "W", "29.02.01 10:30", nullptr, "'29.02.01 10:30' is not a valid date and time"},
        {QLocale::c(), "H", "9:05", "09:05:00", nullptr},
        {QLocale::c(), "H", "23:59:58", "23:59:58", nullptr},
        {QLocale::c(), "H", "25:00", nullptr, "'25:00' is not a valid time"},
        // Longer than the declared size: refused whole, never cut.
        {QLocale::c(), "S", "abcdefgh", nullptr, "The text is too long for field 'S', which holds at most 5 characters; "
                                                 "the text has 8."},
        {QLocale::c(), "L", kLong, kLong, nullptr},         // no declared size: no limit
    };
    auto t = Open(QStringLiteral("T"));
    for (const Case& c : cases) {
        LocaleGuard guard(c.locale);
        SCOPED_TRACE(std::string(c.field) + " <- " + c.text + " in " + c.locale.name().toStdString());
        TField* f = t->FieldByName(QString::fromLatin1(c.field));
        // Captured per case, since the earlier cases have already changed the single row.
        const std::string before = fixture::QueryValue(path_, std::string("SELECT ") + c.field + " FROM T");
        t->Edit();
        if (c.error) {
            try {
                f->SetText(QString::fromUtf8(c.text));
                ADD_FAILURE() << "accepted";
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message(), c.error);
            }
            // Post runs after a refused text too, and the column must keep its earlier value, so a
            // refusal leaves the field unchanged.
            t->Post();
            EXPECT_EQ(fixture::QueryValue(path_, std::string("SELECT ") + c.field + " FROM T"), before);
        } else {
            try {
                f->SetText(QString::fromUtf8(c.text));
            } catch (const EConvertError& e) {
                ADD_FAILURE() << "refused: " << e.Message();
            }
            t->Post();
            EXPECT_EQ(fixture::QueryValue(path_, std::string("SELECT ") + c.field + " FROM T"), c.stored);
        }
    }
}

TEST_F(FieldTextTest, ShortenedDisplayTextKeepsBothEnds)
{
    // Texts of 10 to 100,000 characters with multi-byte characters at the
    // cut: the shortened text is the whole text's first and last maxChars
    // characters around one "…", decoded from the ends alone; a short text
    // and every other type stay whole.
    fixture::MakeDatabase(path_, {
        "CREATE TABLE T (S TEXT, F REAL)",
        "INSERT INTO T VALUES (replace(printf('%.100000c', 'x'), 'x', 'ab'), 1.5)",
        "INSERT INTO T VALUES ('0123456789', 2.5)",
        "INSERT INTO T VALUES ('€' || printf('%.30c', 'y') || '😀' || printf('%.31c', 'z') || '€', NULL)",
        "INSERT INTO T VALUES ('😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀', NULL)",
    });
    auto t = Open(QStringLiteral("T"));
    const QChar mark(0x2026);
    struct Case { int record; qsizetype maxChars; };
    // Record 1 has 10 characters, so with 5 it stays whole (10 is at most 2*5) and with 4 it
    // becomes "0123…6789". In record 2, a first part of 32 would split the emoji's pair, so the
    // cut stays at 31. Record 3 has 40 emoji, 80 UTF-16 units, so 100 leaves it whole.
    const Case cases[] = {{0, 50}, {0, 1}, {0, 0}, {1, 5}, {1, 4}, {2, 3}, {2, 31}, {2, 32}, {3, 5}, {3, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE("record " + std::to_string(c.record) + ", " + std::to_string(c.maxChars) + " characters");
        const TField* s = t->FieldByName(QStringLiteral("S"));
        const QString whole = s->DisplayTextAt(c.record);
        const QString shown = s->DisplayTextAt(c.record, c.maxChars);
        // The field's shortened text must equal ShortenedText of its whole text, whatever the
        // case.
        EXPECT_EQ(shown, ShortenedText(whole, c.maxChars));
        // A maxChars of 0 means no limit, and a text of at most twice maxChars stays whole.
        if (c.maxChars == 0 || whole.size() <= 2 * c.maxChars) {
            EXPECT_EQ(shown, whole);
            continue;
        }
        const qsizetype cut = shown.indexOf(mark);
        ASSERT_GE(cut, 0);
        // The two kept ends plus the single mark.
        EXPECT_LE(shown.size(), 2 * c.maxChars + 1);
        EXPECT_GE(cut, c.maxChars - 1);  // less only where a pair would split
        EXPECT_TRUE(whole.startsWith(shown.left(cut)));
        EXPECT_TRUE(whole.endsWith(shown.mid(cut + 1)));
        // No replacement character beside the mark, so neither end holds half a surrogate pair.
        EXPECT_FALSE(shown.left(cut).endsWith(QChar(0xFFFD)));
        EXPECT_FALSE(shown.mid(cut + 1).startsWith(QChar(0xFFFD)));
    }
    // The REAL column follows the same rule. "1.5" fits within 2*2 and stays whole, while with 1
    // it exceeds 2 and becomes "1…5".
    EXPECT_EQ(t->FieldByName(QStringLiteral("F"))->DisplayTextAt(0, 2), QStringLiteral("1.5"));
    EXPECT_EQ(t->FieldByName(QStringLiteral("F"))->DisplayTextAt(0, 1), QStringLiteral("1\u20265"));
}
