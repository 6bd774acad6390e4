#pragma once

#include <QColor>
#include <cstdint>

// A colour as the drawing code stores it: 0x00BBGGRR. A value with the high
// byte 0x80 names a system colour by its index instead (clBtnFace).
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clRed = 0x000000FF;
inline constexpr TColor clSilver = 0x00C0C0C0;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clBtnFace = 0x8000000F;

// System colours resolve against the application's palette.
QColor toQColor(TColor color);
TColor fromQColor(const QColor& color);
