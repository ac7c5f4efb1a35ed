#pragma once
// Colour values as the stored designs write them. A TColor is either an RGB
// value (0x00BBGGRR, blue in the high byte) or a system colour: the high bit
// set and the low byte naming the system colour, resolved to the classic
// desktop values by ColorToQColor.

#include <QColor>

#include <cstdint>

using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clWhite = 0xFFFFFF;
// "No colour": transparent.
inline constexpr TColor clNone = 0x1FFFFFFF;

// System colours.
inline constexpr TColor clWindow = TColor(0x80000005);
inline constexpr TColor clWindowText = TColor(0x80000008);
inline constexpr TColor clHighlight = TColor(0x8000000D);
inline constexpr TColor clHighlightText = TColor(0x8000000E);
inline constexpr TColor clBtnFace = TColor(0x8000000F);
inline constexpr TColor clBtnShadow = TColor(0x80000010);
inline constexpr TColor clGrayText = TColor(0x80000011);
inline constexpr TColor clBtnText = TColor(0x80000012);
inline constexpr TColor clBtnHighlight = TColor(0x80000014);
inline constexpr TColor cl3DDkShadow = TColor(0x80000015);
inline constexpr TColor cl3DLight = TColor(0x80000016);

// The colour to paint with: clNone gives a transparent colour, an unknown
// system colour gives black.
QColor ColorToQColor(TColor color);
