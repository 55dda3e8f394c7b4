#pragma once

#include "store/gui/mailbox_tree_ui.h"
#include "store/mailbox_tree.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class QAction;
class QMenu;
class QTreeView;

namespace kiv {

class MailStore;
class MailboxTreeModel;

// The settings the mailbox tree window works with.
struct MailboxTreeSettings {
    bool singleClick = true;  // `Single`: a selected mailbox opens without a double click
    int openDelay = 150;      // `MailboxDelay`: milliseconds before a selected mailbox opens
    bool showTotal = false;   // `MbxShowTotal`
    bool showUnread = false;  // `MbxShowUnread`
    QString columnOrder = QStringLiteral("123456");  // [Position] `ColOrder` of the settings file
};

// The mailbox tree window: the folders and mailboxes with their counts, its pop-up menu,
// drops of messages, of nodes and of address book entries, and the opening of the mailbox the user picks, which the
// main window carries out on `mailboxActivated`.
class TFrmMailboxes : public QWidget {
    Q_OBJECT

public:
    // Without `ui` the program's dialogs are used.
    explicit TFrmMailboxes(MailStore& store, MailboxTreeUi* ui = nullptr, QWidget* parent = nullptr);
    ~TFrmMailboxes() override;

    void SetSettings(const MailboxTreeSettings& settings);
    // Builds the tree again and shows the open mailbox ("&Refresh").
    void Init();
    // Opens the folders on the open mailbox's path and selects it.
    void RevealFolder();

    MailboxTree& tree() { return tree_; }
    MailboxTreeModel& model() { return *model_; }
    QTreeView& view() { return *view_; }
    QMenu& menu() { return *menu_; }

Q_SIGNALS:
    void mailboxActivated(const QString& name);
    void countColumnsToggled(bool showTotal, bool showUnread);
    // The properties of a mailbox changed: its list columns, its password.
    void propertiesChanged(const QString& name);
    // The privacy label of the properties window was clicked.
    void privacyOptionsRequested();
    // An address book entry was dropped on the mailbox `mailboxName`, or on a folder (or the
    // empty space) where that mailbox was made for it.
    void addressEntryDropped(const QString& mailboxName, const QString& addresses);

private:
    void BuildMenu();
    QAction* AddAction(const QString& text, void (TFrmMailboxes::*slot)());
    void NewMailboxClick();
    void NewFolderClick();
    void RenameClick();
    void DeleteClick();
    void PropertiesClick();
    void EmptyTrashClick();
    void ShowCountsClick();
    void NewNode(bool folder);
    void Show(const TreeResult& result);
    void Select(const MailboxNode* node);
    MailboxNode* Current() const;
    void CurrentChanged();
    void RequestOpen();
    void OpenSelected();
    void ShowCountColumns();
    void RememberCurrent();
    void RestoreView();
    void ExpandAsTree(const MailboxNode& node);
    void DropMessages(const QString& mailbox, const QList<int>& rows, const QString& target, bool onFolder, bool copy);
    void DropNode(const QString& path, bool folder, const QString& target, bool onFolder);
    void DropAddressEntry(const QString& nickname, const QString& addresses, const QString& target, bool onFolder);
    void RenameInPlace(const QString& path, bool folder, const QString& name);

    MailStore& store_;
    std::unique_ptr<MailboxTreeUi> ownUi_;
    MailboxTreeUi* ui_;
    MailboxTree tree_;
    MailboxTreeModel* model_;
    QTreeView* view_;
    QMenu* menu_;
    QAction* showTotal_ = nullptr;
    QAction* showUnread_ = nullptr;
    QTimer openTimer_;
    MailboxTreeSettings settings_;
    QString current_;  // the selected node's path while the tree is rebuilt
    bool currentIsFolder_ = false;
};

}  // namespace kiv
