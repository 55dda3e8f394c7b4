#include "compose/quote_colours.h"

namespace kiv {

// Turns colour settings into six HTML hex digits. A system colour is resolved through the palette
// by its low byte. A plain setting holds blue in its low byte, so HtmlColour swaps red and blue.
bool IsSystemColour(int settingColour)
{
    return settingColour < 0;  // the high bit of a 32-bit colour
}

int SystemColourIndex(int settingColour)
{
    return settingColour & 0xff;
}

QString HtmlColourFromRgb(quint32 rgb)
{
    // The value is padded to six lower-case hex digits; for example, 0xff gives "0000ff".
    return QStringLiteral("%1").arg(rgb & 0xffffff, 6, 16, QLatin1Char('0'));
}

QString HtmlColour(int settingColour, const SystemPalette& palette, quint32 fallbackRgb)
{
    if (IsSystemColour(settingColour))
        return HtmlColourFromRgb(palette.value(SystemColourIndex(settingColour), fallbackRgb));
    const quint32 bgr = static_cast<quint32>(settingColour) & 0xffffff;
    // Example: 0x00FF8000 (blue FF, green 80, red 00) becomes rgb 0x0080FF, which prints as
    // "0080ff".
    const quint32 rgb = ((bgr & 0xff) << 16) | (bgr & 0xff00) | (bgr >> 16);
    return HtmlColourFromRgb(rgb);
}

}  // namespace kiv
