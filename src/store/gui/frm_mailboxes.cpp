/*
 * Shows a MailStore's mailbox tree in a tree view with a context menu, and turns user actions into
 * MailboxTree calls or signals. Each tree edit returns a TreeResult, which Show turns into a hint
 * and a new selection. Opening is delayed: a selection or activation disables dragging and starts
 * a single-shot timer, and only when the timer fires is the current mailbox emitted. Around a tree
 * reset, the current node's path is saved and then the expansion and selection are rebuilt.
 * Dropped messages are copied or moved by the store only when they come from the open mailbox.
 */
#include "store/gui/frm_mailboxes.h"

#include "store/address_entry_drag.h"
#include "store/gui/frm_mail_prop.h"
#include "store/gui/mailbox_tree_model.h"
#include "store/mail_store.h"

#include <QHeaderView>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace kiv {
namespace {

constexpr int kCountColumnWidth = 36;
constexpr int kMinOpenDelay = 100;
constexpr int kMaxOpenDelay = 1000;

const QString kMessagesOnFolder =
    QStringLiteral("Messages cannot be placed in folders\r- please drop message on mailbox");

}  // namespace

// When no ui is given, a DialogTreeUi owned by this widget handles every prompt, error and hint.
TFrmMailboxes::TFrmMailboxes(MailStore& store, MailboxTreeUi* ui, QWidget* parent)
    : QWidget(parent),
      store_(store),
      ownUi_(ui ? nullptr : std::make_unique<DialogTreeUi>(this)),
      ui_(ui ? ui : ownUi_.get()),
      tree_(store),
      model_(new MailboxTreeModel(tree_, this)),
      view_(new QTreeView(this)),
      menu_(new QMenu(this))
{
    setWindowTitle(QStringLiteral("Mailboxes"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    view_->setModel(model_);
    view_->setUniformRowHeights(true);
    view_->setDragEnabled(true);
    view_->setAcceptDrops(true);
    view_->setDropIndicatorShown(true);
    view_->setDragDropMode(QAbstractItemView::DragDrop);
    // Drops land on items rather than between them, and moving is the default action.
    view_->setDragDropOverwriteMode(true);
    view_->setDefaultDropAction(Qt::MoveAction);
    view_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = view_->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(MailboxTreeModel::NameColumn, QHeaderView::Stretch);
    for (int column : {MailboxTreeModel::TotalColumn, MailboxTreeModel::UnreadColumn}) {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        // The count columns keep a fixed width: 36 pixels, or the header's size hint if that is
        // wider.
        header->resizeSection(column, std::max(kCountColumnWidth, header->sectionSizeHint(column)));
    }
    openTimer_.setSingleShot(true);
    BuildMenu();
    // Shows or hides the count columns from settings_ as it stands until SetSettings is called.
    ShowCountColumns();

    connect(&openTimer_, &QTimer::timeout, this, &TFrmMailboxes::OpenSelected);
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, &TFrmMailboxes::CurrentChanged);
    connect(view_, &QTreeView::activated, this, &TFrmMailboxes::RequestOpen);
    // Expansion state is stored in the tree nodes, so RestoreView can rebuild it after a reset.
    connect(view_, &QTreeView::expanded, this, [this](const QModelIndex& index) { tree_.SetExpanded(model_->NodeOf(index), true); });
    connect(view_, &QTreeView::collapsed, this, [this](const QModelIndex& index) { tree_.SetExpanded(model_->NodeOf(index), false); });
    connect(view_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(view_->viewport()->mapToGlobal(at)); });
    connect(&tree_, &MailboxTree::expandRequested, this, [this](const MailboxNode* node) { view_->expand(model_->IndexOf(node)); });
    // The current node is remembered by path before a reset, because model indexes do not survive
    // one.
    connect(&tree_, &MailboxTree::aboutToReset, this, &TFrmMailboxes::RememberCurrent);
    connect(&tree_, &MailboxTree::reset, this, &TFrmMailboxes::RestoreView);
    connect(model_, &MailboxTreeModel::messagesDropped, this, &TFrmMailboxes::DropMessages);
    connect(model_, &MailboxTreeModel::nodeDropped, this, &TFrmMailboxes::DropNode);
    connect(model_, &MailboxTreeModel::addressEntryDropped, this, &TFrmMailboxes::DropAddressEntry);
    connect(model_, &MailboxTreeModel::renameRequested, this, &TFrmMailboxes::RenameInPlace);
}

TFrmMailboxes::~TFrmMailboxes() = default;

