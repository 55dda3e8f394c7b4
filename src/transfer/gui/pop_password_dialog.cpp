#include "transfer/gui/pop_password_dialog.h"

#include <QInputDialog>
#include <QLineEdit>

namespace kiv {

std::optional<QString> AskPopPasswordDialog(QWidget* parent, const QString& caption)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PopPasswordDialog"));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(QStringLiteral("Enter the password:"));
    dialog.setTextEchoMode(QLineEdit::Password);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

}  // namespace kiv
