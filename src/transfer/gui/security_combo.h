#pragma once

#include "transfer/account_keys.h"

class QComboBox;
class QWidget;

namespace kiv {

// A drop-down of the security settings of one server: "By port" (the port decides),
// "None", STARTTLS ("STLS" for POP3) and "TLS".
QComboBox* MakeSecurityCombo(ServerRole role, QWidget* parent);
void ShowSecurity(QComboBox* combo, Security security);
Security ChosenSecurity(const QComboBox* combo);

}  // namespace kiv
