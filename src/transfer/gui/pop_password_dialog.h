#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace kiv {

// Asks for the POP3 password of an account that has none stored. The caption names the
// account ("Work, ann@pop.example.org"). Nothing when the box is cancelled.
std::optional<QString> AskPopPasswordDialog(QWidget* parent, const QString& caption);

}  // namespace kiv
