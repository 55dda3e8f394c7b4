/*
 * Shows a modal input box with a masked field and returns its text, empty if nothing was typed, or
 * nothing when the box is not accepted.
 */
#include "common/gui/password_dialog.h"

#include <QInputDialog>
#include <QLineEdit>

namespace kiv {

std::optional<QString> AskPasswordDialog(QWidget* parent, const QString& title, const QString& objectName)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(title);
    dialog.setLabelText(QStringLiteral("Enter the password:"));
    dialog.setTextEchoMode(QLineEdit::Password);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

}  // namespace kiv
