#pragma once
// Field data types. The ordinals are fixed (ftBoolean is 5, for example)
// because the grid and the editors are described in terms of them.

#include <cstdint>

enum TFieldType : std::uint8_t {
    ftUnknown = 0, ftString = 1, ftSmallint = 2, ftInteger = 3, ftWord = 4,
    ftBoolean = 5, ftFloat = 6, ftCurrency = 7, ftBCD = 8, ftDate = 9,
    ftTime = 10, ftDateTime = 11, ftBytes = 12, ftVarBytes = 13, ftAutoInc = 14,
    ftBlob = 15, ftMemo = 16, ftGraphic = 17, ftFmtMemo = 18, ftFixedChar = 23,
    ftWideString = 24, ftLargeint = 25, ftGuid = 35, ftFMTBcd = 37, ftWideMemo = 39,
    ftLongWord = 42, ftShortint = 43, ftByte = 44, ftExtended = 45, ftSingle = 51,
};

// Whole-number types (ftAutoInc included).
bool IsIntegerType(TFieldType type);
// Floating-point and currency types (ftBCD and ftFMTBcd included).
bool IsFloatType(TFieldType type);
// Integer or float: the types whose text may carry thousands separators.
inline bool IsNumericType(TFieldType type) { return IsIntegerType(type) || IsFloatType(type); }
// Memo, graphic and other large-object types.
bool IsBlobType(TFieldType type);
