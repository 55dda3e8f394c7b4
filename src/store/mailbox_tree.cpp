/*
 * Builds and keeps an in-memory tree of mailbox nodes that mirrors the mail folder on disk, with
 * In, Out, Draft and Sent heading the top level and Trash closing it. Init rebuilds the whole tree
 * inside ChangeStructure, which brackets every structural change with aboutToReset and reset and
 * renumbers the rows. Populate walks the folders recursively, SetCounts fills each mailbox's
 * columns, and CleanMailboxList drops list entries that no node matches. After construction, store
 * signals drive tagging, count updates and the drawing of the open mailbox, each reported through
 * nodeChanged.
 */
#include "store/mailbox_tree.h"

#include "common/paths.h"
#include "store/index_file.h"
#include "store/mail_store.h"
#include "store/mailbox_counts.h"
#include "store/mailbox_state.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace kiv {
namespace {

// A system mailbox kind with its fixed name, which serves both as the node text and as the file
// name stem.
struct SystemBox {
    NodeKind kind;
    const char* text;
};

// In the order they head the top level.
constexpr SystemBox kHeadBoxes[] = {
    {NodeKind::In, "In"}, {NodeKind::Out, "Out"}, {NodeKind::Draft, "Draft"}, {NodeKind::Sent, "Sent"}};
// Trash is kept out of the head list because AddChild places it last rather than among the heads.
constexpr SystemBox kTrashBox{NodeKind::Trash, "Trash"};

// Callers apply this only at the top level, where AddSystemNodes already makes these nodes, so a
// top-level "in.mbx" is not shown a second time.
bool IsSystemFileName(const QString& name)
{
    if (name.compare(QLatin1String(kTrashBox.text), Qt::CaseInsensitive) == 0)
        return true;
    return std::any_of(std::begin(kHeadBoxes), std::end(kHeadBoxes), [&name](const SystemBox& box) {
        return name.compare(QLatin1String(box.text), Qt::CaseInsensitive) == 0;
    });
}

// A file or folder name that can be one level of a mailbox name.
bool UsableLevel(const QString& name)
{
    // A backslash separates levels in paths, so a name holding one would split into several
    // levels. An empty result from CheckMailboxName means the name is accepted.
    return !name.contains(u'\\') && CheckMailboxName(name).isEmpty();
}

// Only files whose suffix is "mbx" in any case count; other files in a folder are not shown.
bool IsMailboxFile(const QFileInfo& entry)
{
    return entry.isFile() && entry.suffix().compare(QLatin1String("mbx"), Qt::CaseInsensitive) == 0;
}

QString MailboxText(const QFileInfo& entry)
{
    // Drops the four characters of ".mbx", which IsMailboxFile ensures are the suffix; "Work.mbx"
    // gives "Work".
    return entry.fileName().chopped(4);
}

QString NodeText(const QFileInfo& entry)
{
    return entry.isDir() ? entry.fileName() : MailboxText(entry);
}

// By node name without regard to case; of equal names folders first, then by case.
bool LessByName(const QFileInfo& a, const QFileInfo& b)
{
    const QString textA = NodeText(a);
    const QString textB = NodeText(b);
    // Case-folded order decides first, so "apple" comes before "Banana". A folder "Work" and a
    // file "work.mbx" tie on text, so the folder comes first. Two files "Work.mbx" and "work.mbx"
    // fall to the plain comparison, which puts "Work" first.
    const int folded = textA.compare(textB, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    if (a.isDir() != b.isDir())
        return a.isDir();
    return textA < textB;
}

// Depth-first, sets each child's row to its index in its parent's children so Row() matches the
// vector position. ChangeStructure runs it after every change.
void Renumber(MailboxNode& node)
{
    int row = 0;
    for (const auto& child : node.children) {
        child->row = row++;
        Renumber(*child);
    }
}

// Gathers the case-folded path of every node below the root, folders included.
void CollectPaths(const MailboxNode& node, QSet<QString>& paths)
{
    for (const auto& child : node.children) {
        paths.insert(child->Path().toCaseFolded());
        CollectPaths(*child, paths);
    }
}

// Only the parent pointer is set here; the node is not yet in parent.children, and the caller
// inserts it there, which makes the parent its owner.
std::unique_ptr<MailboxNode> MakeNode(MailboxNode& parent, const QString& text, NodeKind kind)
{
    auto node = std::make_unique<MailboxNode>();
    node->text = text;
    node->kind = kind;
    node->parent = &parent;
    return node;
}

QString JoinPath(const QString& folder, const QString& text)
{
    // At the top level the folder path is empty, so "Work" stays "Work"; below it, "Work" and
    // "Jan" give "Work\Jan".
    return folder.isEmpty() ? text : folder + u'\\' + text;
}

// The entries of a folder that can become nodes: sub-folders (not through links, which
// could lead round in a circle) and mailbox files, sorted by name without regard to case.
QFileInfoList NodeEntries(const QString& dir, QDir::SortFlags sort)
{
    // Hidden entries are listed too, so a mailbox file whose name starts with a dot still becomes
    // a node.
    QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, sort);
    entries.removeIf([](const QFileInfo& entry) {
        return (entry.isDir() && entry.isSymLink()) || (!entry.isDir() && !IsMailboxFile(entry));
    });
    return entries;
}

// Init fills both placeholders with the configured mail folder path.
const QString kNoMailFolderError =
    QStringLiteral("Program Error: MbxRootNotFound\r  KivMail cannot locate mail folder %1\r  (%1)");

}  // namespace

