#pragma once
// Colour values are stored and passed around as Windows colour references,
// 0x00BBGGRR (so 0xFF0000 is blue). This is the one place that converts.

#include <QColor>
#include <cstdint>

using COLORREF = std::uint32_t;

constexpr COLORREF RGBRef(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}

inline QColor ColorFromRef(COLORREF ref)
{
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

inline COLORREF RefFromColor(const QColor& c) { return RGBRef(c.red(), c.green(), c.blue()); }
