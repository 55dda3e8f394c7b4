#pragma once

#include "compose/prepare_message.h"
#include "transfer/prepare_queued.h"

#include <QByteArray>
#include <optional>

namespace kiv {

class MailStore;

enum class StoreKind { Queue, Draft };

struct ComposeOutcome {
    bool ok = false;
    QString notice;      // ShowNotice (kind Error) text: empty To, no SMTP server, bad header
    QString messageBox;  // message box text: an attachment that could not be read
};

// Which attachment paths may go out. When the composer forwards or bounces received mail,
// only files inside the attachment folder do.
struct AttachmentRule {
    bool receivedMailOnly = false;
    QString attachmentFolder;
};

// Queue ("out.mbx" of "Out", status "Q") or Draft ("draft.mbx" of "Draft", status "P", the
// To field may be empty): prepares the message and stores it with its attachments as lines.
ComposeOutcome StoreComposed(const ComposeFields& fields, const PrepareContext& context, MailStore& store,
                             StoreKind kind, const AttachmentRule& rule = {});

// The message of "Send now", ready for TSendMail: blind copies moved from "X-Bcc:" lines to
// BCC, every attachment added (streamed from its file when encoded) as base64.
struct SendNow {
    ComposeOutcome outcome;
    TmsMessage message;  // hand to TSendMail
    TmsMessage copy;     // the message as prepared, before the files were attached
};
SendNow PrepareSendNow(const ComposeFields& fields, const PrepareContext& context, const AttachmentRule& rule = {});

// A message of Out or Draft opened for editing: the fields it was stored from. The stored
// bytes may begin with the separator line.
struct EditedMessage {
    ComposeFields fields;
    bool wasQueued = false;  // status "Q": closing asks whether to queue it again
    bool wasDraft = false;   // status "P": closing stores it back as a draft
};
EditedMessage LoadForEditing(const QByteArray& stored);

}  // namespace kiv
