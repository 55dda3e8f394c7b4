// The parts around the main window as the program joins them.
#include "app/debug_trace.h"
#include "app/fake_mail_program.h"
#include "app/gui/main_window.h"
#include "app/gui/program_parts.h"
#include "app/mail_data_root.h"
#include "app/start_up.h"
#include "store/gui/index_window.h"
#include "test_support.h"
#include "view/gui/frm_msg.h"

#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

// Members are built in declaration order, so root is taken from dir only after the temporary
// folder exists.
class ProgramPartsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString root = dir.path() + "/";
    test::FakeMailProgram mailer;
    // Both trace handlers are left empty, since these tests do not look at the trace.
    DebugTrace trace{{}, {}};
    TFrmMain window;

    void SetUp() override
    {
        mailer.prompt = false;
        // Work is the default account, while accounts.ini lists Home before Work, so the menu test
        // can tell file order from the default.
        ASSERT_TRUE(test::BuildMailDataRoot(root, "[Mail]\r\nDefaultAccount=Work\r\n"));
        ASSERT_TRUE(test::WriteFile(root + "accounts.ini", "[Home]\r\nEmail=me@home.example\r\n"
                                                           "[Work]\r\nEmail=me@work.example\r\n"));
    }

    // Searches every menu under the menu bar by title, ampersand included, and gives null when
    // none has it.
    QMenu* CheckMailFor() const
    {
        for (QMenu* menu : window.menuBar()->findChildren<QMenu*>()) {
            if (menu->title() == QLatin1String("Check Mail &for"))
                return menu;
        }
        return nullptr;
    }
};

TEST_F(ProgramPartsTest, CheckMailForListsTheAccountsInFileOrderWithTheDefaultMarked)
{
    // The start-up uses the window as its host; the window is attached and the parts are joined
    // before Start, in the same order as RunningProgram::Start.
    StartUp startUp(window, mailer, trace, root, {});
    window.Attach(&startUp);
    ProgramParts parts(window, startUp);
    ASSERT_TRUE(startUp.Start());
    QMenu* menu = CheckMailFor();
    ASSERT_NE(menu, nullptr);
    QStringList names;
    for (QAction* item : menu->actions())
        names << item->text();
    // Home comes first because it is first in accounts.ini, although Work is the default.
    EXPECT_EQ(names, QStringList({"Home", "Work"}));
    ASSERT_NE(menu->defaultAction(), nullptr);
    EXPECT_EQ(menu->defaultAction()->text(), "Work");
    // The local start-up is destroyed before the fixture's window, so the window is detached
    // first.
    window.Attach(nullptr);
}

TEST_F(ProgramPartsTest, AMessageSelectedInTheListIsShownAndMarkedRead)
{
    StartUp startUp(window, mailer, trace, root, {});
    window.Attach(&startUp);
    ProgramParts parts(window, startUp);
    ASSERT_TRUE(startUp.Start());
    auto* list = window.findChild<TFrmIndex*>();
    auto* view = window.findChild<TFrmMsg*>();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(view, nullptr);
    // Keeps the last unread row; it stays -1 when no entry is unread.
    int unread = -1;
    for (int row = 0; row < static_cast<int>(window.store().entries().size()); ++row) {
        if (window.store().entries()[row].unread)
            unread = row;
    }
    ASSERT_GE(unread, 0);
    // Selecting the row must both show the message in the view and clear its unread flag.
    list->SelectEntryRow(unread);
    EXPECT_FALSE(window.store().entries()[unread].unread);
    // The subject is escaped because the view holds it as HTML.
    EXPECT_TRUE(view->page().html.contains(window.store().entries()[unread].subject().toHtmlEscaped()));
    window.Attach(nullptr);
}

}  // namespace
