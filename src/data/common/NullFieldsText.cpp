// The NULL refusal text (see NullFieldsText.h).

#include "NullFieldsText.h"

#include "Exception.h"

std::string NullFieldsText(const std::vector<std::string>& names)
{
    // One name takes the singular wording.
    if (names.size() == 1)
        return FormatMessage("The field '%s' cannot contain a Null value.", {names[0]});
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Three names give 'A', 'B' and 'C': ", " between names and " and " before the last.
        if (i > 0)
            list += i + 1 == names.size() ? " and " : ", ";
        list += "'" + names[i] + "'";
    }
    return FormatMessage("The fields %s cannot contain a Null value.", {list});
}