QString MailboxNode::Path() const
{
    // The root stands for the mail folder itself, so its path is empty and a top-level child's
    // path is just its text.
    if (!parent)
        return QString();
    // Recurses up to the root; a mailbox "Jan" in folder "Work" gives "Work\Jan".
    return JoinPath(parent->Path(), text);
}

MailboxNode* MailboxNode::Child(const QString& name, std::optional<bool> folder) const
{
    for (const std::unique_ptr<MailboxNode>& child : children) {
        // With folder unset, any kind matches; otherwise only folders or only non-folders match.
        // The first match in child order wins, which matters when a folder and a mailbox share a
        // name.
        if ((!folder || child->IsFolder() == *folder) && child->text.compare(name, Qt::CaseInsensitive) == 0)
            return child.get();
    }
    return nullptr;
}

MailboxTree::MailboxTree(MailStore& store, QObject* parent)
    : QObject(parent), store_(store), root_(std::make_unique<MailboxNode>())
{
    // The root is an always-expanded folder, so its children show as the top level.
    root_->kind = NodeKind::Folder;
    root_->expanded = true;
    connect(&store_, &MailStore::countsChanged, this, &MailboxTree::ShowMailboxCounts);
    connect(&store_, &MailStore::mailboxTagged, this, &MailboxTree::Tag);
    // Opening a mailbox redraws the open markers and clears the new-mail highlight along its path.
    connect(&store_, &MailStore::mailboxOpened, this, [this](const QString& name) {
        ShowOpenState();
        Untag(Find(name));
    });
    connect(&store_, &MailStore::mailboxClosed, this, &MailboxTree::ShowOpenState);
}

MailboxTree::~MailboxTree() = default;

void MailboxTree::ChangeStructure(const std::function<void()>& change)
{
    // Views are warned before any node is touched and told to reset only after rows are
    // renumbered, so they never read a half-changed tree. Every node insertion or removal
    // therefore belongs inside a change passed here.
    Q_EMIT aboutToReset();
    change();
    Renumber(*root_);
    // The reset redraws everything, so the mailbox now open becomes the one ShowOpenState will
    // clear next time.
    shownOpen_ = store_.openName();
    Q_EMIT reset();
}

QString MailboxTree::Init()
{
    const QString folder = store_.settings().mailFolder;
    QString error;
    ChangeStructure([&] {
        // Clearing first lets Init run again; the whole rebuild falls between a single pair of
        // reset signals.
        root_->children.clear();
        MailboxList list = MailboxList::Load(folder);
        // An empty mail folder is that of a first start: the system mailboxes are shown and
        // their files made when mail first arrives.
        if (!QFileInfo(folder).isDir())
            error = kNoMailFolderError.arg(folder);
        else
            Populate(*root_, folder, list);
        // System nodes are added even when the folder is missing, and after Populate, so AddChild
        // places them around the user nodes that were appended.
        AddSystemNodes(list);
        // Cleaning comes after every node exists, so entries of system mailboxes survive. The list
        // is saved to keep any totals SetCounts wrote back.
        CleanMailboxList(list);
        list.Save();
    });
    return error;
}

