/*
 * Builds and reads the security drop-down. Each item carries its Security value as int data, so
 * showing and reading a setting go by that data rather than by the item's position.
 */
#include "transfer/gui/security_combo.h"

#include <QComboBox>

namespace kiv {

QComboBox* MakeSecurityCombo(ServerRole role, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->addItem(QStringLiteral("By port"), static_cast<int>(Security::Default));
    for (const Security security : {Security::None, Security::StartTls, Security::Tls}) {
        const QString word = SecurityWord(security, role);
        // Every entry but None shows the role's SecurityWord in capitals.
        combo->addItem(security == Security::None ? QStringLiteral("None") : word.toUpper(), static_cast<int>(security));
    }
    return combo;
}

void ShowSecurity(QComboBox* combo, Security security)
{
    // A value with no item makes findData return -1, which falls back to index 0, "By port".
    combo->setCurrentIndex(std::max(0, combo->findData(static_cast<int>(security))));
}

Security ChosenSecurity(const QComboBox* combo)
{
    return static_cast<Security>(combo->currentData().toInt());
}

}  // namespace kiv
