// Text sizes: each storage engine states the unit its sizes count, a field
// refuses a text longer than its size whole, and the cut that Paste makes
// falls between two characters. Values are read back through a second
// connection.

#include "TableFixture.h"

#include "Exception.h"
#include "TextLimit.h"

#include <QFile>

#include <filesystem>

namespace {

class TextSizeTest : public TableTest
{
protected:
    // Opens `table` of `file`, any storage engine, by its path.
    static std::unique_ptr<TADOTable> OpenFile(const std::string& file, const QString& table)
    {
        auto t = std::make_unique<TADOTable>();
        t->SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1")
                                   .arg(QString::fromStdString(file)));
        t->SetTableName(table);
        t->Open();
        return t;
    }

    // A writable copy of the Access fixture `name` in the test's folder.
    std::string JetCopy(const std::string& name)
    {
        const std::string from = std::string(CARS_FIXTURES_DIR) + "/jet/" + name;
        const std::string to = dir_.filePath(QString::fromStdString(name)).toStdString();
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(to, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
        return to;
    }
};

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Makes the record whose `column` reads `key` current.
bool MoveTo(TADOTable& t, const char* column, const char* key)
{
    TField* field = t.FieldByName(QString::fromLatin1(column));
    if (!field)
        return false;
    for (t.First();; t.Next()) {
        if (field->AsString() == QLatin1String(key))
            return true;
        if (t.Eof())
            return false;
    }
}

} // namespace

