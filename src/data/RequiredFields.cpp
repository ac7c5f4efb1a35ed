// Required fields of a new record: see RequiredFields.h.

#include "RequiredFields.h"

#include "DataSet.h"
#include "Exception.h"
#include "Field.h"

bool NeedsValueOnInsert(const TField& field)
{
    return field.Required() && !field.HasDefault() && !field.AutoIncrement();
}

std::vector<TField*> EmptyRequiredFields(const TDataSet& dataSet)
{
    std::vector<TField*> fields;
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
    if (fields.size() == 1)
        return FormatMessage("The field '%s' cannot contain a Null value.", {fields[0]->FieldName().toStdString()});
    std::string names;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            names += i + 1 == fields.size() ? " and " : ", ";
        names += "'" + fields[i]->FieldName().toStdString() + "'";
    }
    return FormatMessage("The fields %s cannot contain a Null value.", {names});
}
