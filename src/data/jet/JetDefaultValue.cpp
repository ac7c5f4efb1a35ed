// Default values (see JetDefaultValue.h). The expression is one constant or
// one of four functions; its constant is read with the tokenizer of the
// validation rules (a rule "= constant" holds exactly that constant), so
// that numbers, texts and dates read the same in both.

#include "JetDefaultValue.h"

#include "JetCatalog.h"
#include "JetFieldRules.h"
#include "JetValue.h"

#include <charconv>
#include <ctime>
#include <random>

namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// "Date()", "Date ( )": the function `name` without arguments.
bool IsCall(std::string_view s, const char* name)
{
    const std::string_view n(name);
    if (s.size() < n.size() || !SameJetName(s.substr(0, n.size()), n))
        return false;
    s = Trim(s.substr(n.size()));
    if (s.empty() || s.front() != '(')
        return false;
    return Trim(s.substr(1)) == ")";
}

std::string LocalNow(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

std::string NewGuid()
{
    std::random_device random;
    std::uint8_t bytes[16];
    for (std::uint8_t& b : bytes)
        b = std::uint8_t(random());
    bytes[7] = std::uint8_t((bytes[7] & 0x0F) | 0x40); // version 4 (the third group is stored little-endian)
    bytes[8] = std::uint8_t((bytes[8] & 0x3F) | 0x80);
    return JetGuidText(TJetBytes(bytes, 16));
}

bool IsNumberColumn(std::uint8_t type)
{
    return type == kJetByte || type == kJetInt || type == kJetLong || type == kJetMoney || type == kJetFloat ||
           type == kJetDouble || type == kJetNumeric;
}

} // namespace

std::optional<TValue> JetDefaultValue(std::string_view expression, const TJetColumn& column)
{
    std::string_view e = Trim(expression);
    if (!e.empty() && e.front() == '=')
        e = Trim(e.substr(1));
    if (e.empty() || SameJetName(e, "Null"))
        return TValue();
    const std::uint8_t type = column.type;
    if (type == kJetDateTime) {
        if (IsCall(e, "Date"))
            return TValue::Text(LocalNow("%Y-%m-%d 00:00:00"));
        if (IsCall(e, "Now"))
            return TValue::Text(LocalNow("%Y-%m-%d %H:%M:%S"));
        if (IsCall(e, "Time"))
            return TValue::Text("1899-12-30 " + LocalNow("%H:%M:%S"));
    }
    if (type == kJetGuid && IsCall(e, "GenGUID"))
        return TValue::Text(NewGuid());
    const std::optional<TJetConstant> constant = JetRuleConstant(e);
    if (!constant)
        return std::nullopt;
    switch (constant->kind) {
    case TJetConstant::Kind::Text:
        if (type == kJetText || type == kJetMemo || type == kJetGuid)
            return TValue::Text(constant->text);
        return std::nullopt;
    case TJetConstant::Kind::Boolean:
        if (type == kJetBool)
            return TValue::Integer(constant->number != 0);
        if (IsNumberColumn(type) && type != kJetByte)
            return TValue::Integer(std::int64_t(constant->number));
        return std::nullopt;
    case TJetConstant::Kind::Date:
        if (type == kJetDateTime)
            if (const std::optional<std::string> text = JetDateText(constant->number))
                return TValue::Text(*text);
        return std::nullopt;
    case TJetConstant::Kind::Number:
        break;
    }
    // A number, as written: exact for currency and decimals, and as the
    // text Access would make of it for a text column.
    const double n = constant->number;
    switch (type) {
    case kJetBool: return TValue::Integer(n != 0);
    case kJetByte: case kJetInt: case kJetLong:
        return n == double(std::int64_t(n)) ? TValue::Integer(std::int64_t(n)) : TValue::Float(n);
    case kJetFloat: case kJetDouble: return TValue::Float(n);
    case kJetMoney: case kJetNumeric: case kJetText: case kJetMemo: return TValue::Text(constant->text);
    case kJetDateTime:
        if (const std::optional<std::string> text = JetDateText(n))
            return TValue::Text(*text);
        return std::nullopt;
    default: return std::nullopt;
    }
}
