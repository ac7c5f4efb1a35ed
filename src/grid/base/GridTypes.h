#pragma once
// Enumerations and small value types shared by the grid's classes. The
// ordinals are fixed: the window's stored design and its handlers speak in
// them (goEditing is ordinal 10, edPositiveFloat is 40, ...).

#include <cstdint>
#include <initializer_list>

// Options of the grid, a set of flags; the bit of an option is 1 << ordinal.
enum TGridOption : std::uint8_t {
    goFixedVertLine = 0,
    goFixedHorzLine = 1,
    goVertLine = 2,
    goHorzLine = 3,
    goRangeSelect = 4,
    goDrawFocusSelected = 5,
    goRowSizing = 6,
    goColSizing = 7,
    goRowMoving = 8,
    goColMoving = 9,
    goEditing = 10,
    goTabs = 11,
    goRowSelect = 12,
    goAlwaysShowEditor = 13,
    goThumbTracking = 14,
};

class TGridOptions
{
public:
    constexpr TGridOptions() = default;
    constexpr TGridOptions(std::initializer_list<TGridOption> options)
    {
        for (TGridOption option : options)
            bits_ |= Bit(option);
    }
    static constexpr TGridOptions FromBits(std::uint32_t bits)
    {
        TGridOptions result;
        result.bits_ = bits;
        return result;
    }

    constexpr bool Contains(TGridOption option) const { return (bits_ & Bit(option)) != 0; }
    // The set's bit image: goEditing alone gives 1024.
    constexpr std::uint32_t Bits() const { return bits_; }
    constexpr TGridOptions operator+(TGridOption option) const { return FromBits(bits_ | Bit(option)); }
    constexpr TGridOptions operator-(TGridOption option) const { return FromBits(bits_ & ~Bit(option)); }
    constexpr bool operator==(const TGridOptions&) const = default;

private:
    static constexpr std::uint32_t Bit(TGridOption option) { return std::uint32_t(1) << unsigned(option); }
    std::uint32_t bits_ = 0;
};

// In-place editor kinds, one byte, ordinals 0 to 43.
enum TEditorType : std::uint8_t {
    edNormal = 0, edSpinEdit = 1, edComboEdit = 2, edComboList = 3, edEditBtn = 4,
    edCheckBox = 5, edDateEdit = 6, edDateEditUpDown = 7, edTimeEdit = 8, edButton = 9,
    edDataCheckBox = 10, edNumeric = 11, edPositiveNumeric = 12, edFloat = 13, edCapital = 14,
    edMixedCase = 15, edPassword = 16, edUnitEditBtn = 17, edLowerCase = 18, edUpperCase = 19,
    edFloatSpinEdit = 20, edTimeSpinEdit = 21, edDateSpinEdit = 22, edNumericEditBtn = 23,
    edFloatEditBtn = 24, edCustom = 25, edRichEdit = 26, edNone = 27, edDateTimeEdit = 28,
    edValidChars = 29, edTrackbarDropDown = 30, edMemoDropDown = 31, edCalculatorDropDown = 32,
    edTimePickerDropDown = 33, edDetailDropDown = 34, edGridDropDown = 35,
    edColorPickerDropDown = 36, edImagePickerDropDown = 37, edDataGridDropDown = 38,
    edControlDropDown = 39, edPositiveFloat = 40, edNumericUnitEditBtn = 41,
    edFloatUnitEditBtn = 42, edMaskEditBtn = 43,
};

// Whether the grid relies on record numbers (it never does: see RowMap.h).
enum TDataSetType : std::uint8_t { dtSequenced = 0, dtNonSequenced = 1 };

// When an edited value is posted: on leaving the cell, or on leaving the row.
enum TEditPostMode : std::uint8_t { epCell = 0, epRow = 1 };

// Vertical place of text and of the record indicator in a cell.
enum TVAlignment : std::uint8_t { vtaTop = 0, vtaCenter = 1, vtaBottom = 2 };

enum TGridDrawingStyle : std::uint8_t { gdsClassic = 0, gdsThemed = 1, gdsGradient = 2 };

// How a column sorts; kept on column definitions (the grid does not sort).
enum TSortStyle : std::uint8_t { ssAutomatic = 0, ssAlphabetic = 1, ssNumeric = 2, ssFinancial = 3 };

// The record indicator's shape in column 0.
enum class TIndicatorShape : std::uint8_t { None, Triangle, IBeam, Asterisk };

// A cell by screen position: column 0 is the indicator column, rows 0 and 1
// the header rows (see RowMap.h).
struct TGridCoord {
    int col = 0;
    int row = 0;
    bool operator==(const TGridCoord&) const = default;
};

// Custom editor links are not supported: the link the grid hands to
// OnGetEditorProp is the column's, and no column has one (null).
class TEditLink;
