/*
 * Tests ActivityLog, which keeps HTML lines of progress and error messages under a fixed heading.
 * The fixture passes a clock callback that returns one fixed moment, and a day-month-year
 * DateTimeText, so time stamps are predictable. The tests check the markup each level adds, that
 * empty text adds nothing and emits no changed signal, the line caps for entries and for a run's
 * log, and saving as UTF-8 with CRLF line endings.
 */
#include "transfer/activity_log.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

// A fresh log holds just this line until lines are added.
const QString kHeading = "<font size=\"+1\"><b>Progress and error messages</b></font><br>";

class ActivityLogTest : public ::testing::Test {
protected:
    DateTimeText dateText{DateTimeText::Order::DayMonthYear, 2026};
    ActivityLog log{dateText, [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)); }};
};

}  // namespace

TEST_F(ActivityLogTest, EachLevelAppendsItsLines)
{
    const struct {
        int level;
        QStringList lines;
    } cases[] = {
        {ActivityLog::Plain, {"<br><font size=\"+1\" color=\"#000000\">14/12/2026 09:30:05</font><br>", "x &amp; <i>y</i><br>"}},
        {ActivityLog::Progress,
         {"<br><font size=\"+1\" color=\"#006600\">Progress on 14/12/2026 09:30:05</font><br>", "x &amp; <i>y</i><br>"}},
        {ActivityLog::Error,
         {"<br><font size=\"+1\" color=\"#660000\">Error on 14/12/2026 09:30:05</font><br>", "x &amp; <i>y</i><br>"}},
        {ActivityLog::Item, {"<ul><li><b>x &amp; <i>y</i></b></ul><br>"}},
    };
    for (const auto& c : cases) {
        ActivityLog fresh(dateText, [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)); });
        // ErrorLevel returns the level it was given and keeps the text's markup as is; the
        // already-escaped "&amp;" is not escaped again.
        EXPECT_EQ(fresh.ErrorLevel(c.level, "x &amp; <i>y</i>"), c.level);
        EXPECT_EQ(fresh.lines(), QStringList{kHeading} + c.lines) << c.level;
    }
}

TEST_F(ActivityLogTest, EmptyTextAppendsNothing)
{
    int changed = 0;
    QObject::connect(&log, &ActivityLog::changed, [&changed] { ++changed; });
    for (int level : {0, 1, 2, 3})
        EXPECT_EQ(log.ErrorLevel(level, QString()), level);
    EXPECT_EQ(log.lines(), QStringList{kHeading});
    EXPECT_EQ(changed, 0);
}

// Entries keep the last 200 lines, a run's log the last 1000; the heading goes first.
TEST_F(ActivityLogTest, KeepsOnlyTheLastLines)
{
    const struct {
        const char* name;
        int count;
        bool asRunLog;
        // The count includes the heading. 250 entries keep 200 lines starting at entry 51 (250 -
        // 200 + 1) with the heading dropped, while 199 entries plus the heading make exactly 200,
        // so the heading stays first.
        int kept;
    } cases[] = {
        {"250 entries", 250, false, 200},
        {"199 entries", 199, false, 200},
        {"run log of 1200 lines", 1200, true, 1000},
        {"run log of 999 lines", 999, true, 1000},
        {"run log of 5000 lines", 5000, true, 1000},
    };
    for (const auto& c : cases) {
        // No clock is passed; Item lines carry no time stamp, so the time does not matter here.
        ActivityLog fresh(dateText);
        QStringList run;
        for (int i = 1; i <= c.count; ++i) {
            const QString line = QString("line %1").arg(i);
            if (c.asRunLog)
                run << line;
            else
                fresh.ErrorLevel(ActivityLog::Item, line);
        }
        if (c.asRunLog)
            fresh.AppendRunLog(run);
        const QStringList& lines = fresh.lines();
        ASSERT_EQ(lines.size(), c.kept) << c.name;
        const QString last = QString("line %1").arg(c.count);
        EXPECT_TRUE(lines.last().contains(last + (c.asRunLog ? "" : "</b>"))) << c.name;
        const int expectedFirst = c.count - c.kept + 1;
        EXPECT_EQ(lines.first() == kHeading, expectedFirst == 0) << c.name;
        if (expectedFirst > 0) {
            EXPECT_TRUE(lines.first().contains(QString("line %1").arg(expectedFirst))) << c.name;
        }
    }
}

// Saving replaces the existing file, leaves no other file in the folder, and ends every line with
// CRLF, including the last. A missing folder makes SaveAs fail with an error naming the file.
TEST_F(ActivityLogTest, SaveWritesTheLogAsUtf8WithCrLf)
{
    QTemporaryDir dir;
    log.ErrorLevel(ActivityLog::Item, "Grüße &lt;b&gt;");
    log.AppendRunLog({"<li>ok<br>"});
    const QString path = dir.filePath("errorlog.html");
    ASSERT_TRUE(test::WriteFile(path, "old"));
    QString error;
    ASSERT_TRUE(log.SaveAs(path, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), (kHeading + "\r\n<ul><li><b>Grüße &lt;b&gt;</b></ul><br>\r\n<li>ok<br>\r\n").toUtf8());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"errorlog.html"});
    EXPECT_FALSE(log.SaveAs(dir.filePath("missing/errorlog.html"), &error));
    EXPECT_TRUE(error.contains("errorlog.html")) << error.toStdString();
}
