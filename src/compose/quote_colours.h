#pragma once

#include <QHash>
#include <QString>

namespace kiv {

// Colours as the settings hold them, 32-bit: 0x00BBGGRR, or a system colour, whose value has
// the high bit set (so it is negative) and the system colour's index in its low byte.
bool IsSystemColour(int settingColour);
int SystemColourIndex(int settingColour);

// Indexes of the system colours a setting may name.
namespace SystemColour {
constexpr int Background = 1;
constexpr int Window = 5;
constexpr int WindowText = 8;
constexpr int Highlight = 13;
constexpr int HighlightText = 14;
constexpr int ButtonFace = 15;
constexpr int GrayText = 17;
constexpr int ButtonText = 18;
constexpr int InfoText = 23;
constexpr int InfoBackground = 24;
}  // namespace SystemColour

// The system colours in force, by index, as 0xRRGGBB (the window fills it from its palette).
using SystemPalette = QHash<int, quint32>;

// Six hexadecimal digits (red, green, blue) for a setting's colour; a system colour is
// looked up in the palette, and one the palette lacks gives `fallbackRgb` (0xRRGGBB).
QString HtmlColour(int settingColour, const SystemPalette& palette, quint32 fallbackRgb);

// Six hexadecimal digits for a 0xRRGGBB colour.
QString HtmlColourFromRgb(quint32 rgb);

}  // namespace kiv
