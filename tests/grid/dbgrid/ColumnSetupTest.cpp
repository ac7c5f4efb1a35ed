// Column set-up at open and close, walked as a table of field lists.

#include "ColumnSetup.h"
#include "Unit1Design.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The window's four stored definitions: (none, 64), ("Country", 150,
// ReadOnly), ("Price", 64, edPositiveFloat), ("Type", 64, CheckBoxField).
void AddStoredColumns(TDBGridColumnCollection& columns)
{
    // Every case below that starts from four definitions with widths 64, 150, 64, 64 depends on
    // this design, so changing the window's stored columns changes what those cases must expect.
    ApplyColumnDesigns(columns, Form1Design().grid.columns);
}

// Builds field descriptions from bare names. A name starting with "N" becomes an integer, "Cost"
// becomes currency, and anything else becomes a 20-character text. Texts are left-justified;
// numbers get size 0 and are right-justified. For example, "N4" gives ftInteger, size 0,
// taRightJustify, and "Brand" gives ftString, size 20, taLeftJustify.
std::vector<TFieldInfo> Fields(const std::vector<std::string>& names)
{
    std::vector<TFieldInfo> fields;
    for (const std::string& name : names) {
        TFieldInfo f;
        f.name = QString::fromStdString(name);
        // rfind with position 0 searches only at the start, so it is a prefix test. "Notes"
        // therefore also counts as an integer, while "Brand" does not.
        f.type = name.rfind("N", 0) == 0 ? ftInteger : (name == "Cost" ? ftCurrency : ftString);
        f.size = f.type == ftString ? 20 : 0;
        f.alignment = f.type == ftString ? taLeftJustify : taRightJustify;
        fields.push_back(f);
    }
    return fields;
}

// The field name of each definition in collection order. Definition 0 has no field, so every
// expected list starts with "".
std::vector<std::string> Names(const TDBGridColumnCollection& columns)
{
    std::vector<std::string> names;
    for (int i = 0; i < columns.Count(); ++i)
        names.push_back(columns[i]->FieldName().toStdString());
    return names;
}

// One open case: the table's fields, the expected field of each definition after set-up, the
// expected width list, and whether set-up reports automatic columns.
struct SetupCase {
    const char* name;
    std::vector<std::string> fields;
    std::vector<std::string> columns;  // field name per column, column 0 first
    std::vector<int> widths;
    bool automatic;
};

// Ten fields besides the three stored ones. Through Fields, "N1" to "N3" become integers and
// "Cost" becomes currency.
const std::vector<std::string> kTenOthers = {"ID", "Brand", "Model", "N1", "N2", "N3", "Year", "Notes", "Cost", "Extra"};

// front is taken by value, so the caller's list stays untouched. For example, With({"Country"},
// {"ID"}) yields {"Country", "ID"}.
std::vector<std::string> With(std::vector<std::string> front, const std::vector<std::string>& back)
{
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

class ColumnSetupOpen : public ::testing::TestWithParam<SetupCase> {};

// Test names show the case's name, not its bytes.
void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }

// Each case starts from the stored definitions and their widths. Set-up may lengthen or shorten
// the width list along with the definitions, and the last loop checks that every definition
// carries the width at its own index. For example, "NoType" ends with six definitions, and the two
// added ones are 64 wide.
TEST_P(ColumnSetupOpen, FormsTheColumns)
{
    const SetupCase& c = GetParam();
    TDBGridColumnCollection columns;
    AddStoredColumns(columns);
    std::vector<int> widths = {64, 150, 64, 64};
    const bool automatic = SetUpColumnsOnOpen(columns, widths, Fields(c.fields), {});
    EXPECT_EQ(automatic, c.automatic);
    EXPECT_EQ(Names(columns), c.columns);
    EXPECT_EQ(widths, c.widths);
    for (int i = 0; i < columns.Count(); ++i)
        EXPECT_EQ(columns[i]->Width(), widths[i]) << "definition " << i;
}

