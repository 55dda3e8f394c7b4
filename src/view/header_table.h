#pragma once

#include "mime/message.h"

#include <QString>
#include <QStringList>

namespace kiv {

// One address for the header table: the name, the address as a "mailto:" link and a link
// that offers it for the address book. Every text from the message is escaped.
QString AddressToHTML(const TmsMailAddress& address, const QString& token);

struct AttachmentCaption {
    QString name;  // the file name
    bool missing = false;
};

struct HeaderTableInput {
    const TmsMessage* message = nullptr;
    QString token;
    QString headerDivider;
    QList<AttachmentCaption> attachments;  // shown as links, numbered in order
};

// The table of From, Subject, Date, To, CC, BCC (with the addresses of "X-Bcc:"), URL and
// the attachments, put on top of a message.
QString HeaderTable(const HeaderTableInput& input);

// Every header line escaped, on top of a message ("View Full Headers").
QString FullHeaderTable(const QStringList& headerLines);

}  // namespace kiv
