// Two tables open on one Access file, as in two windows or two programs:
// each post renames a new file over the path, and the other table reads it
// on Refresh and posts into it; only a record the first one changed is
// refused, and Cancel shows what the file holds. Values are read back
// through a third table opened afterwards.

#include "TableFixture.h"

#include "Exception.h"
#include "jet/JetFixtures.h"

namespace {

// Moves `t` to the record whose column A reads `key`.
bool Locate(TADOTable& t, const QString& key)
{
    t.LoadAll();
    for (t.First();; t.Next()) {
        if (t.FieldByName(QStringLiteral("A"))->DisplayText() == key)
            return true;
        if (t.Eof())
            return false;
    }
}

QString Shown(TADOTable& t, const QString& key, const char* field)
{
    return Locate(t, key) ? t.FieldByName(QString::fromLatin1(field))->DisplayText() : QStringLiteral("<no record>");
}

void Set(TADOTable& t, const QString& key, const char* field, const QString& text)
{
    ASSERT_TRUE(Locate(t, key));
    t.Edit();
    t.FieldByName(QString::fromLatin1(field))->SetText(text);
    t.Post();
}

class AccessTwoTablesTest : public TableTest
{
};

} // namespace

TEST_F(AccessTwoTablesTest, EachTableReadsAndWritesWhatTheOtherWrote)
{
    for (const char* fixture : {"testV2003.mdb", "testV1997.mdb"}) {
        SCOPED_TRACE(fixture);
        jetfixture::WriteBytes(path_, jetfixture::ReadBytes(jetfixture::Path(fixture)));
        const QString first = QStringLiteral("abcdefg"), second = QStringLiteral("a");
        auto one = Open(QStringLiteral("Table1"));
        auto two = Open(QStringLiteral("Table1"));
        one->LoadAll();
        two->LoadAll();

        Set(*one, first, "E", QStringLiteral("11"));
        Set(*two, second, "D", QStringLiteral("22")); // a record the first table left alone
        ASSERT_TRUE(Locate(*two, first));
        two->Edit();
        two->FieldByName(QStringLiteral("E"))->SetText(QStringLiteral("33"));
        try {
            two->Post();
            ADD_FAILURE() << "posted over the first table's change";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), kRowConflictMessage);
        }
        two->Cancel();
        EXPECT_EQ(Shown(*two, first, "E"), QStringLiteral("11"));

        one->Refresh();
        EXPECT_EQ(Shown(*one, second, "D"), QStringLiteral("22"));
        Set(*one, second, "E", QStringLiteral("44"));

        auto third = Open(QStringLiteral("Table1"));
        EXPECT_EQ(Shown(*third, first, "E"), QStringLiteral("11"));
        EXPECT_EQ(Shown(*third, second, "D"), QStringLiteral("22"));
        EXPECT_EQ(Shown(*third, second, "E"), QStringLiteral("44"));
    }
}
