/*
 * Exercises the running main window after a real start on a data root built with a mailbox of
 * mixed messages: command states while busy and idle, the signals commands emit, marking and
 * reading, shutdown saving and compression, reopening a password-protected mailbox, dropped files,
 * sounds, alerts, tray frames, hints and pane placement. Tests that need fresh files per case
 * build their own temporary root, window and StartUp inside the loop, reusing the fixture's mailer
 * and trace. Heard records a signal's emissions, SeparatorLines counts the messages of a mailbox
 * file, and Wait spins an event loop so the window's timers can fire.
 */
#include "app/debug_trace.h"
#include "app/dialog_answers.h"
#include "app/fake_mail_program.h"
#include "app/gui/main_window.h"
#include "app/gui/tray_icon.h"
#include "app/mail_data_root.h"
#include "app/start_up.h"
#include "common/ini_file.h"
#include "store/mailbox_password.h"
#include "test_support.h"

#include <QApplication>
#include <QDockWidget>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

// A main window started by the real start-up on a data root with a mailbox of mixed messages.
class MainWindowWorkTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Declared after dir so dir exists when this is built; loops that make their own data root
    // reassign it, and Mail follows.
    QString root = dir.path() + "/";
    test::FakeMailProgram mailer;
    DebugTrace trace{{}, {}};
    // The files the window hands to its sound player, in the order it asked.
    QStringList played;
    // The player only records the file and reports success, so no sound is played during the
    // tests.
    TFrmMain window{nullptr, [this](const QString& file) {
                        played << file;
                        return true;
                    }};
    // Held by the fixture so it lives as long as the window for the whole test.
    std::unique_ptr<StartUp> startUp;

    // The settings text goes into the built data root; an ASSERT failing here returns only from
    // this helper.
    void Start(const QString& settings = {})
    {
        ASSERT_TRUE(test::BuildMailDataRoot(root, settings));
        mailer.prompt = false;
        startUp = std::make_unique<StartUp>(window, mailer, trace, root, QStringList());
        window.Attach(startUp.get());
        ASSERT_TRUE(startUp->Start());
    }
    void TearDown() override { window.Attach(nullptr); }
    // Built from the current root, so inside a per-case loop it points into that case's folder.
    QString Mail(const QString& file) const { return root + "Mail/" + file; }
};

// Returns -1 when the file cannot be opened, which callers clamp for a mailbox that was never
// written.
int SeparatorLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    while (!file.atEnd())
        count += file.readLine().startsWith("From ");
    return count;
}

// Counts a signal's emissions and keeps the arguments of the last one.
template <typename... Args>
struct Heard {
    int count = 0;
    // Decayed types store the arguments by value, so nothing refers back to the emitted data.
    std::tuple<std::decay_t<Args>...> last;
    template <typename Signal>
    Heard(TFrmMain* window, Signal signal)
    {
        // The connection is tied to the window rather than to Heard, so each Heard must be done
        // listening before it goes out of scope; the tests give every short-lived Heard a signal
        // no later step emits.
        QObject::connect(window, signal, window, [this](const Args&... args) {
            ++count;
            last = {args...};
        });
    }
};

// Blocks the test for about ms milliseconds while timers and posted events run.
void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

TEST_F(MainWindowWorkTest, BusyLookTradesCheckForCancel)
{
    Start();
    const QToolBar* bar = window.findChild<QToolBar*>("MainToolbar");
    ASSERT_NE(bar, nullptr);
    QAction* checkButton = window.findChild<QAction*>("CheckButton");
    QAction* cancelButton = window.findChild<QAction*>("CancelButton");
    // Each control's expected enabled state when idle and when busy; dial-up stays off in both.
    const struct {
        const char* name;
        QAction* item;
        bool idle;
        bool busy;
    } items[] = {
        {"check command", window.action(MainCommand::CheckMail), true, false},
        {"cancel command", window.action(MainCommand::Cancel), false, true},
        {"cancel operation", window.action(MainCommand::CancelOperation), false, true},
        {"check button", checkButton, true, false},
        {"cancel button", cancelButton, false, true},
        {"send queued", window.action(MainCommand::SendQueued), true, true},
        {"new message", window.action(MainCommand::NewMessage), true, true},
        {"online", window.action(MainCommand::OnlineOperation), true, true},
        {"exit", window.action(MainCommand::Exit), true, true},
        {"dial-up", window.action(MainCommand::DisconnectModem), false, false},
    };
    auto* progress = window.findChild<QProgressBar*>("RunProgress");
    // Switching twice each way checks that the look can be left and re-entered, not just set once.
    for (bool busy : {true, false, true, false}) {
        // The progress is set to 40 before every switch, so the idle look must reset it to 0 and
        // hide its text.
        window.SetRunProgress(40, true);
        window.SetBusyLook(busy);
        for (const auto& i : items) {
            SCOPED_TRACE(std::string(i.name) + (busy ? " busy" : " idle"));
            EXPECT_EQ(i.item->isEnabled(), busy ? i.busy : i.idle);
        }
        EXPECT_EQ(checkButton->isVisible(), !busy);
        EXPECT_EQ(cancelButton->isVisible(), busy);
        EXPECT_EQ(progress->isTextVisible(), busy);
        EXPECT_EQ(progress->value(), busy ? 40 : 0);
    }
    EXPECT_TRUE(window.action(MainCommand::DisconnectModem)->toolTip().contains("managed by the system"));
}