QAction* TFrmMailboxes::AddAction(const QString& text, void (TFrmMailboxes::*slot)())
{
    QAction* action = menu_->addAction(text);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void TFrmMailboxes::BuildMenu()
{
    AddAction(QStringLiteral("New &Mailbox"), &TFrmMailboxes::NewMailboxClick);
    AddAction(QStringLiteral("New &Folder"), &TFrmMailboxes::NewFolderClick);
    menu_->addSeparator();
    AddAction(QStringLiteral("Re&name"), &TFrmMailboxes::RenameClick);
    AddAction(QStringLiteral("&Delete"), &TFrmMailboxes::DeleteClick);
    menu_->addSeparator();
    QAction* properties = AddAction(QStringLiteral("&Properties..."), &TFrmMailboxes::PropertiesClick);
    AddAction(QStringLiteral("&Refresh"), &TFrmMailboxes::Init);
    menu_->addSeparator();
    AddAction(QStringLiteral("Empty &Trash"), &TFrmMailboxes::EmptyTrashClick);
    menu_->addSeparator();
    showTotal_ = AddAction(QStringLiteral("Show &Total Messages"), &TFrmMailboxes::ShowCountsClick);
    showUnread_ = AddAction(QStringLiteral("Show &Unread Messages"), &TFrmMailboxes::ShowCountsClick);
    for (QAction* toggle : {showTotal_, showUnread_})
        toggle->setCheckable(true);
    // Properties is enabled only when the current node is a mailbox; this is checked each time the
    // menu opens.
    connect(menu_, &QMenu::aboutToShow, this, [this, properties] {
        const MailboxNode* node = Current();
        properties->setEnabled(node && !node->IsFolder());
    });
}

void TFrmMailboxes::SetSettings(const MailboxTreeSettings& settings)
{
    settings_ = settings;
    // The open delay is clamped to 100 to 1000 ms. For example, 50 becomes 100 and 5000 becomes
    // 1000.
    settings_.openDelay = std::clamp(settings.openDelay, kMinOpenDelay, kMaxOpenDelay);
    showTotal_->setChecked(settings_.showTotal);
    showUnread_->setChecked(settings_.showUnread);
    ShowCountColumns();
}

void TFrmMailboxes::Init()
{
    const QString error = tree_.Init();
    // tree_.Init returns an error text, which is empty on success.
    if (!error.isEmpty())
        ui_->ShowError(error);
    RevealFolder();
}

void TFrmMailboxes::RevealFolder()
{
    // This acts only when a mailbox is open and the tree has a node for it.
    MailboxNode* node = store_.isOpen() ? tree_.Find(store_.openName()) : nullptr;
    if (!node)
        return;
    // Every ancestor is expanded except the root, the one node without a parent.
    for (MailboxNode* folder = node->parent; folder && folder->parent; folder = folder->parent)
        tree_.SetExpanded(folder, true);
    Select(node);
    view_->scrollTo(model_->IndexOf(node));
}

MailboxNode* TFrmMailboxes::Current() const
{
    return model_->NodeOf(view_->currentIndex());
}

// Selecting a node by the program neither opens it nor takes its highlight away.
void TFrmMailboxes::Select(const MailboxNode* node)
{
    // With signals blocked, currentChanged never reaches CurrentChanged. The view is therefore not
    // told of the change, so its viewport is repainted by hand.
    const QSignalBlocker quiet(view_->selectionModel());
    view_->setCurrentIndex(model_->IndexOf(node));
    view_->viewport()->update();
}

void TFrmMailboxes::CurrentChanged()
{
    // A node becoming current by the user's choice loses its tag.
    tree_.Untag(Current());
    if (settings_.singleClick)
        RequestOpen();
}

// Quick successive selections restart the timer, so only the last one opens.
void TFrmMailboxes::RequestOpen()
{
    // Dragging stays off from the request until OpenSelected runs.
    view_->setDragEnabled(false);
    openTimer_.start(settings_.openDelay);
}

void TFrmMailboxes::OpenSelected()
{
    const MailboxNode* node = Current();
    // Folders and the mailbox that is already open are not emitted again. Dragging comes back on
    // in every case.
    if (node && !node->IsFolder() && !tree_.IsOpen(*node))
        Q_EMIT mailboxActivated(node->Path());
    view_->setDragEnabled(true);
}

void TFrmMailboxes::RememberCurrent()
{
    const MailboxNode* node = Current();
    current_ = node ? node->Path() : QString();
    // The folder flag is kept alongside the path because Find tells folders and mailboxes apart by
    // it.
    currentIsFolder_ = node && node->IsFolder();
}

void TFrmMailboxes::RestoreView()
{
    // Folders are expanded from their stored flags first, and only then is the saved node
    // selected.
    ExpandAsTree(tree_.root());
    if (!current_.isEmpty())
        Select(tree_.Find(current_, currentIsFolder_));
}

void TFrmMailboxes::ExpandAsTree(const MailboxNode& node)
{
    for (const auto& child : node.children) {
        // Only folders marked expanded are opened, and recursion goes only into those, so children
        // of a collapsed folder are left alone.
        if (child->IsFolder() && child->expanded) {
            view_->expand(model_->IndexOf(child.get()));
            ExpandAsTree(*child);
        }
    }
}

void TFrmMailboxes::Show(const TreeResult& result)
{
    if (!result.hint.isEmpty())
        ui_->Hint(result.hint);
    if (result.ok && !result.path.isEmpty()) {
        const MailboxNode* node = tree_.Find(result.path);
        // The result path is looked up as a mailbox first, then as a folder.
        Select(node ? node : tree_.Find(result.path, true));
    }
}

void TFrmMailboxes::NewNode(bool folder)
{
    const std::optional<QString> name =
        folder ? ui_->AskName(QStringLiteral("New folder name"), QStringLiteral("Please enter the new folder name:"),
                              QStringLiteral("New Folder"))
               : ui_->AskName(QStringLiteral("New mailbox name"), QStringLiteral("Please enter the new mailbox name:"),
                              QStringLiteral("New Mailbox"));
    if (name)
        Show(folder ? tree_.NewFolder(Current(), *name) : tree_.NewMailbox(Current(), *name));
}

void TFrmMailboxes::NewMailboxClick()
{
    NewNode(false);
}

void TFrmMailboxes::NewFolderClick()
{
    NewNode(true);
}

void TFrmMailboxes::RenameClick()
{
    MailboxNode* node = Current();
    if (!node)
        return;
    // A system node is not prompted for a name; Rename gets an empty one, and its result is shown
    // as usual.
    if (node->IsSystem()) {
        Show(tree_.Rename(node, QString()));
        return;
    }
    const std::optional<QString> name =
        ui_->AskName(QStringLiteral("Rename mailbox"), QStringLiteral("Please enter the new mailbox name:"), node->text);
    if (name)
        Show(tree_.Rename(node, *name));
}

void TFrmMailboxes::RenameInPlace(const QString& path, bool folder, const QString& name)
{
    // This comes from the model's in-place editor; a path that is no longer found is ignored.
    if (MailboxNode* node = tree_.Find(path, folder))
        Show(tree_.Rename(node, name));
}

void TFrmMailboxes::DeleteClick()
{
    if (MailboxNode* node = Current())
        Show(tree_.Delete(node, [this](const QString& question) { return ui_->Confirm(question); }));
}

void TFrmMailboxes::PropertiesClick()
{
    const MailboxNode* node = Current();
    // Only a mailbox that the store can locate gets a properties dialog.
    const std::optional<MailboxLocation> box = node && !node->IsFolder() ? store_.Locate(node->Path()) : std::nullopt;
    if (!box)
        return;
    // The dialog is modal and lives on the stack. settings_.columnOrder serves as the order for a
    // mailbox without its own columns.
    TFrmMailProp properties(*box, settings_.columnOrder, *ui_, this);
    connect(&properties, &TFrmMailProp::privacyOptionsRequested, this, &TFrmMailboxes::privacyOptionsRequested);
    // propertiesChanged is emitted only on acceptance, which a locked dialog never reaches.
    if (properties.exec() == QDialog::Accepted)
        Q_EMIT propertiesChanged(box->name());
}

void TFrmMailboxes::EmptyTrashClick()
{
    store_.EmptyTrash();
}

void TFrmMailboxes::ShowCountsClick()
{
    // Both menu toggles share this slot, and it reads both states each time.
    settings_.showTotal = showTotal_->isChecked();
    settings_.showUnread = showUnread_->isChecked();
    ShowCountColumns();
    Q_EMIT countColumnsToggled(settings_.showTotal, settings_.showUnread);
}

void TFrmMailboxes::ShowCountColumns()
{
    view_->setColumnHidden(MailboxTreeModel::TotalColumn, !settings_.showTotal);
    view_->setColumnHidden(MailboxTreeModel::UnreadColumn, !settings_.showUnread);
    model_->SetCountColumns(settings_.showTotal, settings_.showUnread);
}

void TFrmMailboxes::DropMessages(const QString& mailbox, const QList<int>& rows, const QString& target, bool onFolder,
                                 bool copy)
{
    // Messages can only go onto mailboxes; a drop on a folder just shows a hint.
    if (onFolder) {
        ui_->Hint(kMessagesOnFolder);
        return;
    }
    // The rows belong to the open mailbox, so drops from any other mailbox, compared ignoring
    // case, are ignored.
    if (!store_.isOpen() || store_.openName().compare(mailbox, Qt::CaseInsensitive) != 0)
        return;
    if (copy)
        store_.CopyMessages(rows, target);
    else
        store_.MoveMessages(rows, target);
}

void TFrmMailboxes::DropNode(const QString& path, bool folder, const QString& target, bool onFolder)
{
    MailboxNode* node = tree_.Find(path, folder);
    // An empty target, meaning a drop on empty space, passes null to Move.
    if (node)
        Show(tree_.Move(node, target.isEmpty() ? nullptr : tree_.Find(target, onFolder)));
}

// On a folder or the empty space a mailbox named after the entry is made there first.
void TFrmMailboxes::DropAddressEntry(const QString& nickname, const QString& addresses, const QString& target,
                                     bool onFolder)
{
    QString mailbox = target;
    if (onFolder) {
        // The new mailbox goes under the target folder, or null for empty space, and is named by
        // DroppedEntryMailboxName.
        const TreeResult made = tree_.NewMailbox(target.isEmpty() ? nullptr : tree_.Find(target, true),
                                                 DroppedEntryMailboxName(nickname));
        Show(made);
        // If creating it fails, its hint has already been shown and nothing is emitted.
        if (!made.ok)
            return;
        mailbox = made.path;
    }
    // Emitted with either the mailbox dropped on or the one just created.
    Q_EMIT addressEntryDropped(mailbox, addresses);
}

}  // namespace kiv