// Fills a folder's node. Of names that differ only by case the first in sort order is shown
// and the others are left alone on disk, as names are compared without regard to case.
void MailboxTree::Populate(MailboxNode& node, const QString& dir, MailboxList& list)
{
    // The sort here, rather than one by QDir, puts case-only duplicates in a fixed order and
    // folders ahead of same-named mailboxes, which the duplicate check below relies on.
    QFileInfoList entries = NodeEntries(dir, QDir::NoSort);
    std::sort(entries.begin(), entries.end(), LessByName);
    QSet<QString> seen;
    for (const QFileInfo& entry : entries) {
        const bool folder = entry.isDir();
        const QString text = NodeText(entry);
        // Inside folders, system names are ordinary mailboxes; only top-level files with those
        // names are skipped.
        if (!UsableLevel(text) || (!folder && node.parent == nullptr && IsSystemFileName(text)))
            continue;
        // The prefix keeps a folder and a mailbox of one name apart. Folder "Work" gives "/work"
        // and "Work.mbx" gives ".work", so both are shown, while a later "WORK.mbx" is dropped.
        const QString key = (folder ? u'/' : u'.') + text.toCaseFolded();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // Entries arrive already sorted, so appending keeps their order without AddChild's search.
        MailboxNode* child = AppendChild(node, text, folder ? NodeKind::Folder : NodeKind::Mailbox);
        if (folder)
            Populate(*child, entry.filePath(), list);
        else
            SetCounts(*child, list);
    }
}

// AddChild puts each head box before the first non-system child, so In, Out, Draft and Sent end up
// in that order ahead of the user nodes, with Trash after everything.
void MailboxTree::AddSystemNodes(MailboxList& list)
{
    for (const SystemBox& box : kHeadBoxes)
        SetCounts(*AddChild(*root_, QLatin1String(box.text), box.kind), list);
    SetCounts(*AddChild(*root_, QLatin1String(kTrashBox.text), kTrashBox.kind), list);
}

// Total: the ".dat", else "mail.ini", else the ".idx" header (which then goes into
// "mail.ini"); unread: "mail.ini".
void MailboxTree::SetCounts(MailboxNode& node, MailboxList& list)
{
    const QString name = node.Path();
    // When the name cannot be resolved, neither the state file nor the index is read, and the
    // total comes from the list or is 0.
    const std::optional<MailboxLocation> box = MailboxLocation::Resolve(store_.settings().mailFolder, name);
    // -1 marks an unknown total at each step. A list entry whose total field is missing reads as
    // 0, so the index header is read only when there is no entry or its total is -1.
    const int stateTotal = box ? ReadMailboxState(box->dat()).total : -1;
    const QStringList* entry = list.Find(name);
    int total = stateTotal;
    if (total == -1 && entry)
        total = entry->value(1).toInt();
    if (total == -1) {
        total = box ? IndexHeaderCount(box->idx()) : 0;
        // The header count is written into the list for the next start. The entry is looked up
        // again so that unread is read from the entry just written.
        list.Entry(name)[1] = QString::number(total);
        entry = list.Find(name);
    }
    node.total = QString::number(total);
    // Without a list entry, unread shows 0.
    node.unread = QString::number(entry ? entry->value(2).toInt() : 0);
}

void MailboxTree::CleanMailboxList(MailboxList& list) const
{
    QSet<QString> paths;
    CollectPaths(*root_, paths);
    // Both sides are case-folded, so an entry "work\JAN" survives when a node "Work\Jan" exists.
    list.RemoveUnless([&paths](const QString& name) { return paths.contains(name.toCaseFolded()); });
}

// Adds a node in its place: the system mailboxes first and Trash last at the top level, the
// others between them by name without regard to case.
MailboxNode* MailboxTree::AddChild(MailboxNode& parent, const QString& text, NodeKind kind)
{
    std::unique_ptr<MailboxNode> node = MakeNode(parent, text, kind);
    auto& children = parent.children;
    auto place = children.end();
    // Trash keeps place at end and lands last; the other system boxes go before the first
    // non-system child.
    if (node->IsSystem()) {
        if (kind != NodeKind::Trash)
            place = std::find_if(children.begin(), children.end(), [](const auto& child) { return !child->IsSystem(); });
    } else {
        // A user node goes before Trash or before the first user node whose text sorts after it,
        // ignoring case. With In, Alpha, Zed, Trash, "Mid" lands before Zed; an equal name lands
        // after the existing one.
        place = std::find_if(children.begin(), children.end(), [&text](const auto& child) {
            if (child->kind == NodeKind::Trash)
                return true;
            return !child->IsSystem() && child->text.compare(text, Qt::CaseInsensitive) > 0;
        });
    }
    return children.insert(place, std::move(node))->get();
}

// Adds a node at the end, for children that come in their order.
MailboxNode* MailboxTree::AppendChild(MailboxNode& parent, const QString& text, NodeKind kind)
{
    parent.children.push_back(MakeNode(parent, text, kind));
    return parent.children.back().get();
}