INSTANTIATE_TEST_SUITE_P(
    FieldLists, ColumnSetupOpen,
    ::testing::Values(
        SetupCase{"ThreeFieldsAndTenOthers", With({"Country", "Price", "Type"}, kTenOthers),
                  {"", "Country", "Price", "Type"}, {64, 150, 64, 64}, false},
        SetupCase{"CountryInCapitals", {"ID", "COUNTRY", "Price", "Type", "Brand"},
                  {"", "Country", "Price", "Type"}, {64, 150, 64, 64}, false},
        // "Type" is removed; Country and Price keep columns 1 and 2; the
        // columns from 3 on show the fields at their table positions.
        SetupCase{"NoType", {"ID", "Brand", "Country", "Price", "Year"},
                  {"", "Country", "Price", "Country", "Price", "Year"}, {64, 150, 64, 64, 64, 64}, true},
        SetupCase{"NoneOfTheThree", {"ID", "Brand", "Model"},
                  {"", "ID", "Brand", "Model"}, {64, 150, 64, 64}, true},
        SetupCase{"NoneOfTheThreeManyFields", {"A", "B", "C", "D", "E", "F"},
                  {"", "A", "B", "C", "D", "E", "F"}, {64, 150, 64, 64, 64, 64, 64}, true},
        SetupCase{"OnlyTypeMissingFewFields", {"Country", "Price"},
                  {"", "Country", "Price"}, {64, 150, 64}, true}),
    [](const ::testing::TestParamInfo<SetupCase>& info) { return std::string(info.param.name); });

// Price is definition 2. The added definitions 3 to 5 copy its editor and SpinMax but not its
// colour, which comes from settings.gridColor. ReadOnly, CheckBoxField and Header are left
// cleared. With fields ID, Country, Price, N4, Cost, definitions 3, 4 and 5 show Price, N4 and
// Cost.
TEST(ColumnSetup, NoTypeAddedDefinitionsCopyTheOneBefore)
{
    TDBGridColumnCollection columns;
    AddStoredColumns(columns);
    columns[2]->SpinMax = 9;
    columns[2]->Color = clRed;
    std::vector<int> widths = {64, 150, 64, 64};
    TColumnSetupSettings settings;
    settings.gridColor = clSilver;
    SetUpColumnsOnOpen(columns, widths, Fields({"ID", "Country", "Price", "N4", "Cost"}), settings);
    ASSERT_EQ(columns.Count(), 6);
    for (int i : {3, 4, 5}) {
        const TDBGridColumnItem& item = *columns[i];
        EXPECT_EQ(item.Editor, edPositiveFloat) << i;  // copied from "Price"
        EXPECT_EQ(item.SpinMax, 9) << i;
        EXPECT_FALSE(item.ReadOnly) << i;
        EXPECT_FALSE(item.CheckBoxField) << i;
        EXPECT_TRUE(item.Header.isEmpty()) << i;
        EXPECT_EQ(item.Color, clSilver) << i;             // the grid's colour, not copied
        EXPECT_TRUE(item.AutoBound()) << i;
    }
    EXPECT_EQ(columns[3]->FieldName(), "Price");        // table position 3
    EXPECT_EQ(columns[4]->Alignment, taRightJustify);   // from the integer field
    EXPECT_EQ(columns[5]->SortStyle, ssFinancial);      // currency
    EXPECT_EQ(columns[1]->Alignment, taLeftJustify);    // stored settings kept
    EXPECT_FALSE(columns[1]->AutoBound());
}

