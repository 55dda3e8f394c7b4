#pragma once

#include "store/mailbox_tree.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <array>

namespace kiv {

// A Qt model over the mailbox tree: the node's name, its total and its unread count. Nodes
// can be dragged onto folders and renamed in place; message rows of the open mailbox, nodes
// and address book entries can be dropped on nodes. Drops and in-place names are handed on as signals, queued,
// so that the tree changes after the drag or the edit has finished.
class MailboxTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Column { NameColumn, TotalColumn, UnreadColumn, ColumnCount };
    static const QString kNodeMimeType;

    explicit MailboxTreeModel(MailboxTree& tree, QObject* parent = nullptr);

    MailboxNode* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const MailboxNode* node, int column = NameColumn) const;
    // The image of a node: mailbox, open mailbox, folder, open folder, In, Out, Sent, Trash, Draft.
    int Image(const MailboxNode& node) const;
    // Which count columns show; the hint of a node names the hidden ones.
    void SetCountColumns(bool total, bool unread);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

Q_SIGNALS:
    void renameRequested(const QString& path, bool folder, const QString& name);
    // `target` is the node dropped on ("" and `onFolder` for the top); `copy` when Ctrl was held.
    void messagesDropped(const QString& mailbox, const QList<int>& rows, const QString& target, bool onFolder,
                         bool copy);
    void nodeDropped(const QString& path, bool folder, const QString& target, bool onFolder);
    void addressEntryDropped(const QString& nickname, const QString& addresses, const QString& target, bool onFolder);

private:
    MailboxNode* NodeOrRoot(const QModelIndex& index) const;
    QVariant Font(const MailboxNode& node, int column) const;
    QString ToolTip(const MailboxNode& node) const;

    MailboxTree& tree_;
    std::array<QIcon, 9> icons_;
    bool showTotal_ = true;
    bool showUnread_ = true;
};

}  // namespace kiv
