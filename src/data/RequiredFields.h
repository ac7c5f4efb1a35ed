#pragma once
// Required fields of a new record: the fields a record cannot be stored
// without. A field is required when its column is NOT NULL and the file
// supplies no value of its own on insert (no default, no automatic
// number). A new record whose required fields are still empty is refused
// before it reaches the file, with a text that names every one of them, so
// the user learns at once all that is missing.

#include <string>
#include <vector>

class TDataSet;
class TField;

// True when a new record cannot be stored while `field` holds no value.
bool NeedsValueOnInsert(const TField& field);

// The fields of the record being inserted that need a value and hold none,
// in field order; empty unless the dataset is in insert state.
std::vector<TField*> EmptyRequiredFields(const TDataSet& dataSet);

// "The field 'Make' cannot contain a Null value." for one field, "The
// fields 'Make' and 'Model' cannot contain a Null value." for several.
// REQUIRES: `fields` is not empty.
std::string EmptyRequiredText(const std::vector<TField*>& fields);
