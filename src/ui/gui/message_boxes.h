#pragma once

#include <QString>

class QWidget;

namespace kiv {

// The error box. Its text is shown as it stands: names and server replies in it are never
// read as markup.
void ShowErrorBox(QWidget* parent, const QString& text);

}  // namespace kiv
