#pragma once
// TValue: one cell value as storage engines read and write it. It mirrors the
// storage classes of the files we read: null, 64-bit integer, double, UTF-8
// text and raw bytes. Dates travel as text "YYYY-MM-DD" or
// "YYYY-MM-DD HH:MM:SS[.fff]"; booleans as integers 0 and 1; currency as
// exact text with four decimals (Currency.h) or a SQLite file's number.

#include <cstdint>
#include <string>
#include <string_view>

enum class TValueKind : std::uint8_t { Null = 0, Integer = 1, Float = 2, Text = 3, Blob = 4 };

class TValue
{
public:
    TValue() = default;
    static TValue Integer(std::int64_t v) { TValue r; r.kind_ = TValueKind::Integer; r.int_ = v; return r; }
    static TValue Float(double v) { TValue r; r.kind_ = TValueKind::Float; r.float_ = v; return r; }
    static TValue Text(std::string_view v) { TValue r; r.kind_ = TValueKind::Text; r.bytes_ = v; return r; }
    static TValue Blob(std::string_view v) { TValue r; r.kind_ = TValueKind::Blob; r.bytes_ = v; return r; }

    TValueKind Kind() const { return kind_; }
    bool IsNull() const { return kind_ == TValueKind::Null; }
    // REQUIRES: Kind() is Integer.
    std::int64_t AsInteger() const { return int_; }
    // REQUIRES: Kind() is Float.
    double AsFloat() const { return float_; }
    // REQUIRES: Kind() is Text or Blob. The view lives as long as this value.
    std::string_view AsBytes() const { return bytes_; }

    // Same kind and same payload (floats compared bit for bit, except 0.0 == -0.0).
    bool operator==(const TValue& other) const;

private:
    TValueKind kind_ = TValueKind::Null;
    std::int64_t int_ = 0;
    double float_ = 0;
    std::string bytes_;
};