MailboxNode* MailboxTree::Find(const QString& path, bool folder) const
{
    // Every level but the last must be a folder; the last is a folder only when folder is set. A
    // missing level leaves node null and ends the loop.
    const QStringList levels = path.split(u'\\');
    MailboxNode* node = root_.get();
    for (qsizetype i = 0; node && i < levels.size(); ++i)
        node = node->Child(levels[i], i + 1 < levels.size() ? true : folder);
    return node == root_.get() ? nullptr : node;
}

bool MailboxTree::IsOpen(const MailboxNode& node) const
{
    // Folders are never open, and names compare ignoring case, as Find does.
    return !node.IsFolder() && store_.isOpen() && store_.openName().compare(node.Path(), Qt::CaseInsensitive) == 0;
}

void MailboxTree::ShowOpenState()
{
    // Redraws both the mailbox drawn open before and the one open now, so the old marker clears
    // and the new one appears. An empty name, meaning nothing open, is skipped.
    for (const QString& name : {shownOpen_, store_.openName()}) {
        if (const MailboxNode* node = name.isEmpty() ? nullptr : Find(name))
            Q_EMIT nodeChanged(node);
    }
    shownOpen_ = store_.openName();
}

void MailboxTree::Tag(const QString& path)
{
    MailboxNode* node = Find(path);
    if (!node)
        return;
    node->tagged = true;
    Q_EMIT nodeChanged(node);
    // The loop stops below the root, so the root is never tagged; each folder on the way is opened
    // through SetExpanded.
    for (MailboxNode* folder = node->parent; folder && folder->parent; folder = folder->parent) {
        folder->tagged = true;
        Q_EMIT nodeChanged(folder);
        SetExpanded(folder, true);
    }
}

void MailboxTree::Untag(MailboxNode* node)
{
    // Walks from the node up to just below the root, signalling only the nodes that were tagged. A
    // null node, such as a failed Find, does nothing.
    for (; node && node->parent; node = node->parent) {
        if (!node->tagged)
            continue;
        node->tagged = false;
        Q_EMIT nodeChanged(node);
    }
}

void MailboxTree::ShowMailboxCounts(const QString& path, int total, int unread)
{
    MailboxNode* node = Find(path);
    if (!node)
        return;
    // Opens every folder on the mailbox's way, so the changed counts are visible.
    for (MailboxNode* folder = node->parent; folder && folder->parent; folder = folder->parent)
        SetExpanded(folder, true);
    node->total = QString::number(total);
    if (unread != -1)
        node->unread = QString::number(unread);
    Q_EMIT nodeChanged(node);
}

void MailboxTree::SetExpanded(MailboxNode* node, bool expanded)
{
    // Calls on null nodes, non-folders or unchanged state emit nothing. Collapsing emits only
    // nodeChanged; expanding also asks views to expand.
    if (!node || !node->IsFolder() || node->expanded == expanded)
        return;
    node->expanded = expanded;
    Q_EMIT nodeChanged(node);
    if (expanded)
        Q_EMIT expandRequested(node);
}

QString MailboxTree::FolderPath(const MailboxNode& node) const
{
    // Turns the backslash path into slashes and lets ResolveNoCase match each level against the
    // mail folder, ignoring case.
    return ResolveNoCase(store_.settings().mailFolder, QString(node.Path()).replace(u'\\', u'/'));
}

namespace {

void ListMailboxFiles(const QString& dir, const QString& prefix, QStringList& names)
{
    // The listing is unsorted, and unlike Populate it keeps every name that differs only by case.
    // Only top-level system names are skipped.
    for (const QFileInfo& entry : NodeEntries(dir, QDir::Unsorted)) {
        const QString text = NodeText(entry);
        if (!UsableLevel(text))
            continue;
        if (entry.isDir())
            ListMailboxFiles(entry.filePath(), JoinPath(prefix, text), names);
        else if (!prefix.isEmpty() || !IsSystemFileName(text))
            names.append(JoinPath(prefix, text));
    }
}

}  // namespace

// The system names are always listed, whether or not their files exist.
QStringList MailboxTree::ListMailboxNames(const QString& mailFolder)
{
    QStringList names;
    for (const SystemBox& box : kHeadBoxes)
        names.append(QLatin1String(box.text));
    ListMailboxFiles(mailFolder, QString(), names);
    names.append(QLatin1String(kTrashBox.text));
    return names;
}

}  // namespace kiv

#include "moc_mailbox_tree.cpp"
