/*
 * Tests the XDG mail-program support: the Exec line of the generated desktop entry, registration
 * as the mailto handler inside a private temporary set-up, and the round trip of the prompt
 * setting. The registration test needs xdg-mime installed. It points the process's XDG config and
 * data variables at a temporary folder, which leaves the user's own set-up untouched.
 */
#include "platform/default_mail_program_xdg.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kiv;

TEST(DefaultMailProgram, DesktopEntryQuotesThePath)
{
    // A plain path stays unquoted. A path with a space is put in quotes, and a % in an extra
    // argument is doubled. Inside the quotes, $ and " each get a backslash, and that backslash is
    // doubled again, so the finished line has two backslashes before the $ and three before the
    // quote.
    const struct {
        QString path;
        QStringList extra;
        QString exec;
    } cases[] = {
        {"/usr/bin/kivmail", {}, "Exec=/usr/bin/kivmail /m %u"},
        {"/opt/Kiv Mail/kivmail", {"--home", "/home/me/100%"}, "Exec=\"/opt/Kiv Mail/kivmail\" --home /home/me/100%% /m %u"},
        {"/opt/$x\"y/kivmail", {}, "Exec=\"/opt/\\\\$x\\\\\"y/kivmail\" /m %u"},
    };
    for (const auto& c : cases) {
        const QString entry = DesktopEntry(c.path, c.extra);
        EXPECT_TRUE(entry.split('\n').contains(c.exec)) << entry.toStdString();
        // Every entry declares itself a handler for mailto links.
        EXPECT_TRUE(entry.contains("\nMimeType=x-scheme-handler/mailto;\n"));
    }
    // A newline cannot be written inside one Exec line, so a path containing one yields no entry
    // at all.
    EXPECT_TRUE(DesktopEntry("/opt/a\nb", {}).isEmpty());
}

// Registration writes the entry and makes it the handler, in a private desktop set-up.
TEST(DefaultMailProgram, RegisterMakesThisProgramTheHandler)
{
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
    XdgDefaultMailProgram mailer("/usr/bin/kivmail", {}, dir.path() + "/data/applications");
    const std::optional<QString> before = mailer.CurrentHandler();
    // An empty optional stops the test here, with a message that xdg-mime is missing.
    ASSERT_TRUE(before.has_value()) << "xdg-mime is missing";
    EXPECT_FALSE(mailer.IsThisProgram(*before));
    QString error;
    ASSERT_TRUE(mailer.RegisterDefaultMailer(&error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(dir.path() + "/data/applications/kivmail.desktop"));
    // The handler is reported by the name of its desktop file, not by its full path.
    EXPECT_EQ(mailer.CurrentHandler(), std::optional<QString>("kivmail.desktop"));
}

TEST(DefaultMailProgram, PromptLivesInTheNativeStore)
{
    // Qt's test mode sends the stored setting to a test location instead of the user's real one.
    QStandardPaths::setTestModeEnabled(true);
    XdgDefaultMailProgram mailer("/usr/bin/kivmail", {}, QString());
    mailer.SetPromptEnabled(false);
    EXPECT_FALSE(mailer.PromptEnabled());
    mailer.SetPromptEnabled(true);
    EXPECT_TRUE(mailer.PromptEnabled());
}
