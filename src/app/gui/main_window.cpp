#include "app/gui/main_window.h"

#include "app/gui/start_up_dialogs.h"
#include "app/gui/tray_icon.h"
#include "app/settings.h"
#include "app/start_up.h"
#include "app/store_settings_of.h"
#include "app/window_layout.h"
#include "common/ini_file.h"
#include "platform/gui/desktop_services.h"
#include "platform/sound_player.h"
#include "store/mailbox_password.h"
#include "ui/gui/message_boxes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QWindowStateChangeEvent>

namespace kiv {
namespace {

// Each splitter pane's minimum size, also the floor for pane sizes loaded in DockWindows.
constexpr int kMinPaneWidth = 100;
constexpr int kMinPaneHeight = 75;
// The ini section under which the window's position is loaded and saved.
const QString kMainWindowSection = QStringLiteral("ApplicationWindow");
// The mailbox opened when none is named or the wanted one fails, and the one recorded in place of
// a password-protected mailbox.
const QString kInbox = QStringLiteral("In");
const QString kDialUpText = QStringLiteral("Dial-up connections are managed by the system on this platform.");

// A pane of the message dock, standing in for the list or the view until they are handed in.
QWidget* MakePane(const QString& name, QWidget* parent)
{
    // A framed empty label shows until SetPanes replaces it with the real list or view.
    auto* pane = new QLabel(parent);
    pane->setObjectName(name);
    pane->setMinimumSize(kMinPaneWidth, kMinPaneHeight);
    pane->setFrameShape(QFrame::StyledPanel);
    return pane;
}

Qt::DockWidgetArea DockArea(const QString& docked)
{
    // Only "DR", in any case, docks right; every other text, including "F" and an empty one, docks
    // left.
    return docked.compare(QLatin1String("DR"), Qt::CaseInsensitive) == 0 ? Qt::RightDockWidgetArea
                                                                         : Qt::LeftDockWidgetArea;
}

QString DockedText(QMainWindow* window, QDockWidget* dock)
{
    // Floating is tested first, so a floating dock saves "F" whatever area it last had; PlaceDock
    // floats it again.
    if (dock->isFloating())
        return QStringLiteral("F");
    return window->dockWidgetArea(dock) == Qt::RightDockWidgetArea ? QStringLiteral("DR") : QStringLiteral("DL");
}

void PlaceDock(QMainWindow* window, QDockWidget* dock, const QString& docked, bool visible)
{
    // Even a dock that will float is added to an area first, left unless the text is "DR".
    window->addDockWidget(DockArea(docked), dock);
    dock->setFloating(docked.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0);
    dock->setVisible(visible);
}

QDockWidget* MakeDock(const QString& title, const QString& name, QWidget* parent)
{
    auto* dock = new QDockWidget(title, parent);
    dock->setObjectName(name);
    return dock;
}

// Puts `pane` in the place of `*slot` in the splitter; the stand-in goes.
void ReplacePane(QSplitter* dock, QWidget*& slot, QWidget* pane)
{
    // A null pane, or the pane already in place, keeps what is there, so repeating SetPanes with
    // the same widgets changes nothing.
    if (!pane || pane == slot)
        return;
    // The pane's minimum size is raised to at least 100×75 but never lowered.
    pane->setMinimumSize(pane->minimumSize().expandedTo(QSize(kMinPaneWidth, kMinPaneHeight)));
    // replaceWidget hands back the old widget, which is deleted here. The slot then points at the
    // new pane, so later indexOf and size lookups find it.
    delete dock->replaceWidget(dock->indexOf(slot), pane);
    slot = pane;
}

// A status panel: what it shows (mailbox and account names, errors) is never read as markup.
QLabel* PlainLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString MessageCountText(qsizetype count)
{
    // Examples: 0 gives "No messages", 1 gives "1 message", 5 gives "5 messages".
    if (count == 0)
        return QStringLiteral("No messages");
    return count == 1 ? QStringLiteral("1 message") : QStringLiteral("%1 messages").arg(count);
}

TFrmMain::SoundPlay DesktopSoundPlayer()
{
    // Each play call makes a new SoundPlayer and returns what Play returns.
    return [](const QString& file) { return SoundPlayer().Play(file); };
}

}  // namespace

TFrmMain::TFrmMain(QWidget* parent, SoundPlay playSound)
    : QMainWindow(parent),
      playSound_(playSound ? std::move(playSound) : DesktopSoundPlayer()),
      storeUi_(this),
      store_(StoreSettings(), &storeUi_)
{
    setObjectName(QStringLiteral("TFrmMain"));
    setWindowTitle(QStringLiteral("KivMail"));
    setAcceptDrops(true);
    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName(QStringLiteral("TrayMenu"));
    // The menus are built first because the tool bar, the tray and BuildCommands all look up their
    // actions by command.
    menus_ = BuildMainMenus(menuBar(), trayMenu_);
    tray_ = new TrayIcon(trayMenu_, this);
    // Double-clicking the tray icon toggles between hiding and showing, as the menu command does.
    connect(tray_, &TrayIcon::doubleClicked, this, &TFrmMain::HideApplicationClick);
    setWindowIcon(TrayPicture(TrayFrame()));
    messageDock_ = new QSplitter(this);
    messageDock_->setObjectName(QStringLiteral("MessageDock"));
    messageDock_->setChildrenCollapsible(false);
    // Only a drag of the divider sets this flag, which lets StoreLayout save the pane sizes.
    connect(messageDock_, &QSplitter::splitterMoved, this, [this] { panesResized_ = true; });
    indexPane_ = MakePane(QStringLiteral("Index"), messageDock_);
    messagePane_ = MakePane(QStringLiteral("Msg"), messageDock_);
    mailboxDock_ = MakeDock(QStringLiteral("Mailboxes"), QStringLiteral("Mailboxes"), this);
    addressDock_ = MakeDock(QStringLiteral("Addresses"), QStringLiteral("Address"), this);
    BuildToolBar();
    BuildCommands();
    BuildStatusBar();
    ConnectStore();
    SetBusyLook(false);
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::Emits(MainCommand command, void (TFrmMain::*signal)())
{
    // The lambda emits the given signal through its member pointer each time the action triggers.
    Does(command, [this, signal] { Q_EMIT(this->*signal)(); });
}

void TFrmMain::Does(MainCommand command, std::function<void()> work)
{
    QAction* item = action(command);
    // Each call enables the action and adds one more connection, so wiring a command twice would
    // run its work twice.
    item->setEnabled(true);
    connect(item, &QAction::triggered, this, std::move(work));
}

void TFrmMain::Toggles(MainCommand command, std::function<void(bool)> work)
{
    QAction* item = action(command);
    // toggled fires for setChecked calls as well as clicks, which is why ApplySettings blocks it
    // for Online Operation.
    item->setCheckable(true);
    item->setEnabled(true);
    connect(item, &QAction::toggled, this, std::move(work));
}

// The commands whose work is here or a signal away; the rest wait for their part.
void TFrmMain::BuildCommands()
{
    Emits(MainCommand::NewMessage, &TFrmMain::newMessageRequested);
    Emits(MainCommand::CheckMail, &TFrmMain::checkMailRequested);
    Emits(MainCommand::SendQueued, &TFrmMain::sendQueuedRequested);
    Emits(MainCommand::Cancel, &TFrmMain::cancelRequested);
    // The File menu's Cancel and the tray's Cancel Operation both raise the same signal.
    Emits(MainCommand::CancelOperation, &TFrmMain::cancelRequested);
    Emits(MainCommand::Accounts, &TFrmMain::accountsRequested);
    Emits(MainCommand::QuickGuide, &TFrmMain::quickGuideRequested);
    Emits(MainCommand::Options, &TFrmMain::optionsRequested);
    Toggles(MainCommand::OnlineOperation, [this](bool on) { Q_EMIT onlineToggled(on); });
    // Disconnect Modem gets only its tips and no work, so it stays disabled.
    QAction* modem = action(MainCommand::DisconnectModem);
    modem->setToolTip(kDialUpText);
    modem->setStatusTip(kDialUpText);
    Does(MainCommand::HideApplication, [this] { HideApplicationClick(); });
    // Enabled only where a system tray exists, overriding the enable done by Does just above.
    action(MainCommand::HideApplication)->setEnabled(SystemTrayAvailable());
    Does(MainCommand::Exit, [this] { ExitClick(); });
    // Visibility flips on the dock's hidden state, whether it is docked or floating.
    Does(MainCommand::ToggleMailboxes, [this] { mailboxDock_->setVisible(mailboxDock_->isHidden()); });
    Does(MainCommand::MiniAddressList, [this] { addressDock_->setVisible(addressDock_->isHidden()); });
    Toggles(MainCommand::ShowToolbar, [this](bool on) { toolBar_->setVisible(on); });
    Toggles(MainCommand::PreviewPane, [this](bool on) { messagePane_->setVisible(on); });
    Does(MainCommand::ActivityLog, [this] { ShowActivityWindow(true); });
    // Disabled again right after wiring, until SetActivityWindow hands in a window.
    action(MainCommand::ActivityLog)->setEnabled(false);
    Does(MainCommand::OpenAttachments, [this] { OpenWithDesktop(store_.settings().attachmentFolder); });
    Does(MainCommand::WebSite, [] { OpenLink(QUrl(Settings().program.xUrl)); });
    Does(MainCommand::About, [this] {
        QMessageBox::about(this, QStringLiteral("About KivMail"),
                           QStringLiteral("KivMail ") + VersionText() + QStringLiteral("\n") + MailerName());
    });
    Does(MainCommand::EmptyTrash, [this] { EmptyTrash(); });
    Does(MainCommand::CompressMailbox, [this] { CompressClick(); });
    Does(MainCommand::DeleteMessage, [this] { DeleteClick(); });
    Does(MainCommand::MakeRead, [this] { store_.ToggleUnread(SelectedRows(), false); });
    Does(MainCommand::MakeUnread, [this] { store_.ToggleUnread(SelectedRows(), true); });
    Does(MainCommand::ClearMark, [this] { store_.SetMark(SelectedRows(), 0); });
    // The marks are connected directly rather than through Does, so their enabled state is left to
    // UpdateMailboxCommands.
    for (int mark = 1; mark <= 8; ++mark)
        connect(menus_.marks[mark - 1], &QAction::triggered, this, [this, mark] { store_.SetMark(SelectedRows(), mark); });
    // The tray menu shares these action objects with the File menu, so the enabled state and the
    // Hide/Show text stay the same in both. They follow Cancel Operation, which the table already
    // put there.
    trayMenu_->addAction(action(MainCommand::CheckMail));
    trayMenu_->addSeparator();
    trayMenu_->addAction(action(MainCommand::HideApplication));
    trayMenu_->addAction(action(MainCommand::Exit));
    // The mailbox commands start disabled, since no mailbox is open yet.
    UpdateMailboxCommands();
}

// The check and cancel buttons trade places while a run goes on; the other buttons are
// the menu commands themselves.
void TFrmMain::BuildToolBar()
{
    toolBar_ = addToolBar(QStringLiteral("Tools"));
    toolBar_->setObjectName(QStringLiteral("MainToolbar"));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The check and cancel buttons are their own actions, not the menu's, yet they raise the same
    // signals.
    checkButton_ = toolBar_->addAction(QStringLiteral("Check Mail"), this, &TFrmMain::checkMailRequested);
    checkButton_->setObjectName(QStringLiteral("CheckButton"));
    cancelButton_ = toolBar_->addAction(QStringLiteral("Cancel"), this, &TFrmMain::cancelRequested);
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    // These buttons are the menu actions themselves. Reply, Forward and Address Book, which
    // BuildCommands does not wire, stay disabled here too until another part connects them.
    for (MainCommand command : {MainCommand::SendQueued, MainCommand::NewMessage, MainCommand::Reply,
                                MainCommand::Forward, MainCommand::DeleteMessage, MainCommand::OnlineOperation,
                                MainCommand::ToggleMailboxes, MainCommand::AddressBook})
        toolBar_->addAction(action(command));
}

// Status text, run progress, the open mailbox's count and the running task's status.
void TFrmMain::BuildStatusBar()
{
    statusText_ = PlainLabel(QStringLiteral("StatusText"), this);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("RunProgress"));
    progress_->setMaximumWidth(160);
    progress_->setRange(0, 100);
    countsText_ = PlainLabel(QStringLiteral("CountsText"), this);
    taskStatus_ = PlainLabel(QStringLiteral("TaskStatus"), this);
    // Stretch 1 lets the status text take the free width, with the permanent panels kept at the
    // right.
    statusBar()->addWidget(statusText_, 1);
    statusBar()->addPermanentWidget(progress_);
    statusBar()->addPermanentWidget(countsText_);
    statusBar()->addPermanentWidget(taskStatus_);
}

void TFrmMain::ConnectStore()
{
    connect(&store_, &MailStore::statusText, this, &TFrmMain::SetStatusText);
    // Every change to the entries recounts them and re-enables the commands. The count panel is
    // emptied when no mailbox is open.
    const auto counted = [this] {
        SetCountsText(store_.isOpen() ? MessageCountText(store_.entries().size()) : QString());
        UpdateMailboxCommands();
    };
    connect(&store_, &MailStore::entriesReset, this, counted);
    connect(&store_, &MailStore::entryAdded, this, counted);
    connect(&store_, &MailStore::entriesRemoved, this, counted);
    connect(&store_, &MailStore::queryDelAttachChanged, this, [this](bool on) {
        // Without a StartUp handed in, the changed setting is dropped.
        if (startUp_)
            startUp_->settings().mail.queryDelAttach = on;
    });
}

// The commands on the open mailbox's messages need an open mailbox.
void TFrmMain::UpdateMailboxCommands()
{
    const bool open = store_.isOpen();
    for (MainCommand command : {MainCommand::CompressMailbox, MainCommand::DeleteMessage, MainCommand::MakeRead,
                                MainCommand::MakeUnread, MainCommand::ClearMark})
        action(command)->setEnabled(open);
    // The eight marks follow the same open-mailbox rule as the commands above.
    for (QAction* mark : menus_.marks)
        mark->setEnabled(open);
}

void TFrmMain::SetPanes(QWidget* list, QWidget* view, QWidget* tree)
{
    ReplacePane(messageDock_, indexPane_, list);
    ReplacePane(messageDock_, messagePane_, view);
    if (tree)
        mailboxDock_->setWidget(tree);
}

void TFrmMain::SetActivityWindow(QWidget* window, std::function<void()> showLogPage)
{
    activityWindow_ = window;
    showLogPage_ = std::move(showLogPage);
    // The log command is enabled only while a window is set, so passing null disables it again.
    action(MainCommand::ActivityLog)->setEnabled(window != nullptr);
}

void TFrmMain::SetSelectedRows(std::function<QList<int>()> selectedRows)
{
    selectedRows_ = std::move(selectedRows);
}

void TFrmMain::SetRunStarters(std::function<bool()> startCheck, std::function<bool(bool)> sendQueued)
{
    startCheck_ = std::move(startCheck);
    sendQueued_ = std::move(sendQueued);
}

void TFrmMain::SetScriptRunner(std::function<void(const QString&)> runScript)
{
    runScript_ = std::move(runScript);
}

void TFrmMain::SetCountsText(const QString& text)
{
    countsText_->setText(text);
}

QList<int> TFrmMain::SelectedRows() const
{
    // Without a provider the list is empty, so the row commands act on nothing.
    return selectedRows_ ? selectedRows_() : QList<int>();
}

void TFrmMain::CompressClick()
{
    // The list saves its columns before compressing, in the same order SaveInfo uses before
    // closing.
    Q_EMIT saveListColumnsRequested();
    store_.CompressOpen();
}

void TFrmMain::DeleteClick()
{
    store_.DeleteMessages(SelectedRows(), true, true);
}

// --- Start-up and shutdown ---

void TFrmMain::CreateDocks()
{
    // The splitter becomes the central widget, and both docks start on the left until DockWindows
    // places them from the settings.
    setCentralWidget(messageDock_);
    addDockWidget(Qt::LeftDockWidgetArea, mailboxDock_);
    addDockWidget(Qt::LeftDockWidgetArea, addressDock_);
}

void TFrmMain::SetBusy(bool busy)
{
    // A repeated state returns early, so each setOverrideCursor is matched by exactly one restore.
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TFrmMain::ApplySettings(const Settings& settings, const IniFile& ini)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a 1024×768 work area is assumed.
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect initial = DefaultMainWindowGeometry(screen ? screen->size() : work.size());
    setGeometry(LoadWindowPosition(ini, kMainWindowSection, initial.size(), work));
    // Maximizing is held back until ShowMainWindow.
    maximizeOnShow_ = settings.position.maximized;
    Q_EMIT settingsApplied(ini, work);
    {
        // The blocker stops toggled, and so onlineToggled, from firing while the saved state is
        // set.
        const QSignalBlocker quiet(action(MainCommand::OnlineOperation));
        action(MainCommand::OnlineOperation)->setChecked(settings.program.onLine);
    }
    action(MainCommand::ShowToolbar)->setChecked(settings.program.showToolbar);
    // toggled only fires on a change of state, so visibility is set directly as well.
    toolBar_->setVisible(settings.program.showToolbar);
    action(MainCommand::PreviewPane)->setChecked(settings.program.showPreview);
    messagePane_->setVisible(settings.program.showPreview);
    // Slot i takes desc[i], so desc[0] names mark 1 (Alt+1).
    for (size_t mark = 0; mark < menus_.marks.size(); ++mark)
        menus_.marks[mark]->setText(settings.marks.desc[mark]);
}

std::optional<QString> TFrmMain::AskPrivacyPassword()
{
    return AskPrivacyPasswordDialog(this);
}

// The folders exist by now: the store learns where the mailboxes are, then the tree is built.
void TFrmMain::RunWizard()
{
    Q_EMIT wizardRequested();
}

void TFrmMain::InitTemplates()
{
    if (messageWindows_.initTemplates)
        messageWindows_.initTemplates();
}

void TFrmMain::InitMailboxes()
{
    if (!startUp_)
        return;
    // The store gets its folders before the ready flag is set, which OpenMailbox and EmptyTrash
    // wait for.
    store_.SetSettings(StoreSettingsOf(startUp_->settings(), startUp_->paths()));
    mailboxesReady_ = true;
    Q_EMIT mailboxesInitRequested();
}

MailerAnswer TFrmMain::AskDefaultMailer()
{
    return AskDefaultMailerDialog(this);
}

void TFrmMain::ShowError(const QString& text)
{
    ShowErrorBox(this, text);
}

// DockAlign: 0 list above the view, 1 list left of it, 2 list below, 3 list right.
void TFrmMain::DockWindows(const Settings& settings)
{
    const Settings::Position& p = settings.position;
    // Example: DockAlign 3 gives a horizontal split with listFirst false, so the view sits left,
    // the list right, and the sizes are {view, list}.
    const bool sideBySide = p.dockAlign == 1 || p.dockAlign == 3;
    messageDock_->setOrientation(sideBySide ? Qt::Horizontal : Qt::Vertical);
    const bool listFirst = p.dockAlign == 0 || p.dockAlign == 1;
    // insertWidget moves a widget already in the splitter, so the two panes swap places rather
    // than being added twice.
    messageDock_->insertWidget(0, listFirst ? indexPane_ : messagePane_);
    messageDock_->insertWidget(1, listFirst ? messagePane_ : indexPane_);
    // Example: side by side with idxWidth 40, the list gets max(40, 100) = 100.
    const int list = std::max(sideBySide ? p.idxWidth : p.idxHeight, sideBySide ? kMinPaneWidth : kMinPaneHeight);
    const int view = std::max(sideBySide ? p.msgWidth : p.msgHeight, sideBySide ? kMinPaneWidth : kMinPaneHeight);
    messageDock_->setSizes(listFirst ? QList<int>{list, view} : QList<int>{view, list});
    PlaceDock(this, mailboxDock_, p.mbxDocked, p.mbxVisible);
    PlaceDock(this, addressDock_, p.adrDocked, p.adrVisible);
    // Widths and heights are applied in two passes, one per orientation.
    resizeDocks({mailboxDock_, addressDock_}, {p.mbxWidth, p.adrWidth}, Qt::Horizontal);
    resizeDocks({mailboxDock_, addressDock_}, {p.mbxHeight, p.adrHeight}, Qt::Vertical);
}

// A mailbox that cannot be opened (its password refused, its name unusable) leaves In open
// instead. Nothing is opened before the store knows the mail folder.
void TFrmMain::OpenMailbox(const QString& name)
{
    if (!mailboxesReady_)
        return;
    const QString wanted = name.isEmpty() ? kInbox : name;
    // Example: if "Work" fails, In is opened instead. If "in" itself fails, there is no second
    // try, and the result of the In fallback is not checked.
    if (!store_.Open(wanted) && wanted.compare(kInbox, Qt::CaseInsensitive) != 0)
        store_.Open(kInbox);
}

void TFrmMain::ShowAuxWindows(const Settings& settings)
{
    if (settings.program.errorVisible)
        ShowActivityWindow(true);
}

void TFrmMain::RevealCurrentMailbox()
{
    if (store_.isOpen())
        Q_EMIT revealMailboxRequested(store_.openName());
}

void TFrmMain::ShowMainWindow()
{
    if (maximizeOnShow_)
        showMaximized();
    else
        show();
    raise();
    activateWindow();
    // Focus goes to the list pane, the real list once SetPanes has run.
    indexPane_->setFocus();
}

void TFrmMain::ShowGuide()
{
    Q_EMIT quickGuideRequested();
}

void TFrmMain::OpenMessageWindow(const QString& mailto)
{
    if (messageWindows_.open)
        messageWindows_.open(mailto);
}

void TFrmMain::ShowMessageWindow()
{
    if (messageWindows_.show)
        messageWindows_.show();
}

bool TFrmMain::StartCheck()
{
    // A missing starter returns false, the same as a refused start.
    return startCheck_ && startCheck_();
}

bool TFrmMain::SendQueued(bool automatic)
{
    return sendQueued_ && sendQueued_(automatic);
}

void TFrmMain::LoadFilters()
{
    if (automation_.loadFilters)
        automation_.loadFilters();
}

void TFrmMain::InitUserButtons()
{
    if (automation_.initUserButtons)
        automation_.initUserButtons();
}

void TFrmMain::RunScriptFile(const QString& path)
{
    if (runScript_)
        runScript_(path);
}

void TFrmMain::ActivateMainWindow()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    // The shared Hide command gets its hide text back, undoing HideApplication's "S&how".
    action(MainCommand::HideApplication)->setText(QStringLiteral("&Hide Application"));
}

