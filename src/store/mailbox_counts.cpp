/*
 * Keeps "mail.ini" in memory as a vector of comma-text entries (name, total, unread) with a
 * case-folded name index, and combines it with each mailbox's ".dat" state when counts change.
 * CountOneMore works out the counts for one more message, preferring the ".dat" values and falling
 * back to "mail.ini". CountAddedMessage writes those counts to the ".dat" and then to "mail.ini".
 * SetMailboxCounts overwrites them with known values. Every change to entries_ is followed by
 * Reindex, because the index holds positions.
 */
#include "store/mailbox_counts.h"

#include "common/comma_text.h"
#include "common/text_file.h"
#include "store/mailbox_file.h"

#include <QDir>
#include <QFileInfo>

namespace kiv {
namespace {

// Name, total and unread.
constexpr qsizetype kEntryFields = 3;

int Field(const QStringList& entry, qsizetype i)
{
    // A missing or non-numeric field reads as 0.
    return entry.value(i).toInt();
}

}  // namespace

MailboxList MailboxList::Load(const QString& mailFolder)
{
    MailboxList list;
    list.path_ = QDir(mailFolder).filePath(kMailboxListName);
    for (const QString& line : SplitLines(ReadTextFile(list.path_).text)) {
        QStringList entry = FromCommaText(line);
        // Lines with an empty name are dropped, so every kept entry has a non-empty first field
        // for Reindex and Rename to use.
        if (!entry.isEmpty() && !entry.front().isEmpty())
            list.entries_.push_back(entry);
    }
    list.Reindex();
    return list;
}

bool MailboxList::Save() const
{
    QStringList lines;
    for (const QStringList& entry : entries_)
        lines.append(ToCommaText(entry));
    return WriteTextFile(path_, lines);
}

void MailboxList::Reindex()
{
    index_.clear();
    // Walking from last to first, each insert overwrites the previous value, so the lowest
    // position is the one left.
    for (size_t i = entries_.size(); i-- > 0;)
        index_.insert(entries_[i].front().toCaseFolded(), i);  // the first of equal names stays
}

QStringList& MailboxList::Entry(const QString& name)
{
    const QString key = name.toCaseFolded();
    auto found = index_.constFind(key);
    if (found == index_.constEnd()) {
        // The new entry's position is the vector size before the push; it stores the name
        // lowercased, while the key is case-folded.
        found = index_.insert(key, entries_.size());
        entries_.push_back({name.toLower()});
    }
    QStringList& entry = entries_[*found];
    // For example ["inbox"] becomes ["inbox","0","0"], so callers can index 1 and 2. The reference
    // stays valid only until a later call adds an entry and the vector grows.
    while (entry.size() < kEntryFields)
        entry.append(QStringLiteral("0"));
    return entry;
}

const QStringList* MailboxList::Find(const QString& name) const
{
    const auto found = index_.constFind(name.toCaseFolded());
    return found == index_.constEnd() ? nullptr : &entries_[*found];
}

void MailboxList::RemoveUnless(const std::function<bool(const QString& name)>& keep)
{
    std::erase_if(entries_, [&keep](const QStringList& entry) { return !keep(entry.front()); });
    // Erasing shifts positions, so the index is rebuilt.
    Reindex();
}

void MailboxList::Rename(const QString& from, const QString& to, bool folder)
{
    // The backslash keeps folder "Work" from matching "Workshop\x"; only names inside the folder
    // match.
    const QString prefix = from + u'\\';
    for (QStringList& entry : entries_) {
        QString& name = entry.front();
        if (!folder && name.compare(from, Qt::CaseInsensitive) == 0)
            name = to;
        else if (folder && name.startsWith(prefix, Qt::CaseInsensitive))
            name = to + name.mid(from.size());
    }
    Reindex();
}

AddedCounts CountOneMore(const MailboxLocation& box, MailboxList& list, bool unread)
{
    MailboxState state;
    // Without the folder, the state keeps its defaults; any field at -1 is treated as unknown
    // below.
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
    QStringList& entry = list.Entry(box.name());
    MailboxCounts counts;
    // Unknown ".dat" counts come from "mail.ini" plus this message: 10 listed total gives 11.
    counts.total = state.total != -1 ? state.total : Field(entry, 1) + 1;
    counts.unread = state.unread != -1 ? state.unread : Field(entry, 2) + (unread ? 1 : 0);
    entry[1] = QString::number(counts.total);
    entry[2] = QString::number(counts.unread);
    // The state carries the final counts so the ".dat" and "mail.ini" get the same numbers.
    state.total = counts.total;
    state.unread = counts.unread;
    return {state, counts};
}

std::optional<MailboxCounts> CountAddedMessage(const MailboxLocation& box, const QString& mailFolder, bool unread,
                                               QString* error)
{
    MailboxList list = MailboxList::Load(mailFolder);
    const AddedCounts added = CountOneMore(box, list, unread);
    // The ".dat" is written first; when that fails, "mail.ini" is not saved, so both keep their
    // old counts.
    if (!WriteMailboxState(box.dat(), added.counts.total, added.state.global, added.counts.unread, error))
        return std::nullopt;
    list.Save();
    return added.counts;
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
    // Without a recount, the files are left untouched unless the total differs from "mail.ini".
    if (recount || Field(entry, 1) != total) {
        // The unread count is clamped to the total: total 3 with 5 unread writes 3.
        if (total < unread) {
            unread = total;
            entry[2] = QString::number(unread);
        }
        entry[1] = QString::number(total);
        WriteMailboxState(box.dat(), total, counter, unread);
        list.Save();
    }
    // Unread is -1 when it was not recounted.
    return MailboxCounts{total, recount ? unread : -1};
}

}  // namespace kiv
