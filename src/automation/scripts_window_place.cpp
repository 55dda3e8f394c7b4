/*
 * Reads and writes the script window's rectangle in the "Scripts" section of a settings file.
 */
#include "automation/scripts_window_place.h"

#include "common/ini_file.h"

namespace kiv {
namespace {

const QString kSection = QStringLiteral("Scripts");

}  // namespace

QRect ReadScriptsWindowPlace(const IniFile& settings, QSize screen)
{
    const int width = settings.ReadInteger(kSection, QStringLiteral("Width"), 540);
    const int height = settings.ReadInteger(kSection, QStringLiteral("Height"), 400);
    // The centring defaults use the width and height just read, so a saved size with no saved
    // position is centred at that size. For example, a 1920 by 1080 screen with no keys gives left
    // 960 − 270 = 690 and top 540 − 200 = 340.
    const int left = settings.ReadInteger(kSection, QStringLiteral("Left"), screen.width() / 2 - width / 2);
    const int top = settings.ReadInteger(kSection, QStringLiteral("Top"), screen.height() / 2 - height / 2);
    return QRect(left, top, width, height);
}

void WriteScriptsWindowPlace(IniFile& settings, const QRect& place)
{
    settings.WriteInteger(kSection, QStringLiteral("Left"), place.left());
    settings.WriteInteger(kSection, QStringLiteral("Top"), place.top());
    settings.WriteInteger(kSection, QStringLiteral("Width"), place.width());
    settings.WriteInteger(kSection, QStringLiteral("Height"), place.height());
}

}  // namespace kiv
