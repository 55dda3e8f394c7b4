#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kiv::test {

// One message of a sample mailbox, in the form the message library hands to the store.
struct SampleMessage {
    QByteArray text;
    bool hasAttachments = false;
};

// A mix of messages as a reader's In holds them: read and unread, plain and HTML, marked,
// urgent, with a saved attachment, a non-ASCII subject and a reply. Attachment lines name
// files in `attachFolder`.
QList<SampleMessage> MixedMessages(const QString& attachFolder);

// Makes a data root the main window starts on without questions: settings without the guide
// (`extraSettings` is added to them, ini lines with CR LF), an accounts file, and the In
// mailbox holding MixedMessages with their attachment files. False when something could not
// be written.
bool BuildMailDataRoot(const QString& root, const QString& extraSettings = {});

// Writes accounts of these names whose server refuses at once and whose password is stored,
// so that a check of them ends without a question. False when they could not be written.
bool WriteRefusingAccounts(const QString& root, const QStringList& names);

}  // namespace kiv::test
