// Required fields of a new record: see RequiredFields.h.

#include "RequiredFields.h"

#include "DataSet.h"
#include "Exception.h"
#include "Field.h"
#include "NullFieldsText.h"

bool NeedsValueOnInsert(const TField& field)
{
    // A default or an automatic number lets the file fill the column, so only a required field
    // with neither must be given a value.
    return field.Required() && !field.HasDefault() && !field.AutoIncrement();
}

std::vector<TField*> EmptyRequiredFields(const TDataSet& dataSet)
{
    std::vector<TField*> fields;
    // Outside insert state no new record is being stored, so no field is reported.
    if (dataSet.State() != dsInsert)
        return fields;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField* field = dataSet.Field(i);
        if (NeedsValueOnInsert(*field) && field->IsNull())
            fields.push_back(field);
    }
    return fields;
}

std::string EmptyRequiredText(const std::vector<TField*>& fields)
{
    std::vector<std::string> names;
    for (const TField* field : fields)
        names.push_back(field->FieldName().toStdString());
    // The names keep the order of `fields`.
    return NullFieldsText(names);
}
