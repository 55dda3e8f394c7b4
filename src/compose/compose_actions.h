#pragma once

#include "compose/prepare_message.h"
#include "transfer/prepare_queued.h"


namespace kiv {

class MailStore;

enum class StoreKind { Queue, Draft };

struct ComposeOutcome {
    bool ok = false;
    QString notice;      // ShowNotice (kind Error) text: empty To, no SMTP server, bad header
    QString messageBox;  // message box text: an attachment that could not be read
    QStringList leftOut;  // attachments outside the attachment folder, not attached
};

// What happens to the attachment paths of a queued or drafted message.
struct AttachmentRule {
    // Where the files of queued and drafted messages are recorded (QueuedAttachments), so
    // that the queued send attaches them; empty: not recorded.
    QString recordFile;
};

// Queue ("out.mbx" of "Out", status "Q") or Draft ("draft.mbx" of "Draft", status "P", the
// To field may be empty): prepares the message and stores it with its attachments as lines.
ComposeOutcome StoreComposed(const ComposeFields& fields, const PrepareContext& context, MailStore& store,
                             StoreKind kind, const AttachmentRule& rule = {});

// The status letters of a message about to be stored: "Q" for the queue, "P" for a draft,
// added unless the letters already hold it (case ignored); the line keeps its place.
void SetStoredStatus(TmsMessage& message, StoreKind kind);

// The message of "Send now", ready for TSendMail: blind copies moved from "X-Bcc:" lines to
// BCC, every attachment added (streamed from its file when encoded) as base64.
struct SendNow {
    ComposeOutcome outcome;
    TmsMessage message;  // hand to TSendMail
    TmsMessage copy;     // the message as prepared, before the files were attached
};
SendNow PrepareSendNow(const ComposeFields& fields, const PrepareContext& context);

}  // namespace kiv
