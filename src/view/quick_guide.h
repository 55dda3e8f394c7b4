#pragma once

#include <QString>
#include <QStringList>

namespace kiv {

// The quick guide: the program's page of command links. A "KivGuide.html" in the program
// folder takes the place of the built-in page. Its pictures are named "file:///icons/" +
// file name and come from the icon folder.

// The built-in page.
QString BuiltInQuickGuide();

// The page to show: the program folder's "KivGuide.html" when it exists, else the built-in one.
QString QuickGuideHtml(const QString& programFolder);

// The pictures the built-in page shows.
QStringList GuideIconNames();

// Puts the pictures of the built-in page that are missing into the icon folder; false when
// one could not be written. Pictures already there, the user's own, are left alone.
bool InstallGuideIcons(const QString& iconFolder);

}  // namespace kiv
