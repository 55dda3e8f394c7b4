#include "app/gui/main_window.h"

#include "app/gui/start_up_dialogs.h"
#include "common/ini_file.h"
#include "app/settings.h"
#include "app/start_up.h"
#include "app/window_layout.h"
#include "platform/gui/desktop_services.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>

namespace kiv {
namespace {

constexpr int kMinPaneWidth = 100;
constexpr int kMinPaneHeight = 75;
const QString kMainWindowSection = QStringLiteral("ApplicationWindow");

// A pane of the message dock, standing in for the list or the view.
QWidget* MakePane(const QString& name, QWidget* parent)
{
    auto* pane = new QLabel(parent);
    pane->setObjectName(name);
    pane->setMinimumSize(kMinPaneWidth, kMinPaneHeight);
    pane->setFrameShape(QFrame::StyledPanel);
    return pane;
}

Qt::DockWidgetArea DockArea(const QString& docked)
{
    return docked.compare(QLatin1String("DR"), Qt::CaseInsensitive) == 0 ? Qt::RightDockWidgetArea
                                                                         : Qt::LeftDockWidgetArea;
}

QString DockedText(QMainWindow* window, QDockWidget* dock)
{
    if (dock->isFloating())
        return QStringLiteral("F");
    return window->dockWidgetArea(dock) == Qt::RightDockWidgetArea ? QStringLiteral("DR") : QStringLiteral("DL");
}

void PlaceDock(QMainWindow* window, QDockWidget* dock, const QString& docked, bool visible)
{
    window->addDockWidget(DockArea(docked), dock);
    dock->setFloating(docked.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0);
    dock->setVisible(visible);
}

}  // namespace

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TFrmMain"));
    setWindowTitle(QStringLiteral("KivMail"));
    BuildMenus();
    statusText_ = new QLabel(this);
    progress_ = new QProgressBar(this);
    progress_->setMaximumWidth(160);
    progress_->setTextVisible(false);
    statusBar()->addWidget(statusText_, 1);
    statusBar()->addPermanentWidget(progress_);
}

QMenu* TFrmMain::AddMenu(const QString& title, const QStringList& laterItems)
{
    QMenu* menu = menuBar()->addMenu(title);
    for (const QString& item : laterItems)
        menu->addAction(item)->setEnabled(false);
    return menu;
}

// Commands whose work arrives with later parts of the program stay disabled until then.
void TFrmMain::BuildMenus()
{
    QMenu* file = AddMenu(QStringLiteral("&File"), {QStringLiteral("&New Message"), QStringLiteral("Check for &New Mail"),
                                                    QStringLiteral("Send &Queued Messages"), QStringLiteral("&Cancel"),
                                                    QStringLiteral("Cancel &Operation"), QStringLiteral("Online Ope&ration")});
    file->addSeparator();
    hideApplication_ = file->addAction(QStringLiteral("&Hide Application"), this, &TFrmMain::HideApplicationClick);
    hideApplication_->setEnabled(SystemTrayAvailable());
    file->addAction(QStringLiteral("E&xit"), this, &TFrmMain::ExitClick);
    AddMenu(QStringLiteral("&Edit"), {QStringLiteral("&Copy"), QStringLiteral("Select &All"), QStringLiteral("&Find...")});
    AddMenu(QStringLiteral("&View"), {QStringLiteral("&Preview Pane"), QStringLiteral("&Full Headers"),
                                      QStringLiteral("&Activity Log")});
    AddMenu(QStringLiteral("&Mailbox"), {QStringLiteral("&New Mailbox..."), QStringLiteral("&Compress Mailbox"),
                                         QStringLiteral("Empty &Trash")});
    AddMenu(QStringLiteral("M&essage"), {QStringLiteral("&Reply"), QStringLiteral("Reply to &All"),
                                         QStringLiteral("&Forward"), QStringLiteral("&Bounce"), QStringLiteral("&Delete")});
    AddMenu(QStringLiteral("&Tools"), {QStringLiteral("&Accounts..."), QStringLiteral("&Options..."),
                                       QStringLiteral("A&ssistants..."), QStringLiteral("Address &Book"),
                                       QStringLiteral("&Scripts")});
    QMenu* help = AddMenu(QStringLiteral("&Help"), {});
    help->addAction(QStringLiteral("&About KivMail"), this, [this] {
        QMessageBox::about(this, QStringLiteral("About KivMail"),
                           QStringLiteral("KivMail ") + VersionText() + QStringLiteral("\n") + MailerName());
    });
}

