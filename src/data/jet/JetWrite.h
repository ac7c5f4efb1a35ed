#pragma once
// Writing values into Jet rows and rows into data pages: the pieces of an
// in-place update. A row stays in its slot, so no pointer to it changes;
// the index entries of changed keys are moved by JetIndexUpdate.h.

#include "JetTableDef.h"
#include "Value.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A value as a row stores it: the null-mask bit (not NULL, or for yes/no
// the value itself) and the bytes.
struct TJetStoredValue {
    bool present = false;
    std::vector<std::uint8_t> bytes;
};

// UTF-8 `text` as UTF-16 units appended to `out`; false for a malformed
// sequence.
bool JetUtf16(std::string_view text, std::u16string& out);

// Why column `column` (index into table.columns) can never be written here:
// an index covers it and its type has no index key here, it is an
// AutoNumber, or has a type this writer does not encode. Empty when it can.
std::string JetColumnRefusal(const TJetTableDef& table, std::size_t column);

// JetColumnRefusal's reason as a sentence for the user, as the schema gives
// it for a read-only column ("Its values cannot be written to this Access
// file: it is an AutoNumber.").
std::string JetColumnRefusalSentence(const std::string& refusal);

// The count of ten-thousandths EncodeJetValue stores in a currency column
// for `value` (exact text as Currency.h writes it, a whole number or a
// double); nothing when it refuses the value.
std::optional<std::int64_t> JetCurrencyUnits(const TValue& value);

// Whether two values are the same decimal number (exact texts, whole
// numbers or doubles; "1.50" and "1.5" are the same), as a decimal column
// reads back what was written to it.
bool JetSameDecimal(const TValue& a, const TValue& b);

// Largest memo or OLE value this writer keeps in the row (the data after
// the 12-byte header), as Access keeps small values there; longer ones go
// onto long-value pages (JetLongWrite.h).
inline constexpr std::size_t kJetInlineMemoMax = 64;

// Encodes `value` for `column`. Text is stored as UCS-2 in Jet 4 and in the
// file's code page in Jet 3 (ASCII, or Windows-1252 when the file says so);
// Jet 4 text in the compressed form where the column allows it. Memo and
// OLE values are kept in the row (up to kJetInlineMemoMax bytes). Throws
// EDatabaseError, naming the column, for a value out of range, text longer
// than the column or with characters the file cannot hold, a decimal with
// more whole digits or decimals than the column's precision and scale (never
// rounded; the value goes to the stored count without a double), a memo or
// OLE value too long to stay in the row, or a type this writer does not
// encode.
// REQUIRES: JetColumnRefusal() is empty for the column.
TJetStoredValue EncodeJetValue(const TJetColumn& column, const TValue& value, TJetVersion version,
                               std::uint16_t codePage);

// The bytes of a memo or OLE value as the file keeps them, wherever they
// go: memo text encoded as EncodeJetValue encodes text, OLE data as given.
// Throws EDatabaseError, naming the column, for a value of the wrong kind or
// text the file cannot hold.
std::vector<std::uint8_t> EncodeJetLongData(const TJetColumn& column, const TValue& value, TJetVersion version,
                                            std::uint16_t codePage);

// Builds `row` again with the values `changes` (by column index) put in;
// every other byte keeps its value, and the row keeps its column count and
// its variable-length slots (more only when a value goes into a slot beyond
// its last). Throws EDatabaseError when a changed
// column is missing from the row (it predates the column) or the result is
// longer than a row may be; EJetDamaged when `row` is damaged.
std::vector<std::uint8_t> RebuildJetRow(TJetBytes row, const TJetLayout& layout, const TJetTableDef& table,
                                        const std::map<std::size_t, TJetStoredValue>& changes);

// Puts `row` into slot `slot` of the data page `page`, moving the rows
// stored below it when its size changes (each slot keeps its number and
// flags) and setting the free-space count. Returns false, with `page`
// unchanged, when the page has no room. Throws EJetDamaged when the slot
// table is damaged.
bool ReplaceJetRow(std::vector<std::uint8_t>& page, const TJetLayout& layout, std::size_t slot, TJetBytes row);

// The days since 1899-12-30 that Jet stores for "YYYY-MM-DD" or
// "YYYY-MM-DD HH:MM:SS[.fff]" (before that day the time counts away from
// zero: 1899-12-29 06:00 is -1.25). The digits after the point, as many as
// given, are fractions of a second, kept as the double holds them. Nothing
// for any other text (":30.xyz", ":30." among them). Years 1 to 99 are read
// too; EncodeJetValue refuses them, as Access holds no dates before 100.
std::optional<double> JetDateDays(std::string_view text);
