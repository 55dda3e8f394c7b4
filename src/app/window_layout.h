#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

namespace kiv {

class IniFile;

// Window sections of kivmail.ini ("ApplicationWindow", "EditWindow", ...) hold `Left`,
// `Width`, `Top` and `Height`. A window without a saved place keeps its own size, centred in
// the work area; either way it is then kept inside the work area: cut to its size, then
// moved left and up until it fits, but never past the work area's origin.
QRect LoadWindowPosition(const IniFile& ini, const QString& section, const QSize& ownSize, const QRect& workArea);
void SaveWindowPosition(IniFile& ini, const QString& section, const QRect& geometry);

// Where the next message window or composer opens: 24 pixels right of and below `opened`,
// unless that would leave the work area, in which case it stays where it was.
QRect CascadedPosition(const QRect& opened, const QRect& workArea);

// The main window before its saved place is applied: on screens wider than 800 pixels a
// centred window somewhat larger than 640 x 480, else nearly the whole screen.
QRect DefaultMainWindowGeometry(const QSize& screen);

// Column sections ("Mailboxes", "MiniAddressList", "RemoteWindow") hold `Col0`, `Col1`, ...
// Each column keeps its current width when no width is saved; a width of 0 means hidden.
// The first column then takes up the difference between the visible widths and the view's
// client width (it never gets narrower than 0).
std::vector<int> LoadColumnWidths(const IniFile& ini, const QString& section, std::vector<int> current,
                                  int clientWidth);
void SaveColumnWidths(IniFile& ini, const QString& section, const std::vector<int>& widths);

}  // namespace kiv
