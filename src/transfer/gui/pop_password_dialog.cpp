/*
 * Wraps the common password dialog for POP3 passwords, passing it the caption and a fixed name of
 * its own.
 */
#include "transfer/gui/pop_password_dialog.h"

#include "common/gui/password_dialog.h"

namespace kiv {

std::optional<QString> AskPopPasswordDialog(QWidget* parent, const QString& caption)
{
    return AskPasswordDialog(parent, caption, QStringLiteral("PopPasswordDialog"));
}

}  // namespace kiv
