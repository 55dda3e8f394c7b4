// The main window's picture for the documentation: started on a data root with a mailbox of
// mixed messages, with simple stand-ins for the list, the view and the tree. Set
// KIVMAIL_SCREENSHOT_DIR to save it as "main-window.png".
#include "app/debug_trace.h"
#include "app/fake_mail_program.h"
#include "app/gui/main_window.h"
#include "app/mail_data_root.h"
#include "app/start_up.h"

#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

struct Panes {
    QWidget* list;
    QWidget* view;
    QWidget* tree;
};

QWidget* ListStandIn(const MailStore& store)
{
    auto* list = new QTreeWidget;
    list->setRootIsDecorated(false);
    list->setHeaderLabels({"Subject", "From", "Date", "Size"});
    for (const IndexItem& item : store.entries()) {
        auto* row = new QTreeWidgetItem(list, {item.subject(), item.from(), item.date(), item.size() + " KB"});
        QFont font = row->font(0);
        font.setBold(item.unread);
        for (int column = 0; column < 4; ++column)
            row->setFont(column, font);
    }
    list->header()->resizeSection(0, 220);
    list->header()->resizeSection(1, 220);
    list->setCurrentItem(list->topLevelItem(0));
    return list;
}

// Shows the body of the first HTML message as it stands.
QWidget* ViewStandIn(MailStore& store)
{
    auto* view = new QTextBrowser;
    for (int row = 0; row < static_cast<int>(store.entries().size()); ++row) {
        const QByteArray bytes = store.ReadMessage(row).value_or(QByteArray());
        const qsizetype body = bytes.indexOf("<html>");
        if (body >= 0) {
            view->setHtml(QString::fromUtf8(bytes.mid(body)));
            break;
        }
    }
    return view;
}

QWidget* TreeStandIn(const MailStore& store)
{
    auto* tree = new QTreeWidget;
    tree->setHeaderLabels({"Mailbox", "Total"});
    tree->header()->resizeSection(0, 80);
    const QString open = store.openName();
    for (const char* name : {"In", "Out", "Draft", "Sent", "Trash"}) {
        const QString total = open == name ? QString::number(store.entries().size()) : "0";
        auto* node = new QTreeWidgetItem(tree, {name, total});
        if (open == name)
            tree->setCurrentItem(node);
    }
    return tree;
}

// The panes shown in the picture; the real list, view and tree take their places here.
Panes MakePanes(MailStore& store)
{
    return {ListStandIn(store), ViewStandIn(store), TreeStandIn(store)};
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
    ASSERT_TRUE(startUp.Start());
    const Panes panes = MakePanes(window.store());
    window.SetPanes(panes.list, panes.view, panes.tree);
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
