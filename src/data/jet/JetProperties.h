#pragma once
// The properties Access keeps for a table and for each of its columns
// (Required, Allow Zero Length, Default Value, Validation Rule and Text,
// and display settings this engine does not use), as the catalog stores
// them: one blob per table, the long value LvProp of the table's row in
// MSysObjects. The layout of the blob is described in JetProperties.cpp.

#include "JetFormat.h"
#include "Value.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One property as the blob stores it.
struct TJetProperty {
    std::string name;      // UTF-8
    std::uint8_t type = 0; // column type code of the value (TJetColumnType)
    std::uint8_t flags = 0;
    // The value: text (text, memo) as UTF-8 Text; yes/no, byte, integer and
    // long as Integer (yes/no 0 or 1); single and double as Float; anything
    // else (binary, GUID, OLE, currency, date) as a Blob of its stored bytes.
    TValue value;
    std::string bytes;     // the stored bytes, whatever the type
};

// The properties of one object: the table (kind 0, as a rule without a
// name) or one column (kind 1, named as the column).
struct TJetPropertyGroup {
    std::uint16_t kind = 0;
    std::string name;
    std::vector<TJetProperty> properties;

    // The property `name` (letters compared without regard to case), or null.
    const TJetProperty* Find(std::string_view name) const;
};

inline constexpr std::uint16_t kJetTablePropertyGroup = 0x00;
inline constexpr std::uint16_t kJetColumnPropertyGroup = 0x01;

// Jet 3 text (the file's code page) as UTF-8; Jet 4 text is UCS-2.
using TJetTextDecoder = std::function<std::string(TJetBytes)>;

// The groups of a properties blob, in the order stored. An empty blob has
// none. Throws EJetDamaged when the blob does not start with the mark of
// its version ("MR2\0" for Jet 4, "KKD\0" for Jet 3), a chunk, name or
// property runs past its end, a property names an entry the name list does
// not have, or a chunk is of a kind the format does not define.
std::vector<TJetPropertyGroup> ParseJetProperties(TJetBytes blob, TJetVersion version, const TJetTextDecoder& jet3Text);

// The field rules of one column, from its properties.
struct TJetColumnProperties {
    bool required = false;                   // Required: Yes (absent: No)
    bool allowZeroLength = true;             // Allow Zero Length: No refuses "" (absent: allowed)
    std::optional<std::string> defaultValue; // the Default Value expression, as stored
    std::string validationRule;              // empty: none
    std::string validationText;
};

// The field rules of a table and its columns.
struct TJetTableProperties {
    std::vector<TJetColumnProperties> columns; // one per column of the table, in its order
    std::string validationRule;                // the table's own rule (over its columns), empty: none
    std::string validationText;
    // Why the properties could not be read (a damaged blob), empty when
    // they were: reading goes on, but every write is refused, since the
    // rules it would have to keep are unknown.
    std::string problem;
};

// The rules the groups give the columns named `columns` (in the table's
// order): a column's group is the column group of the same name (letters
// compared without regard to case), the table's rule comes from the table
// group. A property of the wrong type is taken as not set, except a rule or
// a default, which makes `problem` say so.
TJetTableProperties JetTablePropertiesOf(const std::vector<TJetPropertyGroup>& groups,
                                         const std::vector<std::string>& columns);
