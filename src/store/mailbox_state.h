#pragma once

#include <QString>

namespace kiv {

// The [State] counts of a mailbox's ".dat" file; -1 stands for a missing value.
struct MailboxState {
    bool updated = false;  // entries were appended to the ".idx" while the mailbox was closed
    int global = -1;       // message counter: the highest message number in the file
    int total = -1;        // listed messages
    int unread = -1;       // unread listed messages
    int dateOrder = -1;    // the date format the index dates were written in
};

MailboxState ReadMailboxState(const QString& datPath);

// Writes Total, and Global and Unread when they are not -1. On failure the file keeps what
// it held and the reason is given in *error.
bool WriteMailboxState(const QString& datPath, int total, int global, int unread, QString* error = nullptr);

// After a save of the index: Updated off, Global, Total and the date format as given.
bool WriteSavedIndexState(const QString& datPath, int global, int total, int dateOrder, QString* error = nullptr);

void WriteUpdatedFlag(const QString& datPath, bool updated);

// Writes Updated, Total, and Global and Unread when they are not -1; a Global of -1 is
// removed, so that it is counted again from the mailbox file.
bool WriteCountState(const QString& datPath, const MailboxState& state, QString* error = nullptr);

// After an interrupted append: the appended index lines and the counter can no longer be
// trusted, so Updated goes off and Global is dropped (it is counted again from the file).
void ForgetCounter(const QString& datPath);

}  // namespace kiv
