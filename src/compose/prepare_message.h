#pragma once

#include "compose/address_parsing.h"
#include "compose/compose_fields.h"
#include "mime/message.h"
#include "transfer/send_settings.h"

#include <QDateTime>
#include <functional>

namespace kiv {

// What the preparation needs of the program besides the window's fields.
struct PrepareContext {
    QString programSmtp;  // [Mail] SMTP
    AccountLookup accounts;
    QString mailer;    // "X-Mailer:": the program's name and version
    QString homePage;  // "X-URL:"
    std::function<QDateTime()> now;  // the clock; empty: the system's
    NicknameSeam nicknames;
    const MimeContext* mime = &SystemMimeContext();
};

struct PreparedCompose {
    bool ok = false;
    QString notice;  // shown with ShowNotice (kind Error) when not ok
    TmsMessage message;
    int signatureLines = 0;  // lines the signature added to the plain version
    bool signatureAdded = false;
    QString server;  // the SMTP server the message will go through
};

// Turns the composer's fields into the message, with the program's own header lines.
// `draft`: an empty To field is allowed.
PreparedCompose PrepareMessage(const ComposeFields& fields, const PrepareContext& context, bool draft);

}  // namespace kiv
