/*
 * Implements MailboxTreeUi with Qt's modal standard dialogs and a tooltip, all parented to the
 * given window. The texts of confirmations, hints and errors have carriage returns turned into
 * line breaks before they are shown.
 */
#include "store/gui/mailbox_tree_ui.h"

#include <QCursor>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolTip>

namespace kiv {
namespace {

// The program's texts break lines with a carriage return.
QString Shown(QString text)
{
    return text.replace(u'\r', u'\n');
}

std::optional<QString> AskText(QWidget* parent, const QString& title, const QString& prompt, const QString& value,
                               QLineEdit::EchoMode echo)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, prompt, echo, value, &ok);
    // Only Cancel gives nothing; OK with an empty field gives an empty string.
    return ok ? std::optional<QString>(text) : std::nullopt;
}

}  // namespace

std::optional<QString> DialogTreeUi::AskName(const QString& title, const QString& prompt, const QString& value)
{
    return AskText(parent_, title, prompt, value, QLineEdit::Normal);
}

bool DialogTreeUi::Confirm(const QString& question)
{
    // Cancel is the default button, so only an explicit click on OK returns true.
    return QMessageBox::question(parent_, QStringLiteral("Confirm"), Shown(question),
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok;
}

void DialogTreeUi::Hint(const QString& text)
{
    // The hint appears at the current mouse position and goes away on its own.
    QToolTip::showText(QCursor::pos(), Shown(text), parent_);
}

void DialogTreeUi::ShowError(const QString& text)
{
    QMessageBox::critical(parent_, QStringLiteral("Error"), Shown(text));
}

std::optional<QString> DialogTreeUi::AskPassword(const QString& caption)
{
    // The field starts empty and hides what is typed.
    return AskText(parent_, caption, QStringLiteral("Enter the password:"), QString(), QLineEdit::Password);
}

}  // namespace kiv
