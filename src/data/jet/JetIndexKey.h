#pragma once
// The keys of index entries: the bytes an index stores for a row's values,
// built so that comparing two keys byte by byte sorts them as the index
// does.
//
// Per column of the index, in order: a flag byte, 0x7F for a value and 0x00
// for NULL, then the value's bytes; a column sorted from high to low stores
// the complement of every one of those bytes (0x80 ..., 0xFF for NULL).
// Numbers, currency and dates are stored most significant byte first, with
// the sign handled so that the bytes sort as the values do (JetIndexKey.cpp
// says how per type); yes/no as one byte; a GUID as its 16 bytes in two
// runs. Text is stored as sort codes (JetIndexText.cpp): Access compares
// text without regard to case, so "A" and "a" give the same key.
//
// Only what the genuine files in tests/fixtures/jet show is encoded: keys of
// yes/no, Byte, Integer, Long Integer, Currency, Single, Double, Date/Time,
// GUID and Text columns, and text made of the characters whose codes those
// files prove. Anything else (binary, memo, OLE, decimal columns, other
// characters) is refused, never written with a guessed key.

#include "Exception.h"
#include "JetTableDef.h"
#include "Value.h"

#include <optional>
#include <string>
#include <vector>

// What JetIndexKey throws when it cannot build a key: the whole text, and
// the column's name and the reason apart.
class EJetKeyRefused : public EDatabaseError
{
public:
    EJetKeyRefused(const std::string& text, std::string column, std::string why)
        : EDatabaseError(text), column(std::move(column)), why(std::move(why))
    {
    }
    std::string column, why;
};

// Why the values of `column` cannot go into an index key: its type has no
// key encoding here. Empty when they can.
std::string JetIndexKeyTypeRefusal(const TJetColumn& column);

// The key of `index` for a row whose values (by index into table.columns,
// as the engine reads them) are `values`. Throws EJetKeyRefused, naming the
// column, for a value this engine cannot give a key: a type without an
// encoding here, text with a character whose sort code is not known, empty
// text or text ending in a space.
std::vector<std::uint8_t> JetIndexKey(const TJetTableDef& table, const TJetRealIndex& index,
                                      const std::vector<TValue>& values, TJetVersion version);

// True when every column of `index` holds NULL in `values`.
bool JetIndexKeyAllNull(const TJetTableDef& table, const TJetRealIndex& index, const std::vector<TValue>& values);

// The sort codes of one text value with its flag byte, ascending. Nothing,
// with `refused` set to the first character that has no known code, when
// the text holds one.
std::optional<std::vector<std::uint8_t>> JetTextKey(const std::u16string& text, TJetVersion version,
                                                    char16_t& refused);
