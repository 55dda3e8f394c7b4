/*
 * Presents the MailboxTree to Qt views: each index carries a raw pointer to its MailboxNode, the
 * invalid index stands for the tree root, and a row is a position in a node's children. Tree
 * resets are forwarded as model resets, and a changed node refreshes the cells of its row. The
 * display roles pick the name or a count, an icon, a bold font, the tag colours and a hint that
 * names the hidden counts. A non-system node is dragged as a kind letter plus its path. Drops and
 * in-place renames are not applied here: they are emitted again as signals queued on the event
 * loop, so receivers run after Qt's drag or edit has returned.
 */
#include "store/gui/mailbox_tree_model.h"

#include "store/message_drag_data.h"

#include "store/address_entry_drag.h"
#include "store/message_mime_types.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QMimeData>
#include <QStyle>
#include <algorithm>

namespace kiv {

// The payload is "F\n" for a folder or "M\n" for a mailbox, followed by the node's path; mimeData
// builds it and dropMimeData splits it again.
const QString MailboxTreeModel::kNodeMimeType = QStringLiteral("application/x-kivmail-mailbox-node");

namespace {

// The tag colours of a mailbox with new mail.
const QColor kTagText(0x00, 0x00, 0xa0);
const QColor kTagBackground(0xff, 0xf4, 0xb0);

// The icons are kept in the order of the numbers that Image() returns, so index 0 is a mailbox and
// index 8 is Draft; the pixmaps array must stay in step with that switch. The application style is
// read here, so a QApplication must exist before the model is built.
std::array<QIcon, 9> MakeIcons()
{
    const QStyle* style = QApplication::style();
    const QStyle::StandardPixmap pixmaps[] = {
        QStyle::SP_FileIcon,     QStyle::SP_FileDialogContentsView, QStyle::SP_DirClosedIcon,
        QStyle::SP_DirOpenIcon,  QStyle::SP_ArrowDown,        QStyle::SP_ArrowUp,
        QStyle::SP_DialogApplyButton, QStyle::SP_TrashIcon,   QStyle::SP_FileDialogDetailedView};
    std::array<QIcon, 9> icons;
    for (size_t i = 0; i < icons.size(); ++i)
        icons[i] = style->standardIcon(pixmaps[i]);
    return icons;
}

bool HasUnread(const MailboxNode& node)
{
    // The unread count is held as text; an empty text or one that is not a number gives 0 and
    // counts as no unread mail.
    return node.unread.toInt() > 0;
}

}  // namespace

MailboxTreeModel::MailboxTreeModel(MailboxTree& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree), icons_(MakeIcons())
{
    // Indexes hold raw node pointers, so views must drop all of them across a tree reset; the
    // begin and end of the reset are forwarded one to one.
    connect(&tree_, &MailboxTree::aboutToReset, this, &MailboxTreeModel::beginResetModel);
    connect(&tree_, &MailboxTree::reset, this, &MailboxTreeModel::endResetModel);
    connect(&tree_, &MailboxTree::nodeChanged, this, [this](const MailboxNode* node) {
        // The range runs from the Name column to the Unread column, which covers the node's whole
        // row.
        Q_EMIT dataChanged(IndexOf(node, NameColumn), IndexOf(node, UnreadColumn));
    });
}

MailboxNode* MailboxTreeModel::NodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<MailboxNode*>(index.internalPointer()) : nullptr;
}

MailboxNode* MailboxTreeModel::NodeOrRoot(const QModelIndex& index) const
{
    // The invalid index means the top level, so it maps to the root; the const_cast is needed
    // because the tree gives the root as const.
    return index.isValid() ? NodeOf(index) : const_cast<MailboxNode*>(&tree_.root());
}

QModelIndex MailboxTreeModel::IndexOf(const MailboxNode* node, int column) const
{
    // A null node and the root, which has no parent, both map to the invalid index, as Qt expects
    // for the top of a tree.
    if (!node || !node->parent)
        return QModelIndex();
    return createIndex(node->Row(), column, const_cast<MailboxNode*>(node));
}

