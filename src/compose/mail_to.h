#pragma once

#include <QString>
#include <QStringList>

namespace kiv {

enum class MailToFocus { To, Subject, Editor };

// What a "mailto:" text fills in a new composer.
struct MailToFields {
    QStringList to;  // one address per line of the field
    QStringList cc;
    QStringList bcc;
    QString subject;  // a single line: line breaks became blanks
    QString body;     // added to the editor
    MailToFocus focus = MailToFocus::To;
};

// Reads a "mailto:" text of the command line or of a clicked link. Its items are
// percent-decoded as UTF-8; no item can put a line break into a header field.
MailToFields InitMailTo(const QString& text);

}  // namespace kiv
