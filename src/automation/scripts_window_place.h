#pragma once

#include <QRect>
#include <QSize>

namespace kiv {

class IniFile;

// Where the script window stands: the keys Left, Top, Width and Height of the section
// "Scripts". Missing keys give 540 by 400, centred on the screen (each half rounded down).
QRect ReadScriptsWindowPlace(const IniFile& settings, QSize screen);
void WriteScriptsWindowPlace(IniFile& settings, const QRect& place);

}  // namespace kiv
