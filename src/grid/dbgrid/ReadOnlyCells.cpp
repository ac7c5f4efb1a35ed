// TDBDataGrid: why a cell takes no edit, for the message the user gets when
// typing, F2 or Paste meets it (TDataGrid::WhyNotEditable).
//
// Two reasons come from the data and are told: the table cannot be changed
// at all (the dataset's own message: a read-only file, and why), or the
// column's field is read-only or numbered automatically (the field's
// message, with the reason its storage gives: an AutoNumber, a column an
// index covers with a type it has no key for, a computed column). A
// picture or other binary object (an OLE value of an Access file, a BLOB)
// opens no text editor either, and says so. The grid's own settings (a
// ReadOnly column definition, editing switched off) and check-box cells are
// the developer's choice and stay silent.

#include "DBDataGrid.h"

#include "DataSet.h"
#include "Exception.h"
#include "Field.h"

namespace {

// "Field 'X' cannot be modified. <reason>", as the dataset words it when a
// value is assigned to such a field.
QString ReadOnlyFieldText(const TField& field)
{
    std::string text = FormatMessage("Field '%s' cannot be modified", {field.DisplayName().toStdString()});
    if (!field.ReadOnlyReason().empty())
        text += ". " + field.ReadOnlyReason();
    else if (field.AutoIncrement())
        text += ". The database numbers its records itself.";
    else
        text += ".";
    return QString::fromStdString(text);
}

} // namespace

QString TDBDataGrid::WhyNotEditable(int col, int row) const
{
    const TDataSet* dataSet = ActiveDataSet();
    const TDBGridColumnItem* item = ItemOf(col);
    const TField* field = FieldOfColumn(col);
    if (!dataSet || !item || !field || col < FixedCols() || !Options().Contains(goEditing) || item->ReadOnly ||
        IsCheckBoxCell(col, row))
        return {};
    if (!dataSet->CanModify())
        return QString::fromStdString(dataSet->CannotModifyMessage());
    if (field->ReadOnly() || field->AutoIncrement())
        return ReadOnlyFieldText(*field);
    if (field->DataType() == ftGraphic || field->DataType() == ftBlob)
        return QString::fromStdString(
            FormatMessage("Field '%s' holds a picture or other binary object, which cannot be typed as text",
                          {field->DisplayName().toStdString()}) +
            ".");
    return {};
}
