#pragma once

#include "app/start_up_host.h"

#include <QString>
#include <optional>

class QWidget;

namespace kiv {

// The privacy password dialog; nothing when it is cancelled.
std::optional<QString> AskPrivacyPasswordDialog(QWidget* parent);

// "Default E-mail Program": whether to become the default mail program, and whether to stop
// asking.
MailerAnswer AskDefaultMailerDialog(QWidget* parent);

}  // namespace kiv
