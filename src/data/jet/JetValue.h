#pragma once
// Decoding stored Jet values into the texts and numbers the data layer uses,
// and the field type of each Jet column type.

#include "FieldType.h"
#include "JetTableDef.h"

#include <optional>
#include <string>

// A date/time value (days since 1899-12-30; the fraction, taken without its
// sign, is the time of day) as "YYYY-MM-DD HH:MM:SS", rounded to the nearest
// second. Gives nothing for values outside the years 1 to 9999 or not finite.
std::optional<std::string> JetDateText(double days);

// A decimal value (1 sign byte, 0x80 for negative, then a 128-bit magnitude
// as four little-endian 32-bit words, most significant word first) as exact
// decimal text with `scale` decimals, e.g. "-12.50". REQUIRES: 17 bytes.
std::string JetNumericText(TJetBytes value, int scale);

// A GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (the first three groups
// are stored little-endian). REQUIRES: 16 bytes.
std::string JetGuidText(TJetBytes value);

// Jet 4 text as UTF-8: UCS-2, or, after the marker FF FE, the compressed
// form in which a 0 byte switches between one-byte characters (U+0001 to
// U+00FF) and two-byte ones. Unpaired surrogates become U+FFFD.
std::string JetUcs2Text(TJetBytes value);

struct TJetFieldType {
    TFieldType type = ftUnknown;
    int size = 0; // characters for text types, otherwise 0
};

// The field type of a column: text -> ftString (size in characters), memo
// -> ftMemo, OLE -> ftBlob, yes/no -> ftBoolean, byte -> ftByte, integer ->
// ftSmallint, long -> ftInteger (ftAutoInc for AutoNumber), currency ->
// ftCurrency, single -> ftSingle, double -> ftFloat, date/time ->
// ftDateTime, GUID -> ftGuid (38 characters), decimal -> ftFMTBcd, binary
// and unknown codes -> ftVarBytes.
TJetFieldType JetFieldType(const TJetColumn& column, TJetVersion version);
