// The main window's picture for the documentation: started on a data root with a mailbox of
// mixed messages, an HTML message shown. Set KIVMAIL_SCREENSHOT_DIR to save it as
// "main-window.png".
#include "app/debug_trace.h"
#include "app/fake_mail_program.h"
#include "app/gui/main_window.h"
#include "app/gui/program_parts.h"
#include "app/mail_data_root.h"
#include "app/start_up.h"
#include "store/gui/index_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

// The row of the first HTML message of the open mailbox.
int HtmlMessageRow(MailStore& store)
{
    for (int row = 0; row < static_cast<int>(store.entries().size()); ++row) {
        if (store.ReadMessage(row).value_or(QByteArray()).contains("<html>"))
            return row;
    }
    return 0;
}

}  // namespace

TEST(MainWindowScreenshot, MainWindowWithAMailboxOpen)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    ASSERT_TRUE(test::BuildMailDataRoot(root, "[ApplicationWindow]\r\nLeft=0\r\nTop=0\r\nWidth=1000\r\nHeight=640\r\n"
                                              "[Position]\r\nDockAlign=0\r\nIdxHeight=190\r\nMsgHeight=300\r\n"
                                              "MbxWidth=160\r\nAdrVisible=0\r\n"));
    test::FakeMailProgram mailer;
    mailer.prompt = false;
    DebugTrace trace{{}, {}};
    TFrmMain window;
    StartUp startUp(window, mailer, trace, root, {});
    window.Attach(&startUp);
    ProgramParts parts(window, startUp);
    ASSERT_TRUE(startUp.Start());
    auto* list = window.findChild<TFrmIndex*>();
    ASSERT_NE(list, nullptr);
    list->SelectEntryRow(HtmlMessageRow(window.store()));
    QCoreApplication::processEvents();
    window.SetStatusText("No new mail.");
    const QPixmap picture = window.grab();
    window.Attach(nullptr);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 600);
    const QString folder = qEnvironmentVariable("KIVMAIL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(QDir(folder).filePath("main-window.png"), "PNG"));
    }
}