// Starting from no definitions and a width list of {64}, set-up builds definition 0 plus one
// definition per visible field, so "Hidden" gets none. EditLength follows the field's size: 20 for
// the text field, 0 for the integer.
TEST(ColumnSetup, AutomaticColumnsTakeFieldSettings)
{
    TDBGridColumnCollection columns;  // no definitions at all
    std::vector<int> widths = {64};
    std::vector<TFieldInfo> fields = Fields({"Model", "N1", "Hidden"});
    fields[0].editMask = "AAA";
    fields[2].visible = false;
    EXPECT_TRUE(SetUpColumnsOnOpen(columns, widths, fields, {}));
    EXPECT_EQ(Names(columns), (std::vector<std::string>{"", "Model", "N1"}));
    EXPECT_EQ(columns[1]->EditMask, "AAA");
    EXPECT_EQ(columns[1]->EditLength, 20);
    EXPECT_EQ(columns[2]->EditLength, 0);
    EXPECT_EQ(columns[2]->Alignment, taRightJustify);
}

// The definition has no field name, so it takes N1, a right-justified integer. Because its editor
// is edCheckBox, it still keeps the taCenter it was given.
TEST(ColumnSetup, CheckBoxEditorKeepsItsAlignment)
{
    TDBGridColumnCollection columns;
    columns.Add();
    TDBGridColumnItem* item = columns.Add();
    item->Editor = edCheckBox;
    item->Alignment = taCenter;
    std::vector<int> widths = {64, 64};
    SetUpColumnsOnOpen(columns, widths, Fields({"N1"}), {});
    EXPECT_EQ(columns[1]->FieldName(), "N1");
    EXPECT_EQ(columns[1]->Alignment, taCenter);
}

// With autoRemoveColumns off, the stored definitions survive even though none of their fields
// exist, and set-up reports that no automatic columns were made.
TEST(ColumnSetup, WithoutAutoRemoveMissingFieldsStay)
{
    TDBGridColumnCollection columns;
    AddStoredColumns(columns);
    std::vector<int> widths = {64, 150, 64, 64};
    TColumnSetupSettings settings;
    settings.autoRemoveColumns = false;
    EXPECT_FALSE(SetUpColumnsOnOpen(columns, widths, Fields({"ID"}), settings));
    EXPECT_EQ(Names(columns), (std::vector<std::string>{"", "Country", "Price", "Type"}));
}

// One close case: the field list, then the definition names after SetUpColumnsOnClose, then the
// names after opening again.
struct CloseCase {
    const char* name;
    std::vector<std::string> fields;
    std::vector<std::string> afterClose;
    std::vector<std::string> afterReopen;
};

class ColumnSetupClose : public ::testing::TestWithParam<CloseCase> {};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

// The same widths vector goes through open, close and the second open. After the close its length
// must equal the definition count.
TEST_P(ColumnSetupClose, CloseAndReopen)
{
    const CloseCase& c = GetParam();
    TDBGridColumnCollection columns;
    AddStoredColumns(columns);
    std::vector<int> widths = {64, 150, 64, 64};
    SetUpColumnsOnOpen(columns, widths, Fields(c.fields), {});
    SetUpColumnsOnClose(columns, widths);
    EXPECT_EQ(Names(columns), c.afterClose);
    EXPECT_EQ(widths.size(), c.afterClose.size());
    SetUpColumnsOnOpen(columns, widths, Fields(c.fields), {});
    EXPECT_EQ(Names(columns), c.afterReopen);
}

// "NoTypeKeepsItsNames" keeps the two definitions added for the missing Type, with their field
// names, across the close, leaving five definitions. Closing "NoneOfTheThree" leaves two
// definitions without fields, and reopening builds one per field again.
INSTANTIATE_TEST_SUITE_P(
    FieldLists, ColumnSetupClose,
    ::testing::Values(
        CloseCase{"StoredColumnsStay", {"Country", "Price", "Type", "ID"},
                  {"", "Country", "Price", "Type"}, {"", "Country", "Price", "Type"}},
        CloseCase{"NoTypeKeepsItsNames", {"ID", "Country", "Price", "Year"},
                  {"", "Country", "Price", "Price", "Year"}, {"", "Country", "Price", "Price", "Year"}},
        CloseCase{"NoneOfTheThreeFallsBackToTwoColumns", {"A", "B", "C"},
                  {"", ""}, {"", "A", "B", "C"}}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

} // namespace