void TFrmMain::CreateDocks()
{
    messageDock_ = new QSplitter(this);
    messageDock_->setObjectName(QStringLiteral("MessageDock"));
    messageDock_->setChildrenCollapsible(false);
    connect(messageDock_, &QSplitter::splitterMoved, this, [this] { panesResized_ = true; });
    indexPane_ = MakePane(QStringLiteral("Index"), messageDock_);
    messagePane_ = MakePane(QStringLiteral("Msg"), messageDock_);
    setCentralWidget(messageDock_);
    mailboxDock_ = new QDockWidget(QStringLiteral("Mailboxes"), this);
    mailboxDock_->setObjectName(QStringLiteral("Mailboxes"));
    addressDock_ = new QDockWidget(QStringLiteral("Addresses"), this);
    addressDock_->setObjectName(QStringLiteral("Address"));
    addDockWidget(Qt::LeftDockWidgetArea, mailboxDock_);
    addDockWidget(Qt::LeftDockWidgetArea, addressDock_);
}

void TFrmMain::SetBusy(bool busy)
{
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
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect initial = DefaultMainWindowGeometry(screen ? screen->size() : work.size());
    setGeometry(LoadWindowPosition(ini, kMainWindowSection, initial.size(), work));
    maximizeOnShow_ = settings.position.maximized;
}

std::optional<QString> TFrmMain::AskPrivacyPassword()
{
    return AskPrivacyPasswordDialog(this);
}

MailerAnswer TFrmMain::AskDefaultMailer()
{
    return AskDefaultMailerDialog(this);
}

void TFrmMain::ShowError(const QString& text)
{
    QMessageBox::critical(this, QStringLiteral("Error"), text);
}

// DockAlign: 0 list above the view, 1 list left of it, 2 list below, 3 list right.
void TFrmMain::DockWindows(const Settings& settings)
{
    const Settings::Position& p = settings.position;
    const bool sideBySide = p.dockAlign == 1 || p.dockAlign == 3;
    messageDock_->setOrientation(sideBySide ? Qt::Horizontal : Qt::Vertical);
    const bool listFirst = p.dockAlign == 0 || p.dockAlign == 1;
    messageDock_->insertWidget(0, listFirst ? indexPane_ : messagePane_);
    messageDock_->insertWidget(1, listFirst ? messagePane_ : indexPane_);
    const int list = std::max(sideBySide ? p.idxWidth : p.idxHeight, sideBySide ? kMinPaneWidth : kMinPaneHeight);
    const int view = std::max(sideBySide ? p.msgWidth : p.msgHeight, sideBySide ? kMinPaneWidth : kMinPaneHeight);
    messageDock_->setSizes(listFirst ? QList<int>{list, view} : QList<int>{view, list});
    PlaceDock(this, mailboxDock_, p.mbxDocked, p.mbxVisible);
    PlaceDock(this, addressDock_, p.adrDocked, p.adrVisible);
    resizeDocks({mailboxDock_, addressDock_}, {p.mbxWidth, p.adrWidth}, Qt::Horizontal);
    resizeDocks({mailboxDock_, addressDock_}, {p.mbxHeight, p.adrHeight}, Qt::Vertical);
}

void TFrmMain::ShowMainWindow()
{
    if (maximizeOnShow_)
        showMaximized();
    else
        show();
    raise();
    activateWindow();
    indexPane_->setFocus();
}

void TFrmMain::ActivateMainWindow()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    hideApplication_->setText(QStringLiteral("&Hide Application"));
}

// Closing waits for the current work to finish, so that start-up completes first.
void TFrmMain::CloseMainWindow()
{
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

bool TFrmMain::HasSystemTray() const
{
    return SystemTrayAvailable();
}

void TFrmMain::HideApplication()
{
    hide();
    hideApplication_->setText(QStringLiteral("S&how Application"));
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
}

void TFrmMain::SaveWindowLayout(IniFile& ini)
{
    SaveWindowPosition(ini, kMainWindowSection, normalGeometry());
}

void TFrmMain::EndProgram()
{
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TFrmMain::closeEvent(QCloseEvent* event)
{
    if (!startUp_ || startUp_->FormClose())
        event->accept();
    else
        event->ignore();
}

}  // namespace kiv
