/*
 * Tests the quick guide page: its built-in HTML, its replacement by a KivGuide.html file in the
 * program folder, and the installing of its icon files. Matches collects one capture per match, in
 * document order. The tests use it to compare the sequences of section titles, command targets and
 * icon names against fixed lists.
 */
#include "view/quick_guide.h"

#include "test_support.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv {
namespace {

// Returns capture group 1 of each non-overlapping match of pattern in html, in order, or an empty
// list when nothing matches.
QStringList Matches(const QString& html, const QString& pattern)
{
    QStringList found;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(html);
    while (it.hasNext())
        found.append(it.next().captured(1));
    return found;
}

// The sections in their order, each with the command of its icon first, then those of its
// linked words; the page opens with the switch that hides it and ends with the one that
// shows it again.
TEST(QuickGuideTest, BuiltInPageHoldsItsSectionsAndLinks)
{
    const QString html = BuiltInQuickGuide();
    EXPECT_EQ(Matches(html, "<b>([^<]+)</b><br>"),
              QStringList({"Help", "Configuration", "Write Messages", "Organize", "Customize", "Check Messages",
                           "Security", "Automate"}));
    EXPECT_EQ(Matches(html, "href=\"kivmcommand:([^\"]+)\""),
              QStringList({"perform/hideguideonstartup",
                           "menu/help", "menu/help",
                           "accounts", "options/program", "accounts",
                           "menu/newmessage", "menu/newmessage", "menu/sendqueued",
                           "menu/newmailbox", "menu/newfolder", "menu/newfolder",
                           "options/settings", "options/settings", "options/colors",
                           "menu/checkmail", "menu/viewserver", "menu/checkmail",
                           "options/privacy", "options/privacy", "menu/mailboxproperties", "menu/privacy",
                           "options/automation", "menu/scripts", "options/automation",
                           "perform/showguideonstartup"}));
    EXPECT_EQ(Matches(html, "src=\"file:///icons/([^\"]+)\""),
              QStringList({"guide_header_icon.gif",
                           "guide_icons_r01_c2.gif", "spacer.gif", "guide_icons_r06_c2.gif", "spacer.gif",
                           "guide_icons_r02_c2.gif", "spacer.gif", "guide_icons_r04_c2.gif", "spacer.gif",
                           "guide_icons_r03_c2.gif", "spacer.gif", "guide_icons_r07_c2.gif", "spacer.gif",
                           "guide_icons_r05_c2.gif", "spacer.gif", "guide_icons_r08_c2.gif", "spacer.gif"}));
    // Each of the eight sections has one bordered 90 by 63 icon.
    EXPECT_EQ(html.count("width=\"90\" height=\"63\" border=\"1\""), 8);
    EXPECT_EQ(html.count("bgcolor=\"#00007D\""), 4);
    EXPECT_EQ(html.count("border-color:#000000"), 4);
    EXPECT_TRUE(html.contains("(Click here to hide on start-up)"));
    EXPECT_TRUE(html.contains("bgcolor=\"#FFFFFF\""));
    // Every program link carries this colour once, so both counts are twenty-six, the number of
    // command links listed above.
    EXPECT_EQ(html.count("color:#FF9900"), Matches(html, "href=\"(kivmcommand:)").size());
}

TEST(QuickGuideTest, ProgramFolderGuideReplacesTheBuiltInPage)
{
    // An empty folder yields the built-in page.
    QTemporaryDir folder;
    EXPECT_EQ(QuickGuideHtml(folder.path()), BuiltInQuickGuide());
    // The file is read as UTF-8, multibyte character and CRLF included, and returned unchanged;
    // its program link gets no token here.
    ASSERT_TRUE(test::WriteFile(folder.filePath("KivGuide.html"), "<p>Our guide \xE2\x80\x93 <a href=\"kivmcommand:accounts\">a</a></p>\r\n"));
    EXPECT_EQ(QuickGuideHtml(folder.path()), QString::fromUtf8("<p>Our guide \xE2\x80\x93 <a href=\"kivmcommand:accounts\">a</a></p>\r\n"));
}

TEST(QuickGuideTest, MissingPicturesAreInstalledAndOwnOnesKept)
{
    QTemporaryDir folder;
    // A picture already in the folder must not be overwritten by the installer.
    ASSERT_TRUE(test::WriteFile(folder.filePath("spacer.gif"), "mine"));
    ASSERT_TRUE(InstallGuideIcons(folder.path()));
    // There are ten names: the header icon, the eight section icons and the spacer, matching the
    // distinct names the page refers to.
    EXPECT_EQ(GuideIconNames().size(), 10);
    for (const QString& name : GuideIconNames()) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        // Installed pictures begin with the GIF89a signature, while the spacer written beforehand
        // keeps its own bytes.
        EXPECT_TRUE(name == "spacer.gif" ? bytes == "mine" : bytes.startsWith("GIF89a")) << name.toStdString();
    }
    // Installing into a folder that does not exist reports failure.
    EXPECT_FALSE(InstallGuideIcons(folder.filePath("missing/folder")));
}

}  // namespace
}  // namespace kiv