TEST_F(MainWindowWorkTest, CommandsSignalTheirParts)
{
    Start();
    const struct {
        MainCommand command;
        // A pointer to a signal without arguments, so one Heard<> type fits every row.
        void (TFrmMain::*signal)();
    } commands[] = {
        {MainCommand::NewMessage, &TFrmMain::newMessageRequested},
        {MainCommand::CheckMail, &TFrmMain::checkMailRequested},
        {MainCommand::SendQueued, &TFrmMain::sendQueuedRequested},
        {MainCommand::Accounts, &TFrmMain::accountsRequested},
    };
    for (const auto& c : commands) {
        // A fresh Heard per command, so its count belongs to that command alone.
        Heard<> heard(&window, c.signal);
        window.action(c.command)->trigger();
        EXPECT_EQ(heard.count, 1) << window.action(c.command)->text().toStdString();
    }
    Heard<> cancel(&window, &TFrmMain::cancelRequested);
    // Both cancel commands are enabled only in the busy look, so it is set before they are
    // triggered.
    window.SetBusyLook(true);
    window.action(MainCommand::Cancel)->trigger();
    window.action(MainCommand::CancelOperation)->trigger();
    EXPECT_EQ(cancel.count, 2);
    Heard<bool> online(&window, &TFrmMain::onlineToggled);
    EXPECT_TRUE(window.action(MainCommand::OnlineOperation)->isChecked());  // OnLine defaults on
    window.action(MainCommand::OnlineOperation)->trigger();
    EXPECT_EQ(online.count, 1);
    // The trigger unchecks the action, and the signal carries the new state.
    EXPECT_FALSE(std::get<0>(online.last));
}

TEST_F(MainWindowWorkTest, MessageCommandsNeedAnOpenMailbox)
{
    const MainCommand commands[] = {MainCommand::DeleteMessage, MainCommand::MakeRead, MainCommand::MakeUnread,
                                    MainCommand::CompressMailbox, MainCommand::ClearMark};
    // Before Start no mailbox is open.
    for (MainCommand command : commands)
        EXPECT_FALSE(window.action(command)->isEnabled());
    Start();
    EXPECT_EQ(window.store().openName(), "In");
    for (MainCommand command : commands)
        EXPECT_TRUE(window.action(command)->isEnabled());
    // The built mailbox holds six messages.
    EXPECT_EQ(window.findChild<QLabel*>("CountsText")->text(), "6 messages");
}

TEST_F(MainWindowWorkTest, MarkAndReadCommandsActOnTheSelectedRows)
{
    Start();
    const IndexEntries& entries = window.store().entries();
    // The window asks this function for the selection, here rows 0 and 2.
    window.SetSelectedRows([] { return QList<int>{0, 2}; });
    window.action(MainCommand::MakeUnread)->trigger();
    // entries refers into the store, so each change is seen without reading it again.
    EXPECT_TRUE(entries[0].unread && entries[2].unread);
    window.action(MainCommand::MakeRead)->trigger();
    EXPECT_FALSE(entries[0].unread || entries[2].unread);
    // The markings' texts come from the settings.
    QAction* followUp = nullptr;
    // The item is found by its text, since marking texts come from the settings; Follow up sets
    // mark 2.
    for (QAction* item : window.findChildren<QAction*>()) {
        if (item->text() == "Follow up")
            followUp = item;
    }
    ASSERT_NE(followUp, nullptr);
    followUp->trigger();
    EXPECT_EQ(entries[0].mark, 2);
    EXPECT_EQ(entries[2].mark, 2);
    window.action(MainCommand::ClearMark)->trigger();
    EXPECT_EQ(entries[0].mark, 0);
    EXPECT_EQ(entries[2].mark, 0);
}

