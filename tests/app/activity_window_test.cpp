/*
 * Tests TFrmErrors, the window with a grid of the TaskList's running tasks and a page showing the
 * ActivityLog. The fixture gives the log a fixed clock and the task list a callback that gives
 * each task row an owner recording its account when stopped, so a test can see which task the Stop
 * button reached. The tests cover the grid, that the log view loads and follows nothing, when the
 * view refreshes, saving, copying, closing with Escape and the saved position, and a screenshot.
 */
#include "app/gui/activity_window.h"

#include "common/ini_file.h"
#include "transfer/activity_log.h"
#include "transfer/task_list.h"
#include "test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

// Members are built in declaration order, which this order relies on: the log uses dateText, the
// task list the log, the window both.
class ActivityWindowTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    DateTimeText dateText{DateTimeText::Order::DayMonthYear, 2026};
    // A fixed clock keeps the log's times independent of when the test runs.
    ActivityLog log{dateText, [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30)); }};
    QStringList stopped;
    // For each account and row the list passes in, the row gets an owner whose stop action appends
    // that account to stopped.
    TaskList tasks{log, [this](const QString& account, int row, int) {
                       tasks.SetOwner(row, [this, account] { stopped << account; });
                   }};
    TFrmErrors window{tasks, log};

    // Reads each row's display text through the grid's model, so a test compares whole columns.
    QStringList GridColumn(int column) const
    {
        QStringList texts;
        for (int row = 0; row < window.grid()->rowCount(); ++row)
            texts << window.grid()->model()->index(row, column).data().toString();
        return texts;
    }
};

}  // namespace

TEST_F(ActivityWindowTest, GridShowsTheRunningTasksAndStopsTheSelectedOne)
{
    EXPECT_EQ(window.windowTitle(), "Online Progress and Error Messages");
    EXPECT_EQ(window.pages()->tabText(0), " Online Progress ");
    EXPECT_EQ(window.pages()->tabText(1), " Message Log ");
    // Even an empty list shows one blank row.
    EXPECT_EQ(GridColumn(0), QStringList{""});  // a blank row when nothing runs

    tasks.SetCheckLimits(3, 0);
    tasks.StartChecks({"home", "work", "club"});
    // Only row 1 is updated; the others keep their starting title, progress 0 and "Starting...".
    tasks.UpdateTask(1, "Checking work", 40, "2 of 5 (from Ann)");
    EXPECT_EQ(GridColumn(0), (QStringList{"Checking mail for home", "Checking work", "Checking mail for club"}));
    EXPECT_EQ(GridColumn(1), (QStringList{"0", "40", "0"}));
    EXPECT_EQ(GridColumn(2), (QStringList{"Starting...", "2 of 5 (from Ann)", "Starting..."}));

    window.grid()->selectRow(1);
    // Stopping the selected row runs that row's owner and removes the row from the grid.
    window.StopClick();
    EXPECT_EQ(stopped, QStringList{"work"});
    EXPECT_EQ(GridColumn(0), (QStringList{"Checking mail for home", "Checking mail for club"}));

    window.grid()->clearSelection();
    // Clearing both the selection and the current cell leaves no row chosen.
    window.grid()->setCurrentCell(-1, -1);
    window.StopClick();  // no row chosen: the first one
    EXPECT_EQ(stopped, (QStringList{"work", "home"}));
}

// The log is shown as it is, and nothing in it is followed or loaded: not even a local image
// that a plain text browser would load.
TEST_F(ActivityWindowTest, LogViewFollowsNoLinkAndLoadsNothing)
{
    // A real image on disk, so the plain browser at the end proves such an image would otherwise
    // load.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString local = dir.filePath("dot.png");
    ASSERT_TRUE(image.save(local));
    const QUrl localUrl = QUrl::fromLocalFile(local);
    // Escaped markup, a program command link, a local image and a loopback web image: each a
    // different way a log line could reach beyond plain text.
    log.AppendRunLog({"<li>Server said &lt;b&gt;hi&lt;/b&gt;<br>", "<a href=\"kivmcommand:exit\">exit</a>",
                      "<img src=\"" + localUrl.toString() + "\"><img src=\"http://127.0.0.1:9/x.png\">"});
    window.ShowLogPage();
    LogBrowser* view = window.logView();
    // The escaped entities come out as literal "<b>" text, not as bold.
    EXPECT_TRUE(view->toPlainText().contains("Server said <b>hi</b>"));
    EXPECT_FALSE(view->openLinks());
    EXPECT_FALSE(view->openExternalLinks());
    for (const QUrl& url : {localUrl, QUrl("http://127.0.0.1:9/x.png"), QUrl("kivmcommand:exit")}) {
        // Both the view's own loader and its document's resource lookup must refuse each URL.
        EXPECT_FALSE(view->loadResource(QTextDocument::ImageResource, url).isValid()) << url.toString().toStdString();
        EXPECT_FALSE(view->document()->resource(QTextDocument::ImageResource, url).isValid());
    }
    QTextBrowser plain;
    plain.setHtml("<img src=\"" + localUrl.toString() + "\">");
    // What the overrides prevent: a plain browser and its document load the local image.
    EXPECT_TRUE(plain.loadResource(QTextDocument::ImageResource, localUrl).isValid());
    EXPECT_TRUE(plain.document()->resource(QTextDocument::ImageResource, localUrl).isValid());
}

