// Navigation, the edit state machine, writes read back through a second
// connection, optimistic conflicts and the order of notifications.

#include "TableFixture.h"
#include "JetFixtures.h"

#include "Exception.h"

#include <QFileInfo>

#include <functional>

#include <string>
#include <vector>

namespace {

// Records every notification as a short word.
class TRecordingLink : public TDataLink
{
public:
    // Words in arrival order. The tests clear it before each action and then compare it whole.
    std::vector<std::string> events;

protected:
    // Each override appends one word. The scroll word carries the distance and the record word
    // carries the field's name, so the order and the arguments are both checked.
    void ActiveChanged() override { events.push_back("active"); }
    void CheckBrowseMode() override { events.push_back("check"); }
    void DataSetScrolled(int distance) override { events.push_back("scrolled " + std::to_string(distance)); }
    void RecordChanged(TField* field) override { events.push_back("record " + field->FieldName().toStdString()); }
    void EditingChanged() override { events.push_back("editing"); }
    void DataSetChanged() override { events.push_back("changed"); }
    void UpdateData() override { events.push_back("update"); }
};

// Reads the Brand field of the current record. FieldByName throws if the table has no such field.
std::string Brand(TDataSet& t) { return t.FieldByName(QStringLiteral("Brand"))->AsString().toStdString(); }

} // namespace

TEST_F(TableTest, OpensWithEveryRecordAndTheFirstCurrent)
{
    // The table name is given in mixed case, and field lookups below are also case-insensitive
    // ("id" and "ID").
    auto t = Open(QStringLiteral("cArS"));
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(t->RecordCount(), 3);
    EXPECT_EQ(t->RecordIndex(), 0);
    EXPECT_TRUE(t->Bof());
    EXPECT_FALSE(t->Eof());
    EXPECT_EQ(Brand(*t), "Audi");
    EXPECT_TRUE(t->CanModify());
    ASSERT_EQ(t->FieldCount(), 7);
    EXPECT_TRUE(t->FieldByName(QStringLiteral("id"))->AutoIncrement());
    EXPECT_TRUE(t->FieldByName(QStringLiteral("ID"))->ReadOnly());
    EXPECT_TRUE(t->FieldByName(QStringLiteral("Country"))->Required());
    EXPECT_EQ(t->FieldByName(QStringLiteral("Brand"))->Size(), 20);
    // A missing field gives nullptr from FindField, but FieldByName throws EDatabaseError.
    EXPECT_EQ(t->FindField(QStringLiteral("Missing")), nullptr);
    EXPECT_THROW(t->FieldByName(QStringLiteral("Missing")), EDatabaseError);
}

TEST_F(TableTest, MovesAndReportsBofEof)
{
    auto t = Open();
    struct Step { const char* move; int index; bool bof; bool eof; int moved; };
    // Eof is already true on the last record (index 2), so a further Next stays there and moves 0.
    // MoveBy(-5) from index 2 stops at 0 and returns -2, the distance actually moved.
    const Step steps[] = {
        {"next", 1, false, false, 1}, {"next", 2, false, true, 1}, {"next", 2, false, true, 0},
        {"first", 0, true, false, -2}, {"prior", 0, true, false, 0}, {"last", 2, false, true, 2},
        {"by-5", 0, true, false, -2}, {"by+1", 1, false, false, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.move);
        const int before = t->RecordIndex();
        const std::string m = s.move;
        if (m == "next") t->Next();
        else if (m == "prior") t->Prior();
        else if (m == "first") t->First();
        else if (m == "last") t->Last();
        else if (m == "by-5") EXPECT_EQ(t->MoveBy(-5), s.moved);
        else if (m == "by+1") EXPECT_EQ(t->MoveBy(1), s.moved);
        EXPECT_EQ(t->RecordIndex(), s.index);
        // The distance is checked on every step, including the plain moves whose result is not
        // returned.
        EXPECT_EQ(t->RecordIndex() - before, s.moved);
        EXPECT_EQ(t->Bof(), s.bof);
        EXPECT_EQ(t->Eof(), s.eof);
    }
}