TEST(TextLimit, CountsInTheUnitOfItsStorageAndNeverCutsACharacter)
{
    const TTextCounting characters{TTextUnit::Characters, 0};
    const TTextCounting utf16{TTextUnit::Utf16Units, 0};
    const TTextCounting cp1252{TTextUnit::CodePageBytes, 1252};
    const TTextCounting gbk{TTextUnit::CodePageBytes, 936};
    const TTextCounting shiftJis{TTextUnit::CodePageBytes, 932};
    struct Case { const char* name; TTextCounting counting; int size; const char* text; int length; const char* cut; };
    const Case cases[] = {
        {"code points: an emoji is one", characters, 2, "a\xF0\x9F\x98\x80", 2, "a\xF0\x9F\x98\x80"},
        {"code points: the emoji at the boundary stays whole", characters, 3, "ab\xF0\x9F\x98\x80" "c", 4,
         "ab\xF0\x9F\x98\x80"},
        {"UTF-16: an emoji is two", utf16, 2, "a\xF0\x9F\x98\x80", 3, "a"},
        {"UTF-16: no half of a pair", utf16, 3, "ab\xF0\x9F\x98\x80", 4, "ab"},
        {"UTF-16: the pair fits whole", utf16, 4, "ab\xF0\x9F\x98\x80" "c", 5, "ab\xF0\x9F\x98\x80"},
        {"Windows-1252: one byte each", cp1252, 4, "Gr\xC3\xBC\xC3\x9F" "e", 5, "Gr\xC3\xBC\xC3\x9F"},
        {"GBK: a Chinese character is two bytes", gbk, 4, "ab\xE6\xBC\xA2" "c", 5, "ab\xE6\xBC\xA2"},
        {"GBK: never half of one", gbk, 3, "ab\xE6\xBC\xA2", 4, "ab"},
        {"Shift-JIS: half-width katakana are one byte", shiftJis, 3, "a\xEF\xBD\xB1\xE6\xBC\xA2", 4,
         "a\xEF\xBD\xB1"},
        {"no limit", characters, 0, "abc", 3, "abc"},
        {"fits exactly", characters, 3, "abc", 3, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TTextLimit limit{c.size, c.counting};
        const QString text = U(c.text);
        EXPECT_EQ(limit.Length(text), c.length);
        EXPECT_EQ(limit.Cut(text).toStdString(), c.cut);
        EXPECT_EQ(limit.Fits(text), c.size == 0 || c.length <= c.size);
    }
}

TEST_F(TextSizeTest, SqliteFieldRefusesALongTextWholeAndPastesCutBetweenCharacters)
{
    fixture::MakeDatabase(path_, {"CREATE TABLE T (ID INTEGER PRIMARY KEY, S VARCHAR(10), E VARCHAR(2), M TEXT)",
                                  "INSERT INTO T VALUES (1, 'abcdefghijklmnopqrstuvwxyz0123', 'a', 'x')"});
    auto t = Open(QStringLiteral("T"));
    TField* s = t->FieldByName(QStringLiteral("S"));
    TField* e = t->FieldByName(QStringLiteral("E"));
    EXPECT_EQ(s->SizeCounting().unit, TTextUnit::Characters);
    EXPECT_EQ(t->FieldByName(QStringLiteral("M"))->TextLimit().Limited(), false);

    struct Case { TField* field; const char* text; const char* error; const char* pasted; };
    const Case cases[] = {
        // 29 of the 30 stored characters: refused whole, never cut.
        {s, "abcdefghijklmnopqrstuvwxyz012", "The text is too long for field 'S', which holds at most 10 characters; "
                                             "the text has 29.", "abcdefghij"},
        {s, "abcdefghij", nullptr, "abcdefghij"},
        // "a" replaced by "b" in "a😀": two characters fit two.
        {e, "b\xF0\x9F\x98\x80", nullptr, "b\xF0\x9F\x98\x80"},
        {e, "b\xF0\x9F\x98\x80!", "The text is too long for field 'E', which holds at most 2 characters; the text has 3.",
         "b\xF0\x9F\x98\x80"},
        {e, "\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82", "The text is too long for field 'E', which holds at most 2 "
                                                                 "characters; the text has 3.",
         "\xF0\x9F\x98\x80\xF0\x9F\x98\x81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string column = c.field->FieldName().toStdString();
        const std::string before = Stored("SELECT " + column + " FROM T");
        t->Edit();
        if (c.error) {
            try {
                c.field->SetText(U(c.text));
                ADD_FAILURE() << "accepted";
            } catch (const ETextTooLong& error) {
                EXPECT_EQ(error.Message(), c.error);
            }
            EXPECT_EQ(c.field->EditText().toStdString(), before);
            t->Cancel();
            EXPECT_EQ(Stored("SELECT " + column + " FROM T"), before);
            t->Edit();
        }
        // Paste's rule: cut to the size, between two characters.
        c.field->SetText(c.field->FitToSize(U(c.text)));
        t->Post();
        EXPECT_EQ(Stored("SELECT " + column + " FROM T"), c.pasted);
        EXPECT_EQ(Stored("SELECT length(" + column + ") <= 10 FROM T"), "1");
    }
}

TEST_F(TextSizeTest, AccessFilesCountUtf16UnitsOrCodePageBytes)
{
    // Access 2000 and later: UTF-16 units, an emoji takes two. Access 97:
    // bytes of the file's code page (double-byte code pages are in the
    // TextLimit table above; this writer holds only ASCII in them).
    struct Case {
        const char* fixture;
        const char* table;
        const char* column;
        const char* keyColumn;   // the record whose keyColumn reads key is written
        const char* key;
        TTextUnit unit;
        const char* tail;      // appended to size - 2 'x' characters
        const char* stored;    // what the cut leaves after those characters
    };
    const Case cases[] = {
        {"delTestV2003.mdb", "Table", "b", "a", "z", TTextUnit::Utf16Units, "\xF0\x9F\x98\x80" "y",
         "\xF0\x9F\x98\x80"},
        {"delTestV2003.mdb", "Table", "b", "a", "z", TTextUnit::Utf16Units, "y\xF0\x9F\x98\x80", "y"},
        // The file's header names Windows-1252: "€" is one byte there (three
        // in UTF-8).
        {"charsetGBK.mdb", "table1", "field1", "ID", "2", TTextUnit::CodePageBytes, "y\xE2\x82\xAC" "z",
         "y\xE2\x82\xAC"},
        {"charsetGBK.mdb", "table1", "field1", "ID", "2", TTextUnit::CodePageBytes, "\xE2\x82\xAC\xC3\xBC",
         "\xE2\x82\xAC\xC3\xBC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.tail);
        const std::string file = JetCopy(c.fixture);
        auto t = OpenFile(file, QString::fromLatin1(c.table));
        TField* field = t->FieldByName(QString::fromLatin1(c.column));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->SizeCounting().unit, c.unit);
        SCOPED_TRACE("code page " + std::to_string(field->SizeCounting().codePage));
        ASSERT_GT(field->Size(), 2);
        const QString start(field->Size() - 2, QLatin1Char('x'));
        const QString text = start + U(c.tail);
        ASSERT_TRUE(MoveTo(*t, c.keyColumn, c.key));
        t->Edit();
        EXPECT_EQ(field->TextLimit().Fits(text), std::string(c.tail) == c.stored);
        if (!field->TextLimit().Fits(text)) {
            EXPECT_THROW(field->SetText(text), ETextTooLong);
        }
        field->SetText(field->FitToSize(text));
        t->Post();
        t.reset();
        auto again = OpenFile(file, QString::fromLatin1(c.table));
        ASSERT_TRUE(MoveTo(*again, c.keyColumn, c.key));
        EXPECT_EQ(again->FieldByName(QString::fromLatin1(c.column))->AsString(), start + U(c.stored));
    }
}
