/*
 * Values of different kinds never match; values of one kind compare that kind's payload only,
 * doubles with ==, so 0.0 equals -0.0.
 */
#include "Value.h"

bool TValue::operator==(const TValue& other) const
{
    if (kind_ != other.kind_)
        return false;
    switch (kind_) {
    case TValueKind::Null: return true;
    case TValueKind::Integer: return int_ == other.int_;
    case TValueKind::Float: return float_ == other.float_;
    case TValueKind::Text:
    case TValueKind::Blob: return bytes_ == other.bytes_;
    }
    return false;
}