TEST_F(TableTest, BookmarksFollowTheirRecordAcrossInsertsAndDeletes)
{
    auto t = Open();
    // The bookmark is taken on Ford. Deleting Audi makes Fiat index 0, and inserting before it
    // pushes Ford back to index 2.
    t->Last();
    const TBookmark ford = t->GetBookmark();
    t->First();
    t->Delete();  // Audi
    t->Insert();
    // Country is required, so the inserted record needs it before Post succeeds.
    t->FieldByName(QStringLiteral("Country"))->SetText(QStringLiteral("Sweden"));
    t->Post();
    ASSERT_TRUE(t->BookmarkValid(ford));
    t->GotoBookmark(ford);
    EXPECT_EQ(Brand(*t), "Ford");
    EXPECT_EQ(t->RecordIndex(), 2);
    // Once Ford's record is gone its bookmark is invalid, and jumping to it throws instead of
    // landing elsewhere.
    t->Delete();
    EXPECT_FALSE(t->BookmarkValid(ford));
    EXPECT_THROW(t->GotoBookmark(ford), EDatabaseError);
}

TEST_F(TableTest, PostedEditReachesTheFile)
{
    auto t = Open();
    t->Next();
    t->Edit();
    EXPECT_EQ(t->State(), dsEdit);
    t->FieldByName(QStringLiteral("Price"))->SetText(QStringLiteral("13500.25"));
    t->FieldByName(QStringLiteral("Notes"))->SetText(QStringLiteral("two\nlines"));
    // Stored reads through a second connection, so it sees only what was written to the file.
    EXPECT_EQ(Stored("SELECT Price FROM Cars WHERE ID=2"), "12000.5");  // not before Post
    t->Post();
    EXPECT_EQ(t->State(), dsBrowse);
    // The newline inside Notes reaches the file intact.
    EXPECT_EQ(Stored("SELECT Price || '/' || Notes FROM Cars WHERE ID=2"), "13500.25/two\nlines");
    EXPECT_EQ(t->FieldByName(QStringLiteral("Price"))->DisplayText().toStdString(), "13500.25");
}

TEST_F(TableTest, CancelDropsTheEditAndWritesNothing)
{
    auto t = Open();
    t->Edit();
    t->FieldByName(QStringLiteral("Brand"))->SetText(QStringLiteral("Opel"));
    EXPECT_EQ(Brand(*t), "Opel");
    t->Cancel();
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(Brand(*t), "Audi");
    EXPECT_EQ(Stored("SELECT Brand FROM Cars WHERE ID=1"), "Audi");
}

TEST_F(TableTest, InsertTakesItsPlaceAndPostsWithTheNewKey)
{
    auto t = Open();
    t->Next();  // Fiat
    // The new empty record takes the current index 1 and moves Fiat to 2, which DisplayTextAt(2)
    // shows. RecordCount already counts the unposted record.
    t->Insert();
    EXPECT_EQ(t->State(), dsInsert);
    EXPECT_EQ(t->RecordCount(), 4);
    EXPECT_EQ(t->RecordIndex(), 1);
    EXPECT_TRUE(t->FieldByName(QStringLiteral("Brand"))->IsNull());
    EXPECT_EQ(t->FieldByName(QStringLiteral("Brand"))->DisplayTextAt(2).toStdString(), "Fiat");
    t->FieldByName(QStringLiteral("Brand"))->SetText(QStringLiteral("Volvo"));
    t->FieldByName(QStringLiteral("Country"))->SetText(QStringLiteral("Sweden"));
    t->Post();
    // After Post the record keeps its place and shows the key the file gave it, 4.
    EXPECT_EQ(t->RecordIndex(), 1);
    EXPECT_EQ(t->FieldByName(QStringLiteral("ID"))->AsString().toStdString(), "4");
    EXPECT_EQ(Stored("SELECT Brand || '/' || Country FROM Cars WHERE ID=4"), "Volvo/Sweden");
}

TEST_F(TableTest, CancelledInsertAddsNothingAndReturnsToTheRecordBefore)
{
    auto t = Open();
    t->Next();
    // Append places the new record past the last one, at index 3, with Eof true. Cancel removes it
    // and returns to Fiat.
    t->Append();
    EXPECT_EQ(t->RecordIndex(), 3);
    EXPECT_TRUE(t->Eof());
    t->Cancel();
    EXPECT_EQ(t->RecordCount(), 3);
    EXPECT_EQ(Brand(*t), "Fiat");
    EXPECT_EQ(Stored("SELECT count(*) FROM Cars"), "3");
}

