/*
 * Sorts field types into integer, floating-point and blob families by switch lists; any type not
 * listed, ftUnknown included, answers false from all three.
 */
#include "FieldType.h"

bool IsIntegerType(TFieldType type)
{
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
    case ftLongWord: case ftShortint: case ftByte:
        return true;
    default:
        return false;
    }
}

bool IsFloatType(TFieldType type)
{
    switch (type) {
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: case ftExtended: case ftSingle:
        return true;
    default:
        return false;
    }
}

bool IsBlobType(TFieldType type)
{
    switch (type) {
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftWideMemo:
        return true;
    default:
        return false;
    }
}
