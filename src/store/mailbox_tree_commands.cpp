// Creating, renaming, moving and deleting the mailboxes and folders of the tree.
#include "store/mailbox_tree.h"

#include "common/paths.h"
#include "store/mail_store.h"
#include "store/mailbox_counts.h"
#include "store/mailbox_file.h"
#include "store/mailbox_moves.h"
#include "store/mailbox_names.h"
#include "store/recovery.h"

#include <QDir>
#include <QFileInfo>

namespace kiv {
namespace {

const QString kSystemRename = QStringLiteral("Cannot rename system mailbox!");
const QString kSystemDelete = QStringLiteral("Cannot delete system mailbox!");
const QString kSystemMove = QStringLiteral("Cannot move system mailbox!");
// Given as the hint of a successful rename when the asked-for name was taken and a unique variant
// was used.
const QString kNameExists = QStringLiteral("Name already exists!");
const QString kMailboxExists = QStringLiteral("Mailbox with the same name already exists!");
const QString kFolderExists = QStringLiteral("Folder with the same name already exists!");

// An empty hint refuses without telling the user anything; it is used for cancelled or pointless
// actions.
TreeResult Refused(const QString& hint)
{
    return TreeResult{false, hint, QString()};
}

// Like Path, but for a node not made yet; under the root it gives the bare text, and under "Work"
// the text "Jan" gives "Work\Jan".
QString ChildPath(const MailboxNode& parent, const QString& text)
{
    return parent.parent ? parent.Path() + u'\\' + text : text;
}

// Leaving out except keeps a renamed node's own current name from counting as taken.
QStringList SiblingTexts(const MailboxNode& parent, const MailboxNode* except)
{
    QStringList texts;
    for (const auto& child : parent.children) {
        if (child.get() != except)
            texts.append(child->text);
    }
    return texts;
}

// Depth-first, collects every non-folder below node; an empty folder adds nothing.
void CollectMailboxes(const MailboxNode& node, std::vector<const MailboxNode*>& boxes)
{
    for (const auto& child : node.children) {
        if (child->IsFolder())
            CollectMailboxes(*child, boxes);
        else
            boxes.push_back(child.get());
    }
}

bool Inside(const QString& name, const QString& folder)
{
    // The trailing backslash keeps "Work2\Jan" from counting as inside "Work"; case is ignored.
    return name.startsWith(folder + u'\\', Qt::CaseInsensitive);
}

void UpdateMailboxList(const QString& mailFolder, const std::function<void(MailboxList&)>& change)
{
    // Each call loads the list from disk, changes it and saves it at once.
    MailboxList list = MailboxList::Load(mailFolder);
    change(list);
    list.Save();
}

}  // namespace

TreeResult MailboxTree::NewMailbox(const MailboxNode* selected, const QString& name)
{
    return Create(selected, name, false);
}

TreeResult MailboxTree::NewFolder(const MailboxNode* selected, const QString& name)
{
    return Create(selected, name, true);
}

// The node goes into the selected folder, or beside the selected node, under a name no
// sibling has; its file or folder is made when missing.
TreeResult MailboxTree::Create(const MailboxNode* selected, const QString& name, bool folder)
{
    // The new node goes into the selected folder, else beside the selected node, else into the
    // root; the root itself counts as a folder.
    MailboxNode* parent = root_.get();
    if (selected && selected->IsFolder())
        parent = const_cast<MailboxNode*>(selected);
    else if (selected && selected->parent)
        parent = selected->parent;
    QString hint = CheckLevelName(name, folder);
    // The unique name may differ from the one asked for, so it is checked again before use.
    const QString unique = hint.isEmpty() ? FindUniqueName(SiblingTexts(*parent, nullptr), name) : QString();
    if (hint.isEmpty())
        hint = CheckLevelName(unique, folder);
    if (!hint.isEmpty())
        return Refused(hint);
    const QString path = ChildPath(*parent, unique);
    QString error;
    const std::optional<MailboxLocation> box = MailboxLocation::Resolve(store_.settings().mailFolder, path, &error);
    if (!box)
        return Refused(error);
    if (folder) {
        const QString dir = ResolveNoCase(store_.settings().mailFolder, QString(path).replace(u'\\', u'/'));
        // An existing folder is reused; a new one gets owner-only permissions.
        if (!QFileInfo(dir).isDir() && !QDir().mkdir(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return Refused(QStringLiteral("Cannot create the folder %1.").arg(dir));
    } else if (!CreateEmptyMailboxFile(box->mbx())) {
        return Refused(QStringLiteral("Cannot create the mailbox file %1.").arg(box->mbx()));
    }
    // The node is added only after the disk change succeeded. Its parent is opened so the node
    // shows; the root is skipped because it is always expanded.
    ChangeStructure([&] {
        MailboxNode* node = AddChild(*parent, unique, folder ? NodeKind::Folder : NodeKind::Mailbox);
        if (!folder) {
            node->total = QStringLiteral("0");
            node->unread = QStringLiteral("0");
        }
        if (parent->parent)
            parent->expanded = true;
    });
    // Unlike Rename, no hint says when the name had to change.
    return TreeResult{true, QString(), path};
}

TreeResult MailboxTree::Rename(MailboxNode* node, const QString& name)
{
    if (node->IsSystem())
        return Refused(kSystemRename);
    // A name that differs only by case counts as unchanged: "work" to "Work" succeeds and touches
    // nothing.
    if (name.compare(node->text, Qt::CaseInsensitive) == 0)
        return TreeResult{true, QString(), node->Path()};
    QString hint = CheckLevelName(name, node->IsFolder());
    const QString unique = hint.isEmpty() ? FindUniqueName(SiblingTexts(*node->parent, node), name) : QString();
    if (hint.isEmpty())
        hint = CheckLevelName(unique, node->IsFolder());
    if (!hint.isEmpty())
        return Refused(hint);
    TreeResult result = Relocate(node, *node->parent, unique);
    // The rename succeeds under the unique name, but the hint still tells the user.
    if (result.ok && unique != name)
        result.hint = kNameExists;
    return result;
}

TreeResult MailboxTree::Move(MailboxNode* node, const MailboxNode* target)
{
    if (node->IsSystem())
        return Refused(kSystemMove);
    MailboxNode* folder = root_.get();
    if (target && target->IsFolder())
        folder = const_cast<MailboxNode*>(target);
    else if (target && target->parent)
        folder = target->parent;
    // Dropping onto the node's own folder, or onto a sibling in it, is refused silently.
    if (folder == node->parent)
        return Refused(QString());
    const QString mailFolder = store_.settings().mailFolder;
    if (!node->IsFolder()) {
        const std::optional<MailboxLocation> to = MailboxLocation::Resolve(mailFolder, ChildPath(*folder, node->text));
        // Refused when the folder has a non-folder child of that name, the target cannot be
        // resolved, or a mailbox file already exists there on disk.
        if (folder->Child(node->text, false) || !to || QFileInfo::exists(to->mbx()))
            return Refused(kMailboxExists);
        return Relocate(node, *folder, node->text);
    }
    // If the node lies on the way up from the destination, the folder would go into itself or into
    // one of its own sub-folders.
    for (const MailboxNode* above = folder; above; above = above->parent) {
        if (above == node)
            return Refused(QString());  // into itself
    }
    // A folder move is refused while the open mailbox lies inside it, though Rename of such a
    // folder goes on and Relocate closes and reopens the mailbox.
    if (store_.isOpen() && Inside(store_.openName(), node->Path()))
        return Refused(QStringLiteral("Close mailbox \"%1\" first!").arg(store_.openName()));
    // Both the tree and the disk are checked, so a folder on disk that is not shown also blocks
    // the move.
    if (folder->Child(node->text, true) || QFileInfo::exists(QDir(FolderPath(*folder)).filePath(node->text)))
        return Refused(kFolderExists);
    return Relocate(node, *folder, node->text);
}

// Gives a node a new name or a new folder, with its files. The mailboxes concerned are
// locked throughout; the open one among them is closed for the change and opened again.
TreeResult MailboxTree::Relocate(MailboxNode* node, MailboxNode& newParent, const QString& newText)
{
    store_.ReleaseHeldCounts();  // held counts belong to the old files
    const QString mailFolder = store_.settings().mailFolder;
    const QString oldPath = node->Path();
    const QString newPath = ChildPath(newParent, newText);
    const bool folder = node->IsFolder();
    std::vector<const MailboxNode*> nodes;
    if (folder)
        CollectMailboxes(*node, nodes);
    else
        nodes.push_back(node);
    std::vector<MailboxLocation> boxes;
    QString error;
    // Every mailbox below a folder is resolved before anything moves, so one unresolvable name
    // refuses the whole change with nothing touched.
    for (const MailboxNode* box : nodes) {
        std::optional<MailboxLocation> location = MailboxLocation::Resolve(mailFolder, box->Path(), &error);
        if (!location)
            return Refused(error);
        boxes.push_back(*location);
    }
    std::optional<MailboxLocation> target;
    if (!folder) {
        target = MailboxLocation::Resolve(mailFolder, newPath, &error);
        if (!target)
            return Refused(error);
        // The target is locked as well; boxes.front() is the source mailbox and the target is
        // last.
        boxes.push_back(*target);
    }
    const QString openName = store_.openName();
    // For a folder, the open mailbox is affected when its name lies inside the old path; for a
    // mailbox, when the names match ignoring case.
    const bool affectsOpen = store_.isOpen() && (folder ? Inside(openName, oldPath) : openName.compare(oldPath, Qt::CaseInsensitive) == 0);
    bool moved = false;
    {
        // The locks go before the open mailbox is opened again: a lock file that moved
        // with its folder is held here under its old name.
        const MailboxLocks locks(boxes);
        if (!locks.held())
            return Refused(locks.error());
        if (affectsOpen)
            store_.Close();
        moved = folder ? RenameNoReplace(FolderPath(*node), QDir(FolderPath(newParent)).filePath(newText), &error)
                       : MoveMailboxFiles(boxes.front(), *target, &error);
    }
    if (!moved) {
        // Nothing moved, so the mailbox opens again under its old name.
        if (affectsOpen)
            store_.Open(openName, false);
        return Refused(error);
    }
    // The list is renamed after the disk and before the tree.
    UpdateMailboxList(mailFolder, [&](MailboxList& list) { list.Rename(oldPath, newPath, folder); });
    ChangeStructure([&] {
        // The old node is taken out, and a new one is made under newParent through AddChild so it
        // lands in sorted place. Children, counts, tag and expanded state carry over, and the
        // children get the new node as parent. The old node is destroyed when keep goes out of
        // scope, so the caller's pointer must not be used after success.
        auto& siblings = node->parent->children;
        auto owned = std::find_if(siblings.begin(), siblings.end(), [node](const auto& child) { return child.get() == node; });
        std::unique_ptr<MailboxNode> keep = std::move(*owned);
        siblings.erase(owned);
        MailboxNode* placed = AddChild(newParent, newText, node->kind);
        placed->children = std::move(keep->children);
        for (auto& child : placed->children)
            child->parent = placed;
        placed->total = keep->total;
        placed->unread = keep->unread;
        placed->tagged = keep->tagged;
        placed->expanded = keep->expanded;
    });
    if (affectsOpen)
        store_.Open(newPath + openName.mid(oldPath.size()), false);
    return TreeResult{true, QString(), newPath};
}

TreeResult MailboxTree::Delete(MailboxNode* node, const std::function<bool(const QString& question)>& confirm)
{
    // Runs for every node a folder deletion recurses into.
    store_.ReleaseHeldCounts();
    if (node->IsSystem())
        return Refused(kSystemDelete);
    return node->IsFolder() ? DeleteFolder(node, confirm) : DeleteMailbox(node, confirm);
}

TreeResult MailboxTree::DeleteMailbox(MailboxNode* node, const std::function<bool(const QString&)>& confirm)
{
    const QString path = node->Path();
    QString error;
    const std::optional<MailboxLocation> box = MailboxLocation::Resolve(store_.settings().mailFolder, path, &error);
    if (!box)
        return Refused(error);
    const QFileInfo mbx(box->mbx());
    // A mailbox whose file is missing is refused silently, and its node stays.
    if (!mbx.exists())
        return Refused(QString());
    // Only a non-empty file asks for confirmation; declining refuses silently.
    if (mbx.size() > 0 &&
        !confirm(QStringLiteral("Mailbox \"%1\" may not be empty!\nAre you sure you want to delete it?\n"
                                "This operation cannot be undone.")
                     .arg(path)))
        return Refused(QString());
    // The lock is held until the function returns, across the file deletion and the node removal.
    const std::unique_ptr<MailboxLock> lock = LockMailbox(*box);
    if (!lock->held())
        return Refused(lock->error());
    if (IsOpen(*node))
        store_.CloseForRemoval();
    if (!DeleteMailboxFiles(*box, &error))
        return Refused(error);
    UpdateMailboxList(store_.settings().mailFolder, [&](MailboxList& list) {
        list.RemoveUnless([&](const QString& name) { return name.compare(path, Qt::CaseInsensitive) != 0; });
    });
    RemoveNode(node);
    return TreeResult{true, QString(), path};
}

// A folder goes with everything in it, its nodes one by one; when one of them stays, the
// folder stays too.
TreeResult MailboxTree::DeleteFolder(MailboxNode* node, const std::function<bool(const QString&)>& confirm)
{
    const QString path = node->Path();
    // Each successful Delete removes the front child through RemoveNode, a full reset each time,
    // so the loop moves on. The first failure or declined question returns that result and leaves
    // the folder with the children still in it.
    while (!node->children.empty()) {
        const TreeResult child = Delete(node->children.front().get(), confirm);
        if (!child.ok)
            return child;
    }
    const QString dir = FolderPath(*node);
    // Only non-empty mailbox files left on disk block the deletion; empty ones do not stop it
    // here.
    for (const QFileInfo& left : QDir(dir).entryInfoList({QStringLiteral("*.mbx")}, QDir::Files | QDir::Hidden)) {
        if (left.size() > 0)
            return Refused(QStringLiteral("The folder \"%1\" holds the mailbox file %2, which is not shown; "
                                          "it was not deleted.")
                               .arg(path, left.fileName()));
    }
    QString error;
    if (!RemoveEmptiedFolder(dir, &error))
        return Refused(error);
    RemoveNode(node);
    return TreeResult{true, QString(), path};
}

void MailboxTree::RemoveNode(MailboxNode* node)
{
    ChangeStructure([&] {
        MailboxNode* parent = node->parent;
        // Erasing destroys the node. A folder that loses its last child is collapsed; the root
        // stays expanded.
        std::erase_if(parent->children, [node](const auto& child) { return child.get() == node; });
        if (parent->parent && parent->children.empty())
            parent->expanded = false;
    });
}

}  // namespace kiv