TEST_F(TableTest, MovingLeavesEditModePostingOnlyWhatWasWritten)
{
    auto t = Open();
    // An untouched insert is dropped by the move.
    t->Append();
    // Moving away from an insert with nothing written drops it, so the file still has 3 rows.
    t->First();
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(Stored("SELECT count(*) FROM Cars"), "3");
    // A written one is posted.
    t->Append();
    t->FieldByName(QStringLiteral("Country"))->SetText(QStringLiteral("Japan"));
    // This insert had Country written, so the move posts it.
    t->First();
    EXPECT_EQ(Stored("SELECT count(*) FROM Cars WHERE Country='Japan'"), "1");
}

TEST_F(TableTest, DeleteRemovesTheRecordFromTheFile)
{
    auto t = Open();
    t->Next();
    // Deleting Fiat (index 1) makes the next record, Ford, current.
    t->Delete();
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_EQ(Brand(*t), "Ford");
    EXPECT_EQ(Stored("SELECT group_concat(ID) FROM Cars"), "1,3");
    t->Delete();
    EXPECT_EQ(Brand(*t), "Audi");  // the last one went: the one before is current
    t->Delete();
    // Deleting the last remaining record leaves the index at -1, and a further Delete throws.
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_EQ(t->RecordIndex(), -1);
    EXPECT_THROW(t->Delete(), EDatabaseError);
}

TEST_F(TableTest, EditOnAnEmptyTableInsertsInstead)
{
    // Rows are removed through another connection before the table is opened, so it opens empty
    // with both Bof and Eof.
    fixture::Execute(path_, "DELETE FROM Cars");
    auto t = Open();
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_TRUE(t->Bof() && t->Eof());
    // With no record to edit, Edit starts an insert, which adds one record.
    t->Edit();
    EXPECT_EQ(t->State(), dsInsert);
    EXPECT_EQ(t->RecordCount(), 1);
}

TEST_F(TableTest, RefusedPostKeepsTheStateAndTheValues)
{
    auto t = Open();
    t->Append();
    t->FieldByName(QStringLiteral("Brand"))->SetText(QStringLiteral("Kia"));
    // The refused Post leaves the insert open with its typed value, so the missing field can still
    // be supplied.
    EXPECT_THROW(t->Post(), EDatabaseError);  // Country is NOT NULL
    EXPECT_EQ(t->State(), dsInsert);
    EXPECT_EQ(Brand(*t), "Kia");
    t->FieldByName(QStringLiteral("Country"))->SetText(QStringLiteral("Korea"));
    t->Post();
    EXPECT_EQ(Stored("SELECT Brand FROM Cars WHERE Country='Korea'"), "Kia");
}

