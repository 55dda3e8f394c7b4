#pragma once

#include "mime/message.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace kiv {

// What the program runs on every outgoing message. Either may be left empty.
struct OutgoingHooks {
    // The outgoing assistants; false stops the processing (the scripts do not run).
    std::function<bool(TmsMessage& message, const QString& account)> filterMessage;
    // The scripts of the outgoing script list, in order.
    std::function<void(TmsMessage& message)> runOnMessage;
    // True while a script runs: the next message waits until it has ended.
    std::function<bool()> scriptRunning;

    bool ScriptRunning() const { return scriptRunning && scriptRunning(); }
};

// Which files named by a queued message's attachment lines may go out with it: those the
// composer recorded when it queued the message, and those inside the attachment folder
// (the real path, links resolved, lies inside the folder's real path). Any other file could
// be one a forged line names, such as a key file, and is left out.
struct AttachmentPolicy {
    QString folder;
    std::function<bool(const QString& path)> recordedByComposer;

    bool Allows(const QString& path) const;
};

struct PreparedMessage {
    TmsMessage send;          // as it goes on the wire: no private header, files attached
    TmsMessage copy;          // as it is filed in Sent: attachment lines and private headers kept
    QStringList attachments;  // every path the attachment lines named
    QString account;          // "X-Account:", empty when the message names none
    QString smtpServer;       // "X-SMTP:"
    bool deleted = false;     // marked deleted by the assistants or scripts: sent, but not filed
    QStringList notes;        // log lines (HTML) for attachment files left out
    QString statusText;       // recipient and subject, for the status bar
};

// Turns a message of the Out mailbox, as stored (separator line first), into the message to
// send and the copy to file. The assistants and then the scripts run on it; the message
// gets a Date and a Message-ID when it has none, and the copy shares them.
PreparedMessage PrepareQueued(const QByteArray& stored, const OutgoingHooks& hooks, const AttachmentPolicy& policy);

// Runs the outgoing assistants, then (unless they stopped it or deleted the message) the
// scripts; an assistant's failure counts as going on, a script's is ignored. Returns
// whether the message is marked deleted ("d" in its status letters) afterwards.
// The failures' texts go to `errors` when it is given, each after its step's name.
bool RunOutgoingHooks(TmsMessage& message, const QString& account, const OutgoingHooks& hooks,
                      QStringList* errors = nullptr);

// Removes every occurrence of the private headers the store keeps in messages.
void RemovePrivateHeaders(TmsMessage& message);

// Sets a header of a message object: every line of that name goes, one line takes their place.
void ReplaceHeader(TmsMessage& message, const QString& name, const QString& value);

// "Status:" value of a message object.
QString StatusLetters(const TmsMessage& message);

}  // namespace kiv
