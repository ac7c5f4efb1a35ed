// Offsets of the Jet 3 and Jet 4 page layouts (see JetFormat.h).

#include "JetFormat.h"

namespace {

// Holds the fixed Jet 3 and Jet 4 page layouts. JetLayout returns one of them by version. Each
// offset inside matches the page shapes described in JetFormat.h, and the two tables differ where
// Jet 4 widened a field or added bytes before it.
constexpr TJetLayout kJet3 = {
    .version = TJetVersion::Jet3, .pageSize = 2048, .rowCountOffset = 8,
    .tdefRowCount = 12, .tdefAutoNumber = 16, .tdefVarColumns = 23, .tdefColumns = 25, .tdefIndexes = 27, .tdefRealIndexes = 31,
    .tdefUsageMap = 35, .tdefFreeMap = 39, .tdefColumnsStart = 43, .realIndexEntrySize = 8,
    .realIndexDefSkip = 0, .realIndexDefSize = 39,
    .columnEntrySize = 18,
    .colType = 0, .colNumber = 1, .colVarIndex = 3, .colPrecision = 9, .colScale = 10, .colFlags = 13,
    .colFixedOffset = 14, .colLength = 16, .nameLengthSize = 1, .rowColumnCountSize = 1,
    .idxPrev = 8, .idxNext = 12, .idxTail = 16, .idxPrefix = 20, .idxPrefixSize = 1, .idxBitmap = 0x16,
    .idxEntries = 0xF8,
};

// Jet 4 column entries are 25 bytes instead of 18. Name lengths and a row's column count take 2
// bytes instead of 1, which shifts the offsets after them.
constexpr TJetLayout kJet4 = {
    .version = TJetVersion::Jet4, .pageSize = 4096, .rowCountOffset = 12,
    .tdefRowCount = 16, .tdefAutoNumber = 20, .tdefVarColumns = 43, .tdefColumns = 45, .tdefIndexes = 47, .tdefRealIndexes = 51,
    .tdefUsageMap = 55, .tdefFreeMap = 59, .tdefColumnsStart = 63, .realIndexEntrySize = 12,
    .realIndexDefSkip = 4, .realIndexDefSize = 52,
    .columnEntrySize = 25,
    .colType = 0, .colNumber = 5, .colVarIndex = 7, .colPrecision = 11, .colScale = 12, .colFlags = 15,
    .colFixedOffset = 21, .colLength = 23, .nameLengthSize = 2, .rowColumnCountSize = 2,
    .idxPrev = 12, .idxNext = 16, .idxTail = 20, .idxPrefix = 24, .idxPrefixSize = 2, .idxBitmap = 0x1B,
    .idxEntries = 0x1E0,
};

} // namespace

// Any version other than Jet3 gets the Jet 4 layout.
const TJetLayout& JetLayout(TJetVersion version)
{
    return version == TJetVersion::Jet3 ? kJet3 : kJet4;
}