// Shutdown: Trash is emptied when asked, the open index saved, and the mailbox compressed
// once enough of it is deleted.
TEST_F(MainWindowWorkTest, ClosingSavesAndCompressesTheOpenMailbox)
{
    // In holds six messages: one deletion leaves 5 and moves it to Trash, and two deletions leave
    // 4 with Trash emptied to 0 by EmptyTrash=1.
    const struct {
        const char* name;
        QList<int> deleted;
        const char* settings;
        int inAfter;
        int trashAfter;
        bool compressed;  // which drops the index, to be rebuilt at the next opening
    } cases[] = {
        {"nothing deleted", {}, "", 6, 0, false},
        {"one deleted", {1}, "", 5, 1, true},
        {"two deleted, Trash emptied", {0, 3}, "EmptyTrash=1\r\n", 4, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder and window, so no files or state carry over from the
        // previous case.
        QTemporaryDir caseDir;
        root = caseDir.path() + "/";
        TFrmMain caseWindow;
        ASSERT_TRUE(test::BuildMailDataRoot(root, c.settings));
        mailer.prompt = false;
        StartUp caseStart(caseWindow, mailer, trace, root, {});
        caseWindow.Attach(&caseStart);
        ASSERT_TRUE(caseStart.Start());
        // c is captured by reference, which holds because the window is closed within this
        // iteration.
        caseWindow.SetSelectedRows([&] { return c.deleted; });
        // The nothing-deleted case skips the command, so closing must leave the mailbox
        // uncompressed.
        if (!c.deleted.isEmpty())
            caseWindow.action(MainCommand::DeleteMessage)->trigger();
        EXPECT_TRUE(caseWindow.close());
        caseWindow.Attach(nullptr);
        EXPECT_EQ(SeparatorLines(Mail("in.mbx")), c.inAfter);
        EXPECT_FALSE(QFile::exists(Mail("in.d")));
        EXPECT_NE(QFile::exists(Mail("in.idx")), c.compressed);
        // A Trash file that was never written reads as -1, counted here as empty.
        EXPECT_EQ(std::max(SeparatorLines(Mail("trash.mbx")), 0), c.trashAfter);
        // In is still open at shutdown in every case, so it is the name saved.
        EXPECT_EQ(IniFile::Load(root + "kivmail.ini").ReadString("Program", "Opened", ""), "In");
    }
}

// A mailbox opened with its password is not reopened at the next start without it, and one
// whose password is refused leaves In open.
TEST_F(MainWindowWorkTest, OpenedMailboxAndItsPassword)
{
    const struct {
        const char* name;
        const char* opened;
        std::optional<QString> typed;
        const char* open;
        // The name written as Opened at shutdown; a mailbox opened with its password is saved as
        // In.
        const char* saved;
    } cases[] = {
        {"plain mailbox", "Work", std::nullopt, "Work", "Work"},
        {"right password", "Private", "secret", "Private", "In"},
        {"password refused", "Private", std::nullopt, "In", "In"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        root = caseDir.path() + "/";
        ASSERT_TRUE(test::BuildMailDataRoot(root, QString("Opened=%1\r\n").arg(c.opened)));
        ASSERT_TRUE(test::WriteFile(Mail("work.mbx"), ""));
        ASSERT_TRUE(test::WriteFile(Mail("private.mbx"), ""));
        // Only Private is protected, so only it asks for a password at the start.
        ASSERT_TRUE(SetMailboxPassword(Mail("private.dat"), "secret"));
        // The input dialog opens only when Private is the mailbox to reopen, so an answer is
        // queued only then.
        if (QString(c.opened) == "Private") {
            test::AnswerNextDialog<QInputDialog>([typed = c.typed](QInputDialog* dialog) {
                if (!typed) {
                    // The error box follows the refusal, so its answer is queued before the input
                    // dialog is rejected.
                    test::AnswerNextDialog<QMessageBox>([](QMessageBox* box) {
                        EXPECT_EQ(box->text(), "Wrong password entered!");
                        box->accept();
                    });
                    return dialog->reject();
                }
                dialog->setTextValue(*typed);
                dialog->accept();
            });
        }
        TFrmMain caseWindow;
        mailer.prompt = false;
        StartUp caseStart(caseWindow, mailer, trace, root, {});
        caseWindow.Attach(&caseStart);
        ASSERT_TRUE(caseStart.Start());
        // Names are compared in lower case, as the store's name and the saved one may differ in
        // case.
        EXPECT_EQ(caseWindow.store().openName().toLower(), QString(c.open).toLower());
        EXPECT_TRUE(caseWindow.close());
        caseWindow.Attach(nullptr);
        EXPECT_EQ(IniFile::Load(root + "kivmail.ini").ReadString("Program", "Opened", ""), c.saved);
    }
}

TEST_F(MainWindowWorkTest, DroppedFilesGoToANewMessage)
{
    Start();
    Heard<QStringList> heard(&window, &TFrmMain::filesDropped);
    const struct {
        const char* name;
        QList<QUrl> urls;
        // Only local files pass; a drag with no file at all is refused.
        QStringList files;
    } drops[] = {
        {"two files", {QUrl::fromLocalFile("/tmp/a.pdf"), QUrl::fromLocalFile("/tmp/b c.txt")}, {"/tmp/a.pdf", "/tmp/b c.txt"}},
        {"web links are left out", {QUrl("https://example.org/x"), QUrl::fromLocalFile("/tmp/a.pdf")}, {"/tmp/a.pdf"}},
        {"no file at all", {QUrl("https://example.org/x")}, {}},
    };
    for (const auto& d : drops) {
        SCOPED_TRACE(d.name);
        // Reset per drop, so each row is checked by itself.
        heard.count = 0;
        QMimeData data;
        data.setUrls(d.urls);
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        // The drag is accepted only when it carries at least one local file.
        EXPECT_EQ(enter.isAccepted(), !d.files.isEmpty());
        // The drop is sent even after a refused drag, to show that nothing is emitted then.
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        EXPECT_EQ(heard.count, d.files.isEmpty() ? 0 : 1);
        if (!d.files.isEmpty()) {
            EXPECT_EQ(std::get<0>(heard.last), d.files);
        }
    }
}

// An empty name is the program's own sound; a named file must exist.
TEST_F(MainWindowWorkTest, NewMailSound)
{
    Start();
    // The content only has to exist; the window checks for the file, not its format.
    ASSERT_TRUE(test::WriteFile(root + "ring.wav", "RIFF"));
    const struct {
        QString file;
        QStringList played;
    } cases[] = {
        {"", {root + "kivmail-new-mail.wav"}},
        {root + "ring.wav", {root + "ring.wav"}},
        {root + "missing.wav", {}},
    };
    for (const auto& c : cases) {
        played.clear();
        window.PlaySound(c.file);
        EXPECT_EQ(played, c.played) << c.file.toStdString();
    }
}

TEST_F(MainWindowWorkTest, NewMailAlertDoesNotBlockAndShowsOnce)
{
    Start();
    window.ShowNewMailAlert();
    // The second call shows no second box, which is why exactly one is expected.
    window.ShowNewMailAlert();
    const QList<QMessageBox*> boxes = window.findChildren<QMessageBox*>("NewMailAlert");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first()->text(), "You have new mail!");
    EXPECT_TRUE(boxes.first()->isVisible());
    EXPECT_FALSE(boxes.first()->isModal());
    // No modal widget is active, so the alert does not block the running program.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowWorkTest, TrayAnimationFollowsTheRuns)
{
    Start();
    const struct {
        RunWindow::TrayAnimation animation;
        TrayFrame first;
    } cases[] = {
        {RunWindow::TrayAnimation::CheckMail, {TrayFrame::Set::Check, 1}},
        {RunWindow::TrayAnimation::SendMail, {TrayFrame::Set::Check, 6}},
        {RunWindow::TrayAnimation::NewMail, {TrayFrame::Set::NewMail, 1}},
        {RunWindow::TrayAnimation::None, {TrayFrame::Set::Still, 0}},
    };
    for (const auto& c : cases) {
        window.SetTrayAnimation(c.animation);
        EXPECT_EQ(window.trayIcon().frame(), c.first);
    }
    window.SetTrayAnimation(RunWindow::TrayAnimation::NewMail);
    // The wait lets the animation timer move past frame 1 while it stays in the NewMail set.
    Wait(450);
    EXPECT_EQ(window.trayIcon().frame().set, TrayFrame::Set::NewMail);
    EXPECT_GT(window.trayIcon().frame().number, 1);
}

TEST_F(MainWindowWorkTest, ActivityWindowSlot)
{
    QWidget activity;
    int logPages = 0;
    // Set before Start, so ErrorVisible in the settings can show the window at start; the callback
    // counts the log page requests.
    window.SetActivityWindow(&activity, [&] { ++logPages; });
    Start("ErrorVisible=1\r\n");
    EXPECT_TRUE(window.ActivityWindowVisible());
    window.ShowLogPage();
    EXPECT_EQ(logPages, 1);
    window.SetTaskStatus("Checking mail for Home");
    EXPECT_EQ(window.findChild<QLabel*>("TaskStatus")->text(), "Checking mail for Home");
    Settings settings;
    // StoreLayout writes the activity window's visibility back into the settings.
    window.StoreLayout(settings);
    EXPECT_TRUE(settings.program.errorVisible);
    window.ShowActivityWindow(false);
    window.StoreLayout(settings);
    EXPECT_FALSE(settings.program.errorVisible);
}

TEST_F(MainWindowWorkTest, HintShowsUntilHidden)
{
    Start();
    window.ShowHint("Out mailbox is empty -\nnothing to send (e61)");
    window.ShowHint("Out mailbox is empty -\nnothing to send (e63)");  // takes the place of the first
    // Deferred deletes are run first, so the replaced notice is gone before the notices are
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QWidget*> notices = window.findChildren<QWidget*>("Notice");
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first()->windowTitle(), "Info");
    EXPECT_TRUE(notices.first()->findChild<QLabel*>("NoticeText")->text().endsWith("(e63)"));
    window.HideHint();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChildren<QWidget*>("Notice").isEmpty());
}

