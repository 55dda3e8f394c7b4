#pragma once

#include <QString>

namespace kiv {

class AssistantLists;

// What an address book entry dropped on a mailbox makes: nothing unless `autoScript`; an
// incoming assistant on "From" with `autoIn`, an outgoing one on "To" with `autoOut`; each
// copies (`autoCopy`) or moves the message into the mailbox.
struct DragAndDropRules {
    bool autoScript = true;
    bool autoCopy = false;
    bool autoIn = true;
    bool autoOut = false;
};

// Adds the assistants the rules ask for, for messages with `addresses`, filing them into
// `mailbox` (a name relative to the mail folder), saved once. Gives how many were added; when
// the file could not be written they stay in memory with the reason in lists.lastError().
int MakeFilter(AssistantLists& lists, const DragAndDropRules& rules, const QString& mailbox,
               const QString& addresses);

// What the user is told once assistants were made for `addresses`.
QString AssistantCreatedNotice(const QString& addresses);

}  // namespace kiv
