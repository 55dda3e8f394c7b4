#include "store/mailbox_counts.h"

#include "common/comma_text.h"
#include "common/text_file.h"
#include "store/mailbox_file.h"
#include "store/mailbox_state.h"

#include <QDir>
#include <QFileInfo>

namespace kiv {
namespace {

constexpr qsizetype kEntryFields = 3;

template <typename Entries>
auto FindEntry(Entries& entries, const QString& name)
{
    return std::find_if(entries.begin(), entries.end(), [&name](const QStringList& entry) {
        return entry.front().compare(name, Qt::CaseInsensitive) == 0;
    });
}

int Field(const QStringList& entry, qsizetype i)
{
    return entry.value(i).toInt();
}

}  // namespace

MailboxList MailboxList::Load(const QString& mailFolder)
{
    MailboxList list;
    list.path_ = QDir(mailFolder).filePath(kMailboxListName);
    for (const QString& line : SplitLines(ReadTextFile(list.path_).text)) {
        QStringList entry = FromCommaText(line);
        if (!entry.isEmpty() && !entry.front().isEmpty())
            list.entries_.push_back(entry);
    }
    return list;
}

bool MailboxList::Save() const
{
    QStringList lines;
    for (const QStringList& entry : entries_)
        lines.append(ToCommaText(entry));
    return WriteTextFile(path_, lines);
}

QStringList& MailboxList::Entry(const QString& name)
{
    auto found = FindEntry(entries_, name);
    if (found == entries_.end()) {
        entries_.push_back({name.toLower()});
        found = entries_.end() - 1;
    }
    while (found->size() < kEntryFields)
        found->append(QStringLiteral("0"));
    return *found;
}

const QStringList* MailboxList::Find(const QString& name) const
{
    const auto found = FindEntry(entries_, name);
    return found == entries_.end() ? nullptr : &*found;
}

void MailboxList::RemoveUnless(const std::function<bool(const QString& name)>& keep)
{
    std::erase_if(entries_, [&keep](const QStringList& entry) { return !keep(entry.front()); });
}

void MailboxList::Rename(const QString& from, const QString& to, bool folder)
{
    const QString prefix = from + u'\\';
    for (QStringList& entry : entries_) {
        QString& name = entry.front();
        if (!folder && name.compare(from, Qt::CaseInsensitive) == 0)
            name = to;
        else if (folder && name.startsWith(prefix, Qt::CaseInsensitive))
            name = to + name.mid(from.size());
    }
}

std::optional<MailboxCounts> CountAddedMessage(const MailboxLocation& box, const QString& mailFolder, bool unread,
                                               QString* error)
{
    MailboxState state;
    if (QFileInfo(box.folder()).isDir())
        state = ReadMailboxState(box.dat());
    if (state.global == -1)
        state.global = FindLastIndex(box.mbx());
    else
        state.global += 1;
    if (state.total != -1)
        state.total += 1;
    if (state.unread != -1 && unread)
        state.unread += 1;
    MailboxList list = MailboxList::Load(mailFolder);
    QStringList& entry = list.Entry(box.name());
    MailboxCounts counts;
    counts.total = state.total != -1 ? state.total : Field(entry, 1) + 1;
    counts.unread = state.unread != -1 ? state.unread : Field(entry, 2) + (unread ? 1 : 0);
    entry[1] = QString::number(counts.total);
    entry[2] = QString::number(counts.unread);
    if (!WriteMailboxState(box.dat(), counts.total, state.global, counts.unread, error))
        return std::nullopt;
    list.Save();
    return counts;
}

MailboxCounts SetMailboxCounts(const MailboxLocation& box, const QString& mailFolder, int total, int counter,
                               int unreadCount)
{
    MailboxList list = MailboxList::Load(mailFolder);
    QStringList& entry = list.Entry(box.name());
    const bool recount = unreadCount != -1;
    int unread = recount ? unreadCount : 0;
    if (recount)
        entry[2] = QString::number(unread);
    if (recount || Field(entry, 1) != total) {
        if (total < unread) {
            unread = total;
            entry[2] = QString::number(unread);
        }
        entry[1] = QString::number(total);
        WriteMailboxState(box.dat(), total, counter, unread);
        list.Save();
    }
    return MailboxCounts{total, recount ? unread : -1};
}

}  // namespace kiv