// Closing waits for the current work to finish, so that start-up completes first. Whoever
// asks for it means the program to end, even where closing would only hide it.
void TFrmMain::CloseMainWindow()
{
    // StartUp is told of the exit first; the close is queued so that it runs after the current
    // work finishes.
    if (startUp_)
        startUp_->RequestExit();
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TFrmMain::HideHint()
{
    if (hint_)
        hint_->close();
}

bool TFrmMain::HasSystemTray() const
{
    return SystemTrayAvailable();
}

void TFrmMain::HideApplication()
{
    hide();
    action(MainCommand::HideApplication)->setText(QStringLiteral("S&how Application"));
}

bool TFrmMain::CloseMessageWindows()
{
    // With no callback there is nothing to refuse, so the answer is true.
    return !messageWindows_.closeAll || messageWindows_.closeAll();
}

void TFrmMain::HideApplicationClick()
{
    if (isVisible())
        HideApplication();
    else
        ActivateMainWindow();
}

void TFrmMain::ExitClick()
{
    if (startUp_)
        startUp_->RequestExit();
    close();
}

void TFrmMain::CancelRuns()
{
    // A cancel is raised only while the busy look is on.
    if (busyLook_)
        Q_EMIT cancelRequested();
}

void TFrmMain::ShowShuttingDown()
{
    statusText_->setText(QStringLiteral("Shutting down..."));
    hide();
}

void TFrmMain::StoreLayout(Settings& settings)
{
    Settings::Position& p = settings.position;
    p.maximized = isMaximized();
    // Pane sizes are kept as loaded unless the user moved the divider.
    if (panesResized_) {
        const QList<int> sizes = messageDock_->sizes();
        const bool sideBySide = messageDock_->orientation() == Qt::Horizontal;
        (sideBySide ? p.idxWidth : p.idxHeight) = sizes.value(messageDock_->indexOf(indexPane_));
        (sideBySide ? p.msgWidth : p.msgHeight) = sizes.value(messageDock_->indexOf(messagePane_));
    }
    p.mbxDocked = DockedText(this, mailboxDock_);
    p.adrDocked = DockedText(this, addressDock_);
    p.mbxVisible = !mailboxDock_->isHidden();
    p.adrVisible = !addressDock_->isHidden();
    settings.program.onLine = action(MainCommand::OnlineOperation)->isChecked();
    settings.program.showToolbar = action(MainCommand::ShowToolbar)->isChecked();
    settings.program.showPreview = action(MainCommand::PreviewPane)->isChecked();
    settings.program.errorVisible = ActivityWindowVisible();
    // A mailbox opened with its password is not opened again without it.
    if (store_.isOpen()) {
        const std::optional<MailboxLocation> open = store_.Locate(store_.openName());
        // A protected mailbox is saved as In, so the next start does not open it. A mailbox that
        // cannot be located keeps its own name.
        settings.program.opened = open && IsMailboxProtected(open->dat()) ? kInbox : store_.openName();
    }
}

void TFrmMain::SaveWindowLayout(IniFile& ini)
{
    // normalGeometry saves the restored size even when the window is maximized.
    SaveWindowPosition(ini, kMainWindowSection, normalGeometry());
    Q_EMIT windowLayoutSaving(ini);
}

void TFrmMain::CloseAuxWindows()
{
    if (activityWindow_)
        activityWindow_->close();
    if (newMailAlert_)
        newMailAlert_->close();
}

void TFrmMain::EmptyTrash()
{
    if (mailboxesReady_)
        store_.EmptyTrash();
}

// The list saves its columns, then the open mailbox's index is saved and the mailbox is
// compressed when enough of it has been deleted.
void TFrmMain::SaveInfo()
{
    // With no mailbox open, the list is not asked to save its columns.
    if (!store_.isOpen())
        return;
    Q_EMIT saveListColumnsRequested();
    store_.Close();
}

void TFrmMain::EndProgram()
{
    // The quit is queued so the current handler returns first.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// --- Window events ---

void TFrmMain::closeEvent(QCloseEvent* event)
{
    // Without a StartUp the close is accepted; otherwise FormClose decides.
    if (!startUp_ || startUp_->FormClose())
        event->accept();
    else
        event->ignore();
}

// With MinToTray on, minimising hides the program to the tray.
void TFrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Only a window-state change that leaves the window minimized goes on.
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    // The hide is queued to run after the state change has been handled, and only with MinToTray
    // on and a tray available.
    if (startUp_ && startUp_->settings().program.minToTray && tray_->available())
        QMetaObject::invokeMethod(this, [this] { HideApplication(); }, Qt::QueuedConnection);
}

namespace {

QStringList LocalFiles(const QMimeData* data)
{
    QStringList files;
    if (!data)
        return files;
    for (const QUrl& url : data->urls()) {
        // URLs that are not local files are skipped, so a drop of web links alone yields an empty
        // list.
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

}  // namespace

void TFrmMain::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag is accepted only if it carries at least one local file.
    if (!LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFrmMain::dropEvent(QDropEvent* event)
{
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // Only the local file paths reach the listeners, in the order of the dropped URLs.
    Q_EMIT filesDropped(files);
}

}  // namespace kiv
