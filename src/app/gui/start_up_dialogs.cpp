#include "app/gui/start_up_dialogs.h"

#include <QCheckBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace kiv {

std::optional<QString> AskPrivacyPasswordDialog(QWidget* parent)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PrivacyPasswordDialog"));
    dialog.setWindowTitle(QStringLiteral("KivMail"));
    dialog.setLabelText(QStringLiteral("Enter the password:"));
    dialog.setTextEchoMode(QLineEdit::Password);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

MailerAnswer AskDefaultMailerDialog(QWidget* parent)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Default E-mail Program"),
                    QStringLiteral("KivMail is not currently your default mail program.\r\n"
                                   "Would you like to make it the default?"),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("DefaultMailerQuestion"));
    auto* doNotAsk = new QCheckBox(QStringLiteral("Do not ask again"), &box);
    box.setCheckBox(doNotAsk);
    const bool yes = box.exec() == QMessageBox::Yes;
    return {yes, doNotAsk->isChecked()};
}

}  // namespace kiv