int MailboxTreeModel::Image(const MailboxNode& node) const
{
    switch (node.kind) {
    case NodeKind::Mailbox:
        return tree_.IsOpen(node) ? 1 : 0;
    case NodeKind::Folder:
        return node.expanded ? 3 : 2;
    case NodeKind::In:
        return 4;
    case NodeKind::Out:
        return 5;
    case NodeKind::Sent:
        return 6;
    case NodeKind::Trash:
        return 7;
    case NodeKind::Draft:
        return 8;
    }
    return 0;
}

void MailboxTreeModel::SetCountColumns(bool total, bool unread)
{
    showTotal_ = total;
    showUnread_ = unread;
}

QModelIndex MailboxTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const MailboxNode* node = NodeOrRoot(parent);
    // Out-of-range rows or columns give an invalid index instead of reading past the children.
    if (row < 0 || column < 0 || column >= ColumnCount || static_cast<size_t>(row) >= node->children.size())
        return QModelIndex();
    return createIndex(row, column, node->children[static_cast<size_t>(row)].get());
}

QModelIndex MailboxTreeModel::parent(const QModelIndex& index) const
{
    const MailboxNode* node = NodeOf(index);
    return node ? IndexOf(node->parent) : QModelIndex();
}

int MailboxTreeModel::rowCount(const QModelIndex& parent) const
{
    // Only cells of column 0 have children, as Qt tree views expect.
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(NodeOrRoot(parent)->children.size());
}

int MailboxTreeModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant MailboxTreeModel::data(const QModelIndex& index, int role) const
{
    const MailboxNode* node = NodeOf(index);
    if (!node)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Column 0 is the name and column 1 is the total; every other column shows the unread
        // count.
        return column == NameColumn ? node->text : column == TotalColumn ? node->total : node->unread;
    case Qt::DecorationRole:
        return column == NameColumn ? QVariant(icons_[static_cast<size_t>(Image(*node))]) : QVariant();
    case Qt::FontRole:
        return Font(*node, column);
    case Qt::ForegroundRole:
        return node->tagged ? QVariant(kTagText) : QVariant();
    case Qt::BackgroundRole:
        return node->tagged ? QVariant(kTagBackground) : QVariant();
    case Qt::TextAlignmentRole:
        return column == NameColumn ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        return ToolTip(*node);
    default:
        return {};
    }
}

// New mail is bold, and so are the name and unread count of a mailbox with unread messages.
QVariant MailboxTreeModel::Font(const MailboxNode& node, int column) const
{
    // No font is returned, so the view's default applies, unless the node is tagged, or it has
    // unread mail and the cell is not in the Total column. For example, an untagged node with
    // unread "3" is bold in the Name and Unread cells and plain in the Total cell.
    if (!node.tagged && !(HasUnread(node) && column != TotalColumn))
        return {};
    QFont font;
    font.setBold(true);
    return font;
}

QString MailboxTreeModel::ToolTip(const MailboxNode& node) const
{
    // The hint is only the name when a count is unknown or both counts are visible. For example,
    // with Unread hidden and counts "10" and "2", it reads the name, a line break, then "Unread:
    // 2".
    if (node.total.isEmpty() || node.unread.isEmpty() || (showTotal_ && showUnread_))
        return node.text;
    QStringList counts;
    if (!showTotal_)
        counts.append(QStringLiteral("Total: ") + node.total);
    if (!showUnread_)
        counts.append(QStringLiteral("Unread: ") + node.unread);
    return node.text + u'\n' + counts.join(QStringLiteral(", "));
}

QVariant MailboxTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QString titles[] = {QStringLiteral("Mailbox"), QStringLiteral("Total"), QStringLiteral("Unread")};
    return section >= 0 && section < ColumnCount ? titles[section] : QString();
}

