/*
 * Tests the main window as the real start-up drives it: the title, menus, status bar and docks
 * after a start, the splitter order chosen by DockAlign, the start-up password for a wrong and a
 * right entry, and the default-mailer question. The fixture builds a StartUp on a temporary data
 * root and attaches it to the window, and TearDown detaches it again. Dialogs are answered ahead
 * of time through AnswerNextDialog, so each answer must be queued before the call that opens the
 * dialog.
 */
#include "app/dialog_answers.h"
#include "app/debug_trace.h"
#include "app/fake_mail_program.h"
#include "app/gui/main_window.h"
#include "app/gui/start_up_dialogs.h"
#include "common/ini_file.h"
#include "app/start_up.h"
#include "crypt/password_verifier.h"
#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QInputDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kiv;
using test::AnswerNextDialog;

namespace {

// Queues the answer for the next input dialog, checking its label and accepting with the given
// text; it must run before Start so it is waiting when the password prompt opens.
void TypePassword(const QString& password)
{
    test::AnswerNextDialog<QInputDialog>([password](QInputDialog* dialog) {
        EXPECT_EQ(dialog->labelText(), "Enter the password:");
        dialog->setTextValue(password);
        dialog->accept();
    });
}

class MainWindowTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Members initialize in declaration order, so dir must stay above root; the trailing slash
    // lets file names be appended directly.
    QString root = dir.path() + "/";
    test::FakeMailProgram mailer;
    DebugTrace trace{{}, {}};
    TFrmMain window;

    // The caller owns the returned StartUp; it is attached to the window before it is handed back.
    std::unique_ptr<StartUp> Make(const QStringList& params)
    {
        auto startUp = std::make_unique<StartUp>(window, mailer, trace, root, params);
        window.Attach(startUp.get());
        return startUp;
    }
    // An ASSERT failing here only returns from this helper, not from the calling test.
    void WriteIni(const QString& text) { ASSERT_TRUE(IniFile::FromText(text).Save(root + "kivmail.ini")); }
    void TearDown() override { window.Attach(nullptr); }
};

// Keeps the texts of the non-separator actions whose enabled state equals the one asked for, in
// menu order, so one call lists the enabled items and another the disabled ones.
QStringList ActionTexts(const QList<QAction*>& actions, bool enabled)
{
    QStringList texts;
    for (const QAction* action : actions) {
        if (!action->isSeparator() && action->isEnabled() == enabled)
            texts << action->text();
    }
    return texts;
}

}  // namespace

TEST_F(MainWindowTest, TitleMenusStatusBarAndDocks)
{
    mailer.prompt = false;
    ASSERT_TRUE(Make({})->Start());
    EXPECT_EQ(window.windowTitle(), "KivMail");
    EXPECT_EQ(window.objectName(), "TFrmMain");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ActionTexts(window.menuBar()->actions(), true),
              (QStringList{"&File", "&Edit", "&View", "&Mailbox", "M&essage", "&Tools", "&Help"}));
    const QMenu* file = window.menuBar()->actions().first()->menu();
    EXPECT_TRUE(ActionTexts(file->actions(), true).contains("E&xit"));
    EXPECT_TRUE(ActionTexts(file->actions(), true).contains("New &Message"));
    EXPECT_TRUE(ActionTexts(file->actions(), false).contains("View Messages on &Server"));
    EXPECT_NE(window.statusBar(), nullptr);
    // One dock holds the mailbox tree and the other the message splitter.
    EXPECT_EQ(window.findChildren<QDockWidget*>().size(), 2);
}

TEST_F(MainWindowTest, DockAlignPlacesListAndView)
{
    WriteIni("[Position]\r\nDockAlign=3\r\n[Mail]\r\n");
    mailer.prompt = false;
    ASSERT_TRUE(Make({})->Start());
    const auto* dock = window.findChild<QSplitter*>("MessageDock");
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->orientation(), Qt::Horizontal);
    // DockAlign=3 lays the view and the list side by side, with the view first.
    EXPECT_EQ(dock->widget(0)->objectName(), "Msg");
    EXPECT_EQ(dock->widget(1)->objectName(), "Index");
}

TEST_F(MainWindowTest, WrongPasswordInTheDialogEndsTheStartAndWritesNothing)
{
    // The sealed accounts file makes the snapshot cover a file that a started program would go on
    // to use.
    WriteIni("[Program]\r\nPassStart=1\r\n[Mail]\r\nPrivacyPass=" + MakePasswordVerifier("right") + "\r\n");
    ASSERT_TRUE(test::WriteFile(root + "accounts.enc", "sealed"));
    const auto before = test::Snapshot(root);
    // Differs from the verified password only in case, so the check must be case-sensitive to fail
    // here.
    TypePassword("Right");
    EXPECT_FALSE(Make({})->Start());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(test::Snapshot(root), before);
}

TEST_F(MainWindowTest, RightPasswordStartsAndClosingWithoutTraySaves)
{
    WriteIni("[Program]\r\nPassStart=1\r\nHideForm=1\r\n[Mail]\r\nPrivacyPass=" + MakePasswordVerifier("right") + "\r\n");
    mailer.prompt = false;
    TypePassword("right");
    auto startUp = Make({});
    ASSERT_TRUE(startUp->Start());
    EXPECT_TRUE(window.isVisible());
    // Offscreen there is no tray, so closing ends the program although HideForm is on.
    EXPECT_TRUE(window.close());
    const IniFile ini = IniFile::Load(root + "kivmail.ini");
    // A saved window width shows that closing went through the saving shutdown.
    EXPECT_TRUE(ini.ValueExists("ApplicationWindow", "Width"));
    EXPECT_TRUE(IsPasswordVerifier(ini.ReadString("Mail", "PrivacyPass", "")));
}

TEST_F(MainWindowTest, DefaultMailerQuestion)
{
    // The box is answered by ticking the checkbox and clicking Yes, so both fields of the answer
    // must come back true.
    test::AnswerNextDialog<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "Default E-mail Program");
        EXPECT_TRUE(box->text().startsWith("KivMail is not currently your default mail program."));
        EXPECT_EQ(box->checkBox()->text(), "Do not ask again");
        box->checkBox()->setChecked(true);
        box->button(QMessageBox::Yes)->click();
    });
    const MailerAnswer answer = AskDefaultMailerDialog(&window);
    EXPECT_TRUE(answer.makeDefault);
    EXPECT_TRUE(answer.doNotAskAgain);
}
