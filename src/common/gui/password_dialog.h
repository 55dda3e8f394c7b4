#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace kiv {

// The program's password box: "Enter the password:" with a masked field under `title`.
// Nothing when cancelled. `objectName` lets tests find the box that is open.
std::optional<QString> AskPasswordDialog(QWidget* parent, const QString& title, const QString& objectName = {});

}  // namespace kiv