Qt::ItemFlags MailboxTreeModel::flags(const QModelIndex& index) const
{
    const MailboxNode* node = NodeOf(index);
    // The blank area under the nodes accepts drops, which lets things be dropped onto the top
    // level.
    if (!node)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    // System nodes can be selected and dropped on but cannot be dragged or renamed; other nodes
    // can be renamed only in the Name column.
    if (!node->IsSystem())
        flags |= Qt::ItemIsDragEnabled | (index.column() == NameColumn ? Qt::ItemIsEditable : Qt::NoItemFlags);
    return flags;
}

bool MailboxTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const MailboxNode* node = NodeOf(index);
    if (!node || role != Qt::EditRole || index.column() != NameColumn)
        return false;
    // The path, kind and new name are captured now, and the signal reaches receivers only after
    // setData has returned and the editor has closed. Returning true does not change the shown
    // name; the new text appears once the tree reports the node as changed.
    QMetaObject::invokeMethod(
        this, [this, path = node->Path(), folder = node->IsFolder(), name = value.toString()] {
            Q_EMIT renameRequested(path, folder, name);
        },
        Qt::QueuedConnection);
    return true;
}

QStringList MailboxTreeModel::mimeTypes() const
{
    return {kMessageRowsMimeType, kNodeMimeType, kAddressEntryMimeType};
}

QMimeData* MailboxTreeModel::mimeData(const QModelIndexList& indexes) const
{
    // Only the first index is used, so one node is dragged at a time. Returning nullptr for an
    // empty list or a system node means no drag takes place.
    const MailboxNode* node = indexes.isEmpty() ? nullptr : NodeOf(indexes.front());
    if (!node || node->IsSystem())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(kNodeMimeType, ((node->IsFolder() ? QStringLiteral("F\n") : QStringLiteral("M\n")) + node->Path()).toUtf8());
    return data;
}

Qt::DropActions MailboxTreeModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions MailboxTreeModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

bool MailboxTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const
{
    const QStringList types = mimeTypes();
    // A drop is allowed whenever any one of the three formats is present, whatever the action or
    // position; dropMimeData does the rest of the checks.
    return data && std::any_of(types.begin(), types.end(), [data](const QString& type) { return data->hasFormat(type); });
}

bool MailboxTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                    const QModelIndex& parent)
{
    const MailboxNode* target = NodeOf(parent);
    const QString targetPath = target ? target->Path() : QString();
    // A drop on the top has no target node: the path is empty and it counts as a folder.
    const bool onFolder = !target || target->IsFolder();
    // The formats are tried in a fixed order: message rows, then an address entry, then a node. A
    // payload that carries several formats is handled as the first one that matches.
    if (data && data->hasFormat(kMessageRowsMimeType)) {
        const std::optional<MessageRows> dragged = ParseMessageRows(data->data(kMessageRowsMimeType));
        // Message rows cannot be dropped on the top, and a payload that does not parse is refused.
        if (!target || !dragged)
            return false;
        const bool copy = action == Qt::CopyAction;
        QMetaObject::invokeMethod(
            this,
            [=, this, mailbox = dragged->mailbox, rows = dragged->rows] {
                Q_EMIT messagesDropped(mailbox, rows, targetPath, onFolder, copy);
            },
            Qt::QueuedConnection);
        return true;
    }
    if (data && data->hasFormat(kAddressEntryMimeType)) {
        const std::optional<AddressEntryDrag> entry = ParseAddressEntryDrag(data->data(kAddressEntryMimeType));
        if (!entry)
            return false;
        QMetaObject::invokeMethod(
            this, [=, this] { Q_EMIT addressEntryDropped(entry->nickname, entry->addresses, targetPath, onFolder); },
            Qt::QueuedConnection);
        return true;
    }
    if (!data || !data->hasFormat(kNodeMimeType))
        return false;
    const QString text = QString::fromUtf8(data->data(kNodeMimeType));
    // Any payload without the folder prefix is taken as a mailbox. The path is everything after
    // the two-character prefix.
    const bool folder = text.startsWith(QLatin1String("F\n"));
    const QString path = text.mid(2);
    QMetaObject::invokeMethod(
        this, [=, this] { Q_EMIT nodeDropped(path, folder, targetPath, onFolder); }, Qt::QueuedConnection);
    return true;
}

}  // namespace kiv