// The log is laid out again only while the window is shown.
TEST_F(ActivityWindowTest, LogViewTakesUpChangesWhileShown)
{
    log.AppendRunLog({"<li>while hidden<br>"});
    // Appending while hidden does not reach the view; showing the window takes it up.
    EXPECT_FALSE(window.logView()->toPlainText().contains("while hidden"));
    window.show();
    EXPECT_TRUE(window.logView()->toPlainText().contains("while hidden"));
    log.AppendRunLog({"<li>while shown<br>"});
    // Once shown, the change needs the event loop, so it is checked only after processEvents.
    QApplication::processEvents();
    EXPECT_TRUE(window.logView()->toPlainText().contains("while shown"));
}

TEST_F(ActivityWindowTest, SaveWritesTheChosenFile)
{
    log.ErrorLevel(ActivityLog::Error, "Could not connect to <b>mail.example</b>");
    // A typed name ending in ".html" is kept; one without an extension gets ".html".
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {{"mylog.html", "mylog.html"}, {"plain", "plain.html"}};
    for (const auto& c : cases) {
        // The chooser returns the typed path without showing a dialog.
        window.SetSaveFileChooser([&](QWidget*) { return dir.filePath(c.typed); });
        window.SaveClick();
        QFile file(dir.filePath(c.written));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.written;
        // The file holds the log's HTML followed by a CRLF, as UTF-8.
        EXPECT_EQ(file.readAll(), (log.Html() + "\r\n").toUtf8());
    }
}

TEST_F(ActivityWindowTest, CopyTakesTheSelectionOrTheWholeLog)
{
    log.AppendRunLog({"<li>first line<br>", "<li>second line<br>"});
    // With nothing selected the whole log's plain text is copied.
    window.CopyClick();
    EXPECT_EQ(QApplication::clipboard()->text(), window.logView()->toPlainText());
    EXPECT_TRUE(QApplication::clipboard()->text().contains("second line"));

    // find returns a cursor selecting "first"; setting it makes that the selection, and only it is
    // then copied.
    QTextCursor cursor = window.logView()->document()->find("first");
    ASSERT_FALSE(cursor.isNull());
    window.logView()->setTextCursor(cursor);
    window.CopyClick();
    EXPECT_EQ(QApplication::clipboard()->text(), "first");
}

TEST_F(ActivityWindowTest, EscapeClosesAndThePlaceIsKept)
{
    window.show();
    window.ShowLogPage();
    EXPECT_EQ(window.pages()->currentIndex(), 1);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key event is delivered directly, so no focus or event loop is needed for Escape to hide
    // the window.
    QApplication::sendEvent(&window, &escape);
    EXPECT_FALSE(window.isVisible());

    IniFile ini;
    // A work area that holds the saved rectangle; LoadPosition is given it.
    const QRect work(0, 0, 1600, 1000);
    window.setGeometry(120, 90, 520, 310);
    window.SavePosition(ini);
    // Each read defaults to -1 so a missing key fails the check.
    EXPECT_EQ(ini.ReadInteger("ErrorWindow", "Left", -1), 120);
    EXPECT_EQ(ini.ReadInteger("ErrorWindow", "Top", -1), 90);
    EXPECT_EQ(ini.ReadInteger("ErrorWindow", "Width", -1), 520);
    EXPECT_EQ(ini.ReadInteger("ErrorWindow", "Height", -1), 310);
    // A second window restores the geometry from the same ini.
    TFrmErrors other(tasks, log);
    other.LoadPosition(ini, work);
    EXPECT_EQ(other.geometry(), QRect(120, 90, 520, 310));
}

// A run's log and two task rows. Saved when KIVMAIL_SCREENSHOT_DIR names a folder.
TEST_F(ActivityWindowTest, Screenshot)
{
    log.ErrorLevel(ActivityLog::Progress, "Started checking 3 accounts");
    // Sample log fragments in the shape a mail check writes them.
    log.AppendRunLog({"<br><font size=\"+1\">Checking mail for home (14/12/2026 09:30)...</font><br><ul>",
                      "<li>Logging into <b>pop.example.org</b> server as user <b>ann</b>...<br>",
                      "<li>2 messages waiting on server;", "<li>2 messages downloaded, no messages left on server;<br>",
                      "<li>Logging off...<br>", "</ul><br>"});
    log.AppendRunLog({"<br><font size=\"+1\">Checking mail for work (14/12/2026 09:30)...</font><br><ul>",
                      "<li>Logging into <b>mail.example.com</b> server as user <b>ann.smith</b>...<br>",
                      "<li><b>-ERR [AUTH] Authentication failed.</b><br>", "</ul><br>"});
    tasks.SetCheckLimits(3, 0);
    tasks.StartChecks({"club", "family"});
    tasks.UpdateTask(0, "Checking club", 65, "Downloading 3 of 5 (from Bob, Meeting notes)");
    tasks.UpdateTask(1, "Checking family", 20, "Logged in.");
    window.resize(640, 400);
    window.show();

    window.pages()->setCurrentIndex(0);
    // Each page is grabbed after it is made current, and the two are stacked into one image with
    // the progress page on top.
    const QPixmap progress = window.grab();
    window.ShowLogPage();
    const QPixmap logPage = window.grab();
    ASSERT_FALSE(progress.isNull());
    ASSERT_FALSE(logPage.isNull());
    QImage both(progress.width(), progress.height() + logPage.height(), QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, progress);
    painter.drawPixmap(0, progress.height(), logPage);
    painter.end();
    // The image is written only when the variable is set; otherwise the test checks only that both
    // grabs worked.
    const QString folder = qEnvironmentVariable("KIVMAIL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(both.save(folder + "/activity-log.png"));
    }
}
