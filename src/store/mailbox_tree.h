#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kiv {

class MailStore;
class MailboxList;

enum class NodeKind { Mailbox, Folder, In, Out, Draft, Sent, Trash };

// One node of the mailbox tree: a folder of the mail folder, a mailbox file in it, or one of
// the system mailboxes at the top.
struct MailboxNode {
    QString text;  // the last level of its path
    NodeKind kind = NodeKind::Mailbox;
    QString total;   // the count columns as shown
    QString unread;
    bool tagged = false;    // new mail arrived
    bool expanded = false;  // a folder shown open
    int row = 0;            // its place among its parent's children
    MailboxNode* parent = nullptr;
    std::vector<std::unique_ptr<MailboxNode>> children;

    bool IsFolder() const { return kind == NodeKind::Folder; }
    bool IsSystem() const { return kind != NodeKind::Mailbox && kind != NodeKind::Folder; }
    // The mailbox (or folder) name: the levels from the top down, joined by backslashes.
    QString Path() const;
    int Row() const { return row; }
    // The child of that name (without regard to case) and, unless `kind` is empty, that kind.
    MailboxNode* Child(const QString& name, std::optional<bool> folder = std::nullopt) const;
};

// What a command on the tree came to: `hint` is what the user is told (it may come with
// success, as "Name already exists!" does), `path` the name the node now has.
struct TreeResult {
    bool ok = false;
    QString hint;
    QString path;
};

// The tree of folders and mailboxes of the mail folder with their counts, as the mailbox
// window shows it. It follows the store's counts and new-mail signals, and creates, renames,
// moves and deletes mailboxes and folders on disk. A mailbox the store has open is closed for
// the change and opened again under its new name.
class MailboxTree : public QObject {
    Q_OBJECT

public:
    explicit MailboxTree(MailStore& store, QObject* parent = nullptr);
    ~MailboxTree() override;

    // Builds the tree from the mail folder and "mail.ini", and drops the entries of
    // "mail.ini" that lead to no mailbox. Gives the error text for a missing or empty folder.
    QString Init();

    const MailboxNode& root() const { return *root_; }
    // The mailbox (or, with `folder`, folder) of a name, levels compared without regard to case.
    MailboxNode* Find(const QString& path, bool folder = false) const;
    bool IsOpen(const MailboxNode& node) const;

    TreeResult NewMailbox(const MailboxNode* selected, const QString& name);
    TreeResult NewFolder(const MailboxNode* selected, const QString& name);
    TreeResult Rename(MailboxNode* node, const QString& name);
    // Moves a node into the folder dropped on, or beside the mailbox dropped on; to the top
    // when `target` is null.
    TreeResult Move(MailboxNode* node, const MailboxNode* target);
    // Deletes a mailbox, or a folder with everything in it. A mailbox that holds anything is
    // deleted only when `confirm` agrees to its question.
    TreeResult Delete(MailboxNode* node, const std::function<bool(const QString& question)>& confirm);

    // New mail: the mailbox and each folder on its way are highlighted, the folders opened.
    void Tag(const QString& path);
    // The node and its parents lose the highlight.
    void Untag(MailboxNode* node);
    // Sets the total (and, unless `unread` is -1, the unread) column of a mailbox, opening
    // the folders on its way.
    void ShowMailboxCounts(const QString& path, int total, int unread);
    void SetExpanded(MailboxNode* node, bool expanded);

    // The names of all mailboxes: In, Out, Draft, Sent, those below the mail folder, Trash.
    static QStringList ListMailboxNames(const QString& mailFolder);

Q_SIGNALS:
    void aboutToReset();
    void reset();
    void nodeChanged(const kiv::MailboxNode* node);
    void expandRequested(const kiv::MailboxNode* node);

private:
    void Populate(MailboxNode& node, const QString& dir, MailboxList& list);
    void AddSystemNodes(MailboxList& list);
    void SetCounts(MailboxNode& node, MailboxList& list);
    void CleanMailboxList(MailboxList& list) const;
    MailboxNode* AddChild(MailboxNode& parent, const QString& text, NodeKind kind);
    static MailboxNode* AppendChild(MailboxNode& parent, const QString& text, NodeKind kind);
    TreeResult Create(const MailboxNode* selected, const QString& name, bool folder);
    TreeResult Relocate(MailboxNode* node, MailboxNode& newParent, const QString& newText);
    TreeResult DeleteMailbox(MailboxNode* node, const std::function<bool(const QString&)>& confirm);
    TreeResult DeleteFolder(MailboxNode* node, const std::function<bool(const QString&)>& confirm);
    void RemoveNode(MailboxNode* node);
    void ShowOpenState();
    QString FolderPath(const MailboxNode& node) const;
    void ChangeStructure(const std::function<void()>& change);

    MailStore& store_;
    std::unique_ptr<MailboxNode> root_;
    QString shownOpen_;  // the mailbox drawn as open
};

}  // namespace kiv
