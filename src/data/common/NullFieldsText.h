#pragma once
// The text that refuses NULL in fields that must hold a value, shared by the
// data layer (a new record's empty required fields) and the storage engines.

#include <string>
#include <vector>

// "The field 'Make' cannot contain a Null value." for one field, "The
// fields 'Make' and 'Model' cannot contain a Null value." for several.
// REQUIRES: `names` is not empty.
std::string NullFieldsText(const std::vector<std::string>& names);
