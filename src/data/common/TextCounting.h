#pragma once
// How a storage engine counts the size of a text column. Each engine states
// the unit its sizes count (TColumnInfo::counting); the data layer measures
// and cuts texts by it, so that a size is never counted in a unit the file
// does not use and a cut never splits a character.
//
// - Characters: Unicode code points, as SQLite's length() counts them.
// - Utf16Units: UTF-16 code units; a character beyond U+FFFF (an emoji)
//   takes two. Access 2000 and later files store text this way.
// - CodePageBytes: bytes of the file's code page (Access 97 files). In a
//   single-byte code page every character takes one byte; in a double-byte
//   one (932, 936, 949, 950, 1361) ASCII takes one and the rest two (in
//   932 the half-width katakana take one as well).

#include <cstdint>
#include <string>

enum class TTextUnit : std::uint8_t {
    Characters,
    Utf16Units,
    CodePageBytes,
};

struct TTextCounting {
    TTextUnit unit = TTextUnit::Characters;
    std::uint16_t codePage = 0;   // the file's code page; used with CodePageBytes

    friend bool operator==(const TTextCounting&, const TTextCounting&) = default;
};

// The units that the character `c` takes. A lone surrogate (not a
// character, but a text may hold one) takes one unit, two bytes in a
// double-byte code page.
int CharacterWidth(char32_t c, const TTextCounting& counting);

// "characters", "UTF-16 units" or "bytes", in the singular for a count of 1.
std::string UnitName(const TTextCounting& counting, long long count);
