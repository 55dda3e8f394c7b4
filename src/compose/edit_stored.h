#pragma once

#include "compose/compose_fields.h"

#include <QByteArray>

namespace kiv {

// A message of Out or Draft opened for editing: the fields it was stored from.
struct EditedMessage {
    ComposeFields fields;
    bool wasQueued = false;  // status "Q": closing asks whether to queue it again
    bool wasDraft = false;   // status "P": closing stores it back as a draft
};

// Reads a queued or drafted message back, the reverse of storing it: To and Cc from its
// headers, Bcc from "X-Bcc:", the files from its attachment lines, the account from
// "X-Account:", and the signature's lines ("X-Sig-Local:") taken off the end of the text.
// The stored bytes may begin with the separator line.
EditedMessage LoadForEditing(const QByteArray& stored);

}  // namespace kiv
