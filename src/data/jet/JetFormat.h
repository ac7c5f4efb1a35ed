#pragma once
// The parts of the Jet 3 / Jet 4 page layout that this engine reads itself,
// and the error every format check raises.
//
// A Jet file is a sequence of equal pages (2 KiB for Jet 3, 4 KiB for Jet 4).
// Page 0 is the database header; every other page starts with a type byte:
// 0x01 data (rows of a table, or long values), 0x02 table definition (TDEF),
// 0x03/0x04 index pages, 0x05 usage bitmaps. Numbers are little-endian.
// Offsets that differ between the two versions live in TJetLayout.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>

using TJetBytes = std::span<const std::uint8_t>;

// A format check failed: the file is damaged at the place `what()` names.
// The engine turns it into an EDatabaseError that names the file.
class EJetDamaged : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class TJetVersion : std::uint8_t { Jet3, Jet4 };

enum TJetPageType : std::uint8_t {
    kJetPageHeader = 0x00, kJetPageData = 0x01, kJetPageTableDef = 0x02, kJetPageIndexNode = 0x03,
    kJetPageIndexLeaf = 0x04, kJetPageUsageMap = 0x05,
};

// Column type codes as stored in a table definition.
enum TJetColumnType : std::uint8_t {
    kJetBool = 0x01, kJetByte = 0x02, kJetInt = 0x03, kJetLong = 0x04, kJetMoney = 0x05,
    kJetFloat = 0x06, kJetDouble = 0x07, kJetDateTime = 0x08, kJetBinary = 0x09, kJetText = 0x0A,
    kJetOle = 0x0B, kJetMemo = 0x0C, kJetGuid = 0x0F, kJetNumeric = 0x10,
    // Binary data of a fixed length given by the column (up to 3992 bytes),
    // found in system tables of Access 2000 files.
    kJetFixedBinary = 0x11,
};

// Row-slot flags in a data page's offset table (the two high bits).
inline constexpr std::uint16_t kJetRowDeleted = 0x8000;  // deleted, or the moved body of a row
inline constexpr std::uint16_t kJetRowOverflow = 0x4000; // the slot holds a pointer to the row
inline constexpr std::uint16_t kJetRowOffsetMask = 0x1FFF;

struct TJetLayout {
    TJetVersion version;
    std::size_t pageSize;
    std::size_t rowCountOffset;     // data page: number of row slots, the slots follow
    // Table definition (offsets into the first TDEF page).
    std::size_t tdefRowCount;
    std::size_t tdefAutoNumber;     // last AutoNumber value handed out
    std::size_t tdefVarColumns;
    std::size_t tdefColumns;
    std::size_t tdefIndexes;
    std::size_t tdefRealIndexes;
    std::size_t tdefUsageMap;       // pointer (page << 8 | row) to the usage map row
    std::size_t tdefFreeMap;
    std::size_t tdefColumnsStart;   // the real-index entries, then the column entries
    std::size_t realIndexEntrySize;
    std::size_t realIndexDefSkip;   // unknown bytes before each real index definition
    std::size_t realIndexDefSize;   // 10 x (column, order), usage map, root page, flags, ...
    std::size_t columnEntrySize;
    // Offsets inside a column entry.
    std::size_t colType;
    std::size_t colNumber;          // physical number, deleted columns counted: the null-mask bit
    std::size_t colVarIndex;
    std::size_t colPrecision;
    std::size_t colScale;
    std::size_t colFlags;
    std::size_t colFixedOffset;
    std::size_t colLength;
    std::size_t nameLengthSize;     // bytes of a column name's length prefix
    std::size_t rowColumnCountSize; // bytes of the column count that starts a row
    // Index pages (0x03 node, 0x04 leaf): the page links, the length of the
    // prefix that entries after the first leave out, the bitmap whose bit i
    // marks the end of an entry at idxEntries + i, and the first entry.
    std::size_t idxPrev;
    std::size_t idxNext;
    std::size_t idxTail;
    std::size_t idxPrefix;
    std::size_t idxPrefixSize;
    std::size_t idxBitmap;
    std::size_t idxEntries;
};

// Every page but the header keeps a count of its free bytes here.
inline constexpr std::size_t kJetPageFreeSpace = 2;

const TJetLayout& JetLayout(TJetVersion version);

inline std::uint8_t JetU8(TJetBytes b, std::size_t at) { return b[at]; }
inline std::uint16_t JetU16(TJetBytes b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }
inline std::uint32_t JetU32(TJetBytes b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
inline std::uint64_t JetU64(TJetBytes b, std::size_t at)
{
    return std::uint64_t(JetU32(b, at)) | std::uint64_t(JetU32(b, at + 4)) << 32;
}
inline double JetDouble(TJetBytes b, std::size_t at)
{
    const std::uint64_t bits = JetU64(b, at);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
inline float JetSingle(TJetBytes b, std::size_t at)
{
    const std::uint32_t bits = JetU32(b, at);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A row pointer as stored in overflow slots, long-value headers and TDEFs.
struct TJetRowPointer {
    std::uint32_t page = 0;
    std::uint8_t row = 0;
};
inline TJetRowPointer JetRowPointer(std::uint32_t raw) { return {raw >> 8, std::uint8_t(raw & 0xFF)}; }
