/*
 * Finds a NUL character in a field's text and words the refusal through FormatMessage, naming the
 * field.
 */
#include "NulCharacter.h"

#include "Exception.h"

bool HoldsNulCharacter(const QString& text)
{
    return text.contains(QChar(0));
}

std::string NulCharacterMessage(const QString& fieldName)
{
    return FormatMessage("The value for field '%s' holds a NUL character (code 0), which no field can store. "
                         "The value was not written.",
                         {fieldName.toStdString()});
}