TEST_F(TableTest, ConflictWithAnotherProgramWritesNothing)
{
    struct Case { const char* name; const char* otherProgram; bool deleteInstead; };
    const Case cases[] = {
        {"update after a change", "UPDATE Cars SET HP=99 WHERE ID=1", false},
        {"update after a delete", "DELETE FROM Cars WHERE ID=1", false},
        {"delete after a change", "UPDATE Cars SET Notes='x' WHERE ID=1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the file so earlier cases leave no trace. Another connection then
        // changes or deletes row 1 after the table has read it.
        fixture::MakeCars(path_);
        auto t = Open();
        fixture::Execute(path_, c.otherProgram);
        // The whole table is captured after the other program's change, so the comparison below
        // proves the failed write changed nothing.
        const auto before = fixture::Query(path_, "SELECT * FROM Cars");
        try {
            if (c.deleteInstead) {
                t->Delete();
            } else {
                t->Edit();
                t->FieldByName(QStringLiteral("Brand"))->SetText(QStringLiteral("Opel"));
                t->Post();
            }
            // Reached only when neither Post nor Delete threw.
            ADD_FAILURE() << "no conflict reported";
        } catch (const EUpdateConflict& e) {
            EXPECT_EQ(e.Message(), kRowConflictMessage);
        }
        EXPECT_EQ(fixture::Query(path_, "SELECT * FROM Cars"), before);
        // The count stays 3 even where the row was deleted in the file, because nothing is reread.
        EXPECT_EQ(t->RecordCount(), 3);
    }
}

TEST_F(TableTest, CancelAfterAConflictShowsTheValuesInTheFile)
{
    auto t = Open();
    fixture::Execute(path_, "UPDATE Cars SET HP=99, Brand='Audi Q7' WHERE ID=1");
    t->Edit();
    t->FieldByName(QStringLiteral("Brand"))->SetText(QStringLiteral("Opel"));
    EXPECT_THROW(t->Post(), EUpdateConflict);
    // The conflict keeps the edit state and the typed value.
    EXPECT_EQ(t->State(), dsEdit);  // the user may still correct or cancel
    EXPECT_EQ(Brand(*t), "Opel");
    // Cancel shows the row as the other connection left it, both fields included.
    t->Cancel();
    EXPECT_EQ(Brand(*t), "Audi Q7");
    EXPECT_EQ(t->FieldByName(QStringLiteral("HP"))->AsString().toStdString(), "99");
    // The record can be changed again from what the file holds.
    t->Edit();
    t->FieldByName(QStringLiteral("Brand"))->SetText(QStringLiteral("Opel"));
    // The new edit starts from the file's current values, so Post now matches the row and
    // succeeds.
    t->Post();
    EXPECT_EQ(Stored("SELECT Brand || '/' || HP FROM Cars WHERE ID=1"), "Opel/99");
}

TEST_F(TableTest, RefreshRereadsAndKeepsTheCurrentRecord)
{
    auto t = Open();
    t->Last();
    fixture::Execute(path_, "INSERT INTO Cars VALUES (0,'BMW','Germany',1,'N',1,NULL)");
    fixture::Execute(path_, "UPDATE Cars SET Brand='Ford GT' WHERE ID=3");
    // Refresh rereads every row yet stays on the same record, Ford with ID 3, even though a row
    // was added.
    t->Refresh();
    EXPECT_EQ(t->RecordCount(), 4);
    EXPECT_EQ(Brand(*t), "Ford GT");
}

TEST_F(TableTest, FailedRefreshKeepsTheRecordsAsTheyWere)
{
    auto t = Open();
    t->Last();
    // Renaming the table makes every reread fail.
    fixture::Execute(path_, "ALTER TABLE Cars RENAME TO Trucks");
    EXPECT_THROW(t->Refresh(), EDatabaseError);
    EXPECT_THROW(t->RefreshRecord(), EDatabaseError);
    // Both failures leave the table open with its earlier records and position.
    EXPECT_TRUE(t->Active());
    EXPECT_EQ(t->RecordCount(), 3);
    EXPECT_EQ(t->RecordIndex(), 2);
    EXPECT_EQ(Brand(*t), "Ford");
}

TEST_F(TableTest, RefreshRecordRereadsOnlyTheCurrentRecord)
{
    auto t = Open();
    t->Next();  // Fiat
    fixture::Execute(path_, "UPDATE Cars SET Brand='Fiat 500' WHERE ID=2");
    fixture::Execute(path_, "UPDATE Cars SET Brand='Audi A4' WHERE ID=1");
    // RefreshRecord rereads only the current row. Audi at index 0 keeps the old text below,
    // although the file changed it too.
    t->RefreshRecord();
    EXPECT_EQ(Brand(*t), "Fiat 500");
    EXPECT_EQ(t->FieldByName(QStringLiteral("Brand"))->DisplayTextAt(0).toStdString(), "Audi");  // not re-read
    fixture::Execute(path_, "DELETE FROM Cars WHERE ID=2");
    // The current row is now gone from the file, so RefreshRecord drops it and the next record,
    // Ford, becomes current.
    t->RefreshRecord();
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_EQ(Brand(*t), "Ford");
}

TEST_F(TableTest, NotificationsComeInOrder)
{
    TDataSource source;
    TRecordingLink link;
    link.SetDataSource(&source);
    // The table is wired to the source before Open, so the first step's only notification comes
    // from opening it.
    auto t = std::make_unique<TADOTable>();
    t->SetConnectionString(QStringLiteral("Data Source=") + QString::fromStdString(path_));
    t->SetTableName(QStringLiteral("Cars"));
    source.SetDataSet(t.get());
    // Cleared so that only the notifications of the steps are compared.
    link.events.clear();

    struct Step { const char* action; std::vector<std::string> expected; };
    // Moves send "check" before "scrolled". A Prior at the start sends "check" alone because
    // nothing moves. Post asks the link for its data ("update") before leaving edit mode. While
    // controls are disabled the two moves send only "check", and EnableControls sends one
    // "changed" in place of their scrolls.
    const std::vector<Step> steps = {
        {"open", {"active"}},
        {"next", {"check", "scrolled 1"}},
        {"edit", {"editing"}},
        {"set", {"record Brand"}},
        {"post", {"update", "editing", "changed"}},
        {"insert", {"check", "editing", "changed"}},
        {"cancel", {"editing", "changed"}},
        {"prior", {"check", "scrolled -1"}},
        {"prior at start", {"check"}},
        {"delete", {"check", "changed"}},
        {"refresh", {"check", "changed"}},
        {"disabled moves", {"check", "check", "changed"}},
        {"close", {"check", "active"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.action);
        link.events.clear();
        const std::string a = s.action;
        if (a == "open") t->Open();
        else if (a == "next") t->Next();
        else if (a == "edit") t->Edit();
        else if (a == "set") t->FieldByName(QStringLiteral("Brand"))->SetText(QStringLiteral("Lancia"));
        else if (a == "post") t->Post();
        else if (a == "insert") t->Insert();
        else if (a == "cancel") t->Cancel();
        else if (a == "prior" || a == "prior at start") t->Prior();
        else if (a == "delete") t->Delete();
        else if (a == "refresh") t->Refresh();
        else if (a == "disabled moves") {
            t->DisableControls();
            t->Last();
            t->First();
            t->EnableControls();
        } else if (a == "close") t->Close();
        EXPECT_EQ(link.events, s.expected);
    }
}

TEST_F(TableTest, DataSourceAutoEditAndEnabled)
{
    auto t = Open();
    TDataSource source;
    TRecordingLink link;
    link.SetDataSource(&source);
    source.SetDataSet(t.get());
    EXPECT_TRUE(link.Active());
    // With AutoEdit off, the link's Edit returns false and the table stays in browse mode. With it
    // on, the link puts the table into edit.
    source.SetAutoEdit(false);
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(t->State(), dsBrowse);
    source.SetAutoEdit(true);
    EXPECT_TRUE(link.Edit());
    EXPECT_TRUE(link.Editing());
    t->Cancel();
    // A disabled source makes the link inactive and reports dsInactive while the table stays open,
    // and moves then reach the link with no notification.
    source.SetEnabled(false);
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(source.State(), dsInactive);
    link.events.clear();
    t->Next();
    EXPECT_TRUE(link.events.empty());
}

TEST(ReadOnlyTable, AccessFileOpensButRefusesEveryWrite)
{
    const jetfixture::TScratch scratch;
    // A read-only copy of an Access file is opened through the same table class.
    const QString path = QString::fromStdString(jetfixture::ReadOnlyCopy("testV2003.mdb", scratch));
    TADOTable t;
    t.SetConnectionString(QStringLiteral("Data Source=") + path);
    t.SetTableName(QStringLiteral("table1"));
    t.Open();
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_FALSE(t.CanModify());
    // Each write is wrapped in a lambda so that one loop can try them all.
    const std::function<void()> writes[] = {[&] { t.Edit(); }, [&] { t.Insert(); }, [&] { t.Append(); },
                                            [&] { t.Delete(); }};
    for (const auto& write : writes) {
        try {
            write();
            ADD_FAILURE() << "write accepted";
        } catch (const EDatabaseError& e) {
            // The refusal names both the cause and the file, and each refused write leaves the
            // table in browse mode.
            EXPECT_NE(e.Message().find("read-only"), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find("testV2003.mdb"), std::string::npos) << e.Message();
        }
        EXPECT_EQ(t.State(), dsBrowse);
    }
}
