/*
 * Builds the main window's menus from one ordered table. Each line is routed to its menu by path,
 * and sub-menus are made on first use under their parent. A line then becomes either a disabled
 * QAction, stored by its command, or a separator. After the table, the Mark sub-menu gets eight
 * numbered marks and the Tools menu gets the Quick Run sub-menu. Quick Run is placed through the
 * stored Setup Script Buttons action, so both steps depend on the table having run first.
 */
#include "app/gui/main_commands.h"

#include "automation/script_buttons.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace kiv {
namespace {

// A path that names no bar menu: MenuOf returns the tray menu it is given rather than making one.
constexpr char kTray[] = "Tray";

// One line of a menu: its menu's path ("&File", "M&essage/&Mark", or the tray's), its
// command, text and shortcut. A line without text is a separator.
struct MenuLine {
    const char* menu;
    MainCommand command;
    const char* text;
    const char* shortcut;
};

using C = MainCommand;
// Items appear in each menu in table order. A separator line repeats the command above it only to
// fill the field and is never stored. "M&essage/&Mark" enters the Message menu where its first
// line falls, after Make Read, because MenuOf adds a sub-menu on first use.
const MenuLine kMenuLines[] = {
    {"&File", C::NewMessage, "New &Message", "Ctrl+N"},
    {"&File", C::CheckMail, "Check for &New Mail", "F5"},
    {"&File", C::SendQueued, "Send &Queued Messages", "F6"},
    {"&File", C::Cancel, "&Cancel", ""},
    {"&File", C::Cancel, nullptr, nullptr},
    {"&File", C::OnlineOperation, "Online Ope&ration", ""},
    {"&File", C::DisconnectModem, "&Disconnect Modem", ""},
    {"&File", C::ViewServer, "View Messages on &Server", "F9"},
    {"&File", C::ViewServer, nullptr, nullptr},
    {"&File", C::Print, "&Print...", "Ctrl+P"},
    {"&File", C::Print, nullptr, nullptr},
    {"&File", C::HideApplication, "&Hide Application", ""},
    {"&File", C::Exit, "E&xit", "Alt+X"},
    {"&Edit", C::CopyMessage, "&Copy Message", "Ctrl+C"},
    {"&Edit", C::CutMessage, "Cu&t Message", "Ctrl+X"},
    {"&Edit", C::PasteMessage, "&Paste Message", "Ctrl+V"},
    {"&Edit", C::PasteMessage, nullptr, nullptr},
    {"&Edit", C::SelectAll, "Select &All", "Ctrl+A"},
    {"&Edit", C::FindMessages, "&Find Messages...", "Ctrl+F"},
    {"&View", C::PreviewPane, "Show Pre&view Pane", ""},
    {"&View", C::FullHeaders, "View Full &Headers", "Ctrl+H"},
    {"&View", C::ZoomMessage, "Zoom &Message Window", ""},
    {"&View", C::FastReading, "Enable Fast &Reading", ""},
    {"&View", C::FastReading, nullptr, nullptr},
    {"&View", C::NextMessage, "&Next Message", "Ctrl+Down"},
    {"&View", C::PreviousMessage, "Pr&evious Message", "Ctrl+Up"},
    {"&View", C::PreviousMessage, nullptr, nullptr},
    {"&View", C::ToggleMailboxes, "Toggle &Mailboxes", "F3"},
    {"&View", C::MiniAddressList, "Mini Address &List...", ""},
    {"&View", C::ShowToolbar, "&Show Toolbar", ""},
    {"&View", C::ActivityLog, "&Progress and Error Messages", "F2"},
    {"&View", C::PrivacySheet, "Activate &Privacy Sheet", ""},
    {"&Mailbox", C::NewMailbox, "New Mail&box", ""},
    {"&Mailbox", C::NewFolder, "New &Folder", ""},
    {"&Mailbox", C::MailboxProperties, "Mailbox &Properties...", ""},
    {"&Mailbox", C::RefreshMailboxes, "R&efresh List of Mailboxes", ""},
    {"&Mailbox", C::RefreshMailboxes, nullptr, nullptr},
    {"&Mailbox", C::CompressMailbox, "&Compress Mailbox", ""},
    {"&Mailbox", C::EmptyTrash, "Empty &Trash", ""},
    {"&Mailbox", C::OpenAttachments, "Open Attachments &Folder", ""},
    {"&Mailbox", C::OpenAttachments, nullptr, nullptr},
    {"&Mailbox", C::BackupMailboxes, "&Backup Mailboxes...", ""},
    {"&Mailbox", C::RestoreMailboxes, "&Restore Mailboxes...", ""},
    {"M&essage", C::Reply, "&Reply", "Ctrl+R"},
    {"M&essage", C::ReplyToAll, "Reply to &all", ""},
    {"M&essage", C::Forward, "For&ward", "Ctrl+W"},
    {"M&essage", C::Bounce, "&Bounce", "Ctrl+B"},
    {"M&essage", C::EditMessage, "&Edit Message", "Ctrl+E"},
    {"M&essage", C::EditMessage, nullptr, nullptr},
    {"M&essage", C::DeleteMessage, "&Delete Message", "Del"},
    {"M&essage", C::MakeUnread, "Make &Unread", "Ctrl+["},
    {"M&essage", C::MakeRead, "Make &Read", "Ctrl+]"},
    {"M&essage/&Mark", C::ClearMark, "&Clear mark", "Alt+0"},
    {"M&essage", C::MakeRead, nullptr, nullptr},
    {"M&essage", C::EncryptMessage, "&Encrypt Message", ""},
    {"M&essage", C::DecryptPermanently, "Decrypt Message &Permanently", ""},
    {"&Tools", C::Accounts, "&Accounts Setup...", "F7"},
    {"&Tools", C::Options, "&Options...", "F8"},
    {"&Tools", C::FiltersAndScripts, "Filters and &Scripts...", "F4"},
    {"&Tools", C::SetupScriptButtons, "&Setup Script Buttons...", ""},
    {"&Tools", C::AddressBook, "Address &Book...", "Ctrl+K"},
    {"&Help", C::Contents, "&Contents", "F1"},
    {"&Help", C::QuickGuide, "&Quick Guide...", "Ctrl+F1"},
    {"&Help", C::WebSite, "&Web Site...", ""},
    {"&Help", C::WebSite, nullptr, nullptr},
    {"&Help", C::About, "&About...", ""},
    {kTray, C::CancelOperation, "Cancel &Operation", ""},
};

// Finds or makes the menu of a path; the tray's pop-up menu stands for its own path.
QMenu* MenuOf(const QString& path, QMenuBar* bar, QMenu* trayMenu, std::map<QString, QMenu*>& made)
{
    // The tray path is checked first, so it never enters `made` and never reaches the bar.
    if (path == QLatin1String(kTray))
        return trayMenu;
    // operator[] inserts a null entry for an unseen path; the test treats that as "not made yet",
    // and the assignment below overwrites it.
    if (QMenu* menu = made[path])
        return menu;
    // The text after the last slash is the sub-menu's title, and the part before it is found or
    // made first by recursion. For example, "M&essage/&Mark" becomes "&Mark" under "M&essage",
    // while a path with no slash goes straight onto the bar.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    QMenu* menu = slash < 0 ? bar->addMenu(path)
                            : MenuOf(path.left(slash), bar, trayMenu, made)->addMenu(path.mid(slash + 1));
    made[path] = menu;
    return menu;
}

void AddMarks(QMenu* marks, MainMenus& menus)
{
    marks->addSeparator();
    // Marks 1 to 8 fill slots 0 to 7 with shortcuts Alt+1 to Alt+8, all disabled until a mailbox
    // is open.
    for (int mark = 1; mark <= 8; ++mark) {
        QAction* action = marks->addAction(QString::number(mark));
        action->setShortcut(QKeySequence(QStringLiteral("Alt+%1").arg(mark)));
        action->setEnabled(false);
        menus.marks[mark - 1] = action;
    }
}

void AddQuickRun(QMenu* tools, MainMenus& menus)
{
    menus.quickRun = new QMenu(QStringLiteral("Script &Quick Run"), tools);
    menus.quickRun->setObjectName(QStringLiteral("QuickRunMenu"));
    menus.quickRun->setEnabled(false);
    // insertMenu puts the sub-menu just before the Setup Script Buttons item; at() throws if the
    // table has no such action.
    tools->insertMenu(menus.actions.at(MainCommand::SetupScriptButtons), menus.quickRun);
    for (int slot = 0; slot < int(menus.quickRunItems.size()); ++slot) {
        // The slot's digit serves both as the item's mnemonic and as its Ctrl shortcut, so slot 9
        // reads "&0" with Ctrl+0.
        const int digit = ButtonDigit(slot);
        QAction* item = menus.quickRun->addAction(QStringLiteral("&%1").arg(digit));
        item->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(digit)));
        item->setEnabled(false);
        menus.quickRunItems[size_t(slot)] = item;
    }
}

}  // namespace

MainMenus BuildMainMenus(QMenuBar* bar, QMenu* trayMenu)
{
    MainMenus menus;
    std::map<QString, QMenu*> made;
    for (const MenuLine& line : kMenuLines) {
        QMenu* menu = MenuOf(QLatin1String(line.menu), bar, trayMenu, made);
        // A null text marks a separator; its shortcut and command are never read.
        if (!line.text) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QLatin1String(line.text));
        // An empty shortcut string gives an empty QKeySequence, so the item has no shortcut.
        action->setShortcut(QKeySequence(QLatin1String(line.shortcut)));
        action->setEnabled(false);
        // Only lines with text land in the map, which the window later uses to look up each
        // command's action.
        menus.actions[line.command] = action;
    }
    // at() throws if the table has no line under this path; the same holds for "&Tools" below.
    AddMarks(made.at(QStringLiteral("M&essage/&Mark")), menus);
    AddQuickRun(made.at(QStringLiteral("&Tools")), menus);
    return menus;
}

}  // namespace kiv
