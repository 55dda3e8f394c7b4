#pragma once

#include "automation/script_buttons.h"

#include <QString>
#include <array>
#include <map>

class QAction;
class QMenu;
class QMenuBar;

namespace kiv {

// The commands of the main window's menus. Each is one QAction, found by its command; the
// window enables and connects those whose work is there, the others stay disabled until the
// part of the program that does their work connects them.
enum class MainCommand {
    // File
    NewMessage, CheckMail, SendQueued, Cancel, OnlineOperation, DisconnectModem, ViewServer, Print,
    HideApplication, Exit,
    // Edit
    CopyMessage, CutMessage, PasteMessage, SelectAll, FindMessages,
    // View
    PreviewPane, FullHeaders, ToggleMailboxes, MiniAddressList, ShowToolbar, NextMessage, PreviousMessage,
    ZoomMessage, FastReading, ActivityLog, PrivacySheet,
    // Mailbox
    NewMailbox, NewFolder, MailboxProperties, RefreshMailboxes, CompressMailbox, EmptyTrash,
    OpenAttachments, BackupMailboxes, RestoreMailboxes,
    // Message
    Reply, ReplyToAll, Forward, Bounce, EditMessage, DeleteMessage, MakeRead, MakeUnread, ClearMark,
    EncryptMessage, DecryptPermanently,
    // Tools
    Accounts, Options, FiltersAndScripts, SetupScriptButtons, AddressBook,
    // Help
    Contents, QuickGuide, WebSite, About,
    // The tray icon's pop-up menu
    CancelOperation,
};

struct MainMenus {
    std::map<MainCommand, QAction*> actions;
    // The eight markings of the "&Mark" sub-menu (Alt+1 to Alt+8), below "&Clear mark";
    // their texts come with the settings.
    std::array<QAction*, 8> marks{};
    // "Script &Quick Run", below "Filters and &Scripts...": one item per user button, slot
    // 0 … 9 captioned "&1" … "&0" (Ctrl+1 … Ctrl+0). The menu and its items start disabled.
    QMenu* quickRun = nullptr;
    std::array<QAction*, ScriptButtons::kSlots> quickRunItems{};
};

// The menu bar's menus ("&File" to "&Help") with their commands in order, and the tray
// icon's pop-up menu. Every command starts disabled.
MainMenus BuildMainMenus(QMenuBar* bar, QMenu* trayMenu);

}  // namespace kiv
