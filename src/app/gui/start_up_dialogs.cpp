/*
 * Two modal start-up questions: the privacy password, handed to the shared password dialog under
 * its own title and object name, and a Yes/No box asking whether to become the default mail
 * program, with a "Do not ask again" check box.
 */
#include "app/gui/start_up_dialogs.h"

#include "common/gui/password_dialog.h"

#include <QCheckBox>
#include <QMessageBox>

namespace kiv {

std::optional<QString> AskPrivacyPasswordDialog(QWidget* parent)
{
    return AskPasswordDialog(parent, QStringLiteral("KivMail"), QStringLiteral("PrivacyPasswordDialog"));
}

MailerAnswer AskDefaultMailerDialog(QWidget* parent)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Default E-mail Program"),
                    QStringLiteral("KivMail is not currently your default mail program.\r\n"
                                   "Would you like to make it the default?"),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("DefaultMailerQuestion"));
    // The box owns the check box, so it is still alive when it is read after exec; any result
    // other than Yes counts as no.
    auto* doNotAsk = new QCheckBox(QStringLiteral("Do not ask again"), &box);
    box.setCheckBox(doNotAsk);
    const bool yes = box.exec() == QMessageBox::Yes;
    return {yes, doNotAsk->isChecked()};
}

}  // namespace kiv
