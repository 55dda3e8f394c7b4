/*
 * Loads and saves window places and column widths in ini sections, and works out default and
 * cascaded window rectangles. Loaded rectangles are kept inside the work area by KeepInside;
 * saving writes the values as they are.
 */
#include "app/window_layout.h"

#include "common/ini_file.h"

#include <algorithm>
#include <numeric>

namespace kiv {
namespace {

constexpr int kCascadeStep = 24;

QRect KeepInside(QRect r, const QRect& area)
{
    // Shrinking first means the moves below can always fit the rectangle. Example: a work area
    // from 0 to 999 and a window at left 900, width 300 is moved to left 700.
    r.setWidth(std::min(r.width(), area.width()));
    r.setHeight(std::min(r.height(), area.height()));
    if (r.right() > area.right())
        r.moveLeft(area.right() - r.width() + 1);
    if (r.bottom() > area.bottom())
        r.moveTop(area.bottom() - r.height() + 1);
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

}  // namespace

QRect LoadWindowPosition(const IniFile& ini, const QString& section, const QSize& ownSize, const QRect& workArea)
{
    QRect centred(QPoint(0, 0), ownSize);
    centred.moveCenter(workArea.center());
    // A width or height of at least 1 keeps a saved zero or negative size from giving an empty
    // rectangle.
    const QRect saved(ini.ReadInteger(section, QStringLiteral("Left"), centred.left()),
                      ini.ReadInteger(section, QStringLiteral("Top"), centred.top()),
                      std::max(1, ini.ReadInteger(section, QStringLiteral("Width"), centred.width())),
                      std::max(1, ini.ReadInteger(section, QStringLiteral("Height"), centred.height())));
    return KeepInside(saved, workArea);
}

void SaveWindowPosition(IniFile& ini, const QString& section, const QRect& geometry)
{
    ini.WriteInteger(section, QStringLiteral("Left"), geometry.left());
    ini.WriteInteger(section, QStringLiteral("Width"), geometry.width());
    ini.WriteInteger(section, QStringLiteral("Top"), geometry.top());
    ini.WriteInteger(section, QStringLiteral("Height"), geometry.height());
}

QRect CascadedPosition(const QRect& opened, const QRect& workArea)
{
    const QRect next = opened.translated(kCascadeStep, kCascadeStep);
    // The whole shifted rectangle must lie inside the work area, else the same place is used
    // again.
    return workArea.contains(next) ? next : opened;
}

QRect DefaultMainWindowGeometry(const QSize& screen)
{
    QRect r;
    if (screen.width() > 800) {
        // For 1920 x 1080: width (1920-640)/4+640 = 960, height (1080-480)/3+480 = 680, then
        // centred.
        r.setSize(QSize((screen.width() - 640) / 4 + 640, (screen.height() - 480) / 3 + 480));
        r.moveCenter(QRect(QPoint(0, 0), screen).center());
    } else {
        r = QRect(5, 5, screen.width() - 10, screen.height() - 40);
    }
    // Cuts the result to the screen, which matters only for the small-screen case on a tiny
    // screen.
    return r.intersected(QRect(QPoint(0, 0), screen));
}

std::vector<int> LoadColumnWidths(const IniFile& ini, const QString& section, std::vector<int> current,
                                  int clientWidth)
{
    if (current.empty())
        return current;
    for (size_t i = 0; i < current.size(); ++i)
        current[i] = std::max(0, ini.ReadInteger(section, QStringLiteral("Col%1").arg(i), current[i]));
    const int visible = std::accumulate(current.begin(), current.end(), 0);
    // Example: widths 100, 50, 0 with client width 200 give a visible sum of 150, so the first
    // column becomes 150.
    current[0] = std::max(0, current[0] + clientWidth - visible);
    return current;
}

void SaveColumnWidths(IniFile& ini, const QString& section, const std::vector<int>& widths)
{
    for (size_t i = 0; i < widths.size(); ++i)
        ini.WriteInteger(section, QStringLiteral("Col%1").arg(i), widths[i]);
}

}  // namespace kiv