TEST_F(MainWindowWorkTest, HidingRenamesTheCommand)
{
    Start();
    QAction* command = window.action(MainCommand::HideApplication);
    // Hiding swaps the command's text to the showing one, and activating swaps it back.
    window.HideApplication();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(command->text(), "S&how Application");
    window.ActivateMainWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(command->text(), "&Hide Application");
}

// Names and server texts in the status bar are never read as markup.
TEST_F(MainWindowWorkTest, StatusPanelsShowTextAsItStands)
{
    Start();
    // Markup, an entity and a remote image; a rich-text label would render them or fetch the
    // image.
    const QString text = "<b>Home</b> &amp; <img src=\"https://example.org/x.png\">";
    window.SetStatusText(text);
    window.SetTaskStatus(text);
    window.SetCountsText(text);
    for (const char* name : {"StatusText", "TaskStatus", "CountsText"}) {
        const auto* label = window.findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
        EXPECT_EQ(label->text(), text) << name;
    }
}

TEST_F(MainWindowWorkTest, PanesTakeThePlacesOfTheStandIns)
{
    // DockAlign=2 stacks the view above the list.
    Start("[Position]\r\nDockAlign=2\r\n");
    auto* list = new QLabel("list");
    auto* view = new QLabel("view");
    auto* tree = new QLabel("tree");
    // The given widgets replace the panes the start created, so the original Index pane no longer
    // exists.
    window.SetPanes(list, view, tree);
    const auto* dock = window.findChild<QSplitter*>("MessageDock");
    EXPECT_EQ(dock->orientation(), Qt::Vertical);
    EXPECT_EQ(dock->widget(0), view);  // the list below the view
    EXPECT_EQ(dock->widget(1), list);
    EXPECT_EQ(window.findChild<QDockWidget*>("Mailboxes")->widget(), tree);
    EXPECT_EQ(window.findChild<QWidget*>("Index"), nullptr);
    Settings settings;
    // DockAlign=1 turns the splitter side by side with the list first, reusing the same widgets.
    settings.position.dockAlign = 1;
    window.DockWindows(settings);
    EXPECT_EQ(dock->orientation(), Qt::Horizontal);
    EXPECT_EQ(dock->widget(0), list);
    EXPECT_EQ(dock->widget(1), view);
}
