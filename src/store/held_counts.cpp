#include "store/held_counts.h"

#include "store/recovery.h"

#include <QFileInfo>

namespace kiv {

std::optional<MailboxCounts> HeldCounts::Add(const MailboxLocation& box, const QString& mailFolder, bool unread,
                                             QString* error)
{
    if (MailboxState* state = Find(box)) {
        state->global += 1;
        state->total += 1;
        state->unread += unread ? 1 : 0;
        return MailboxCounts{state->total, state->unread};
    }
    MailboxList list = MailboxList::Load(mailFolder);
    const AddedCounts added = CountOneMore(box, list, unread);
    MailboxState untrusted = added.state;
    untrusted.updated = false;
    untrusted.global = -1;
    if (!WriteCountState(box.dat(), untrusted, error))
        return std::nullopt;
    held_.push_back({box, untrusted, added.state});
    return added.counts;
}

MailboxState* HeldCounts::Find(const MailboxLocation& box)
{
    for (Held& held : held_) {
        if (held.box.Is(box.name()))
            return &held.state;
    }
    return nullptr;
}

void HeldCounts::Release(const QString& mailFolder)
{
    if (held_.empty())
        return;
    MailboxList list = MailboxList::Load(mailFolder);
    for (const Held& held : held_)
        WriteBack(held, list);
    held_.clear();
    list.Save();
}

// A mailbox that is gone, or locked by another program, keeps what its ".dat" holds. When
// a store that did not hold counts wrote the ".dat" meanwhile, it is not known which of
// the messages counted here it saw: the counter stays untrusted, to be counted again from
// the mailbox file, and the totals are recounted when the mailbox is opened.
void HeldCounts::WriteBack(const Held& held, MailboxList& list)
{
    const std::unique_ptr<MailboxLock> lock = LockMailbox(held.box);
    if (!lock->held() || !QFileInfo::exists(held.box.mbx()))
        return;
    const MailboxState now = ReadMailboxState(held.box.dat());
    if (now.global != -1 || now.updated || now.total != held.written.total || now.unread != held.written.unread) {
        ForgetCounter(held.box.dat());
        return;
    }
    if (!WriteCountState(held.box.dat(), held.state))
        return;
    QStringList& entry = list.Entry(held.box.name());
    entry[1] = QString::number(held.state.total);
    entry[2] = QString::number(held.state.unread);
}

}  // namespace kiv
