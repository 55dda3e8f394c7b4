#pragma once

#include "store/message_cipher.h"

#include <QByteArray>
#include <QString>

namespace kiv {

struct StoredForm {
    bool ok = false;
    QByteArray bytes;     // the lines to append, each ended by CR LF
    bool unread = false;  // the status letters hold "U"
    QString error;
};

inline const QString kNoCipherError = QStringLiteral(
    "This message is to be stored encrypted, but no encryption is available. It was not stored.");

// The form in which a message text goes into a mailbox: escaped and with its separator
// line; a message whose status letters hold "X" becomes the encrypted wrapper. A message
// that asks for encryption is never stored in clear: without a cipher it fails.
StoredForm MakeStoredForm(const QByteArray& messageText, const QString& mailerName, MessageCipher* cipher,
                          bool useAccountPassword);

}  // namespace kiv
