#pragma once

#include "store/mailbox_location.h"
#include "store/mailbox_state.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kiv {

// "mail.ini" in the mail folder: one comma-text line per mailbox with its name, total and
// unread counts. Entries are matched on the name without regard to case. Read and write
// errors are ignored; counts then come from the ".dat" and ".idx" files.
inline const QString kMailboxListName = QStringLiteral("mail.ini");

class MailboxList {
public:
    static MailboxList Load(const QString& mailFolder);
    bool Save() const;

    // The entry of a mailbox, added (name alone) when missing, padded to three fields.
    QStringList& Entry(const QString& name);
    // The entry of a mailbox as read, or nothing.
    const QStringList* Find(const QString& name) const;
    // Drops the entries whose name `keep` refuses.
    void RemoveUnless(const std::function<bool(const QString& name)>& keep);
    // The entry of mailbox `from` (with `folder`: the entries of every mailbox inside folder
    // `from`) takes the name `to`.
    void Rename(const QString& from, const QString& to, bool folder);
    const std::vector<QStringList>& entries() const { return entries_; }

private:
    void Reindex();

    QString path_;
    std::vector<QStringList> entries_;
    QHash<QString, size_t> index_;  // folded name -> the first entry of that name
};

struct MailboxCounts {
    int total = 0;
    int unread = -1;  // -1: not recounted
};

// The ".dat" state and the counts of a mailbox with one more stored message (appended
// already), as read from its ".dat" and from `list`. A missing Global is taken from the
// mailbox file.
struct AddedCounts {
    MailboxState state;
    MailboxCounts counts;
};
AddedCounts CountOneMore(const MailboxLocation& box, MailboxList& list, bool unread);

// Raises a mailbox's counts by one stored message in its ".dat" and in "mail.ini". A
// missing Global is taken from the mailbox file, so the next number is never a duplicate.
// Nothing when the ".dat" could not be written (it then keeps what it held, and *error
// says why): the caller undoes the append, as the counter would otherwise repeat a
// number. A failure to write "mail.ini" is ignored.
std::optional<MailboxCounts> CountAddedMessage(const MailboxLocation& box, const QString& mailFolder, bool unread,
                                               QString* error = nullptr);

// Sets the total (and, when `unreadCount` is not -1, the recounted unread count) of a
// mailbox in "mail.ini" and its ".dat"; `counter` is written as Global unless it is -1.
MailboxCounts SetMailboxCounts(const MailboxLocation& box, const QString& mailFolder, int total, int counter,
                               int unreadCount);

}  // namespace kiv
