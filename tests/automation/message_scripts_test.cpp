/*
 * Runs short script texts through RunScriptText with a recording host. Each test reads back what
 * the script saved, usually the $ variable written to out.txt in the mail folder. Each Result call
 * uses a new ScriptRun on the same folders, so variables start empty while files from earlier
 * calls remain.
 */
#include "fake_script_host.h"
#include "script_test_support.h"

#include "crypt/password_scramble.h"
#include "common/ini_file.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

// Scripts that work on messages and accounts, their results written with savebody.
class MessageScriptsTest : public ::testing::Test {
protected:
    test::ScriptFolders folders;
    test::FakeScriptHost host;

    // Runs the script and gives what it saved to out.txt.
    QByteArray Result(const QString& script)
    {
        // Uses account Main, so account commands in a script work on that section of the accounts
        // file.
        ScriptRun run(host, folders.environment);
        run.currentAccount = QStringLiteral("Main");
        EXPECT_TRUE(test::RunScriptText(run, script));
        // Gives empty bytes when the script saved nothing.
        return ReadMail(QStringLiteral("out.txt"));
    }

    QByteArray ReadMail(const QString& name) const
    {
        QFile file(folders.environment.mailFolder + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(MessageScriptsTest, EdgeCasesOfHeadersAndRecipients)
{
    const struct {
        const char* script;
        const char* saved;
    } cases[] = {
        {"setheader %m X-Flag yes\n"
         "addheader %m X-Flag: yes\n"
         "readheader $v X-Flag %m\n"
         "readallheaders $all %m\n"
         "addstrings $v $all\n"
         "savebody $v out.txt",
         "yes\r\nDate: *\r\nStatus: U\r\nX-Flag: yes\r\nX-Flag: yes\r\n"},
        {"setheader %m Priority 2\n"
         "readheader $v Priority %m\n"
         "savebody $v out.txt",
         "1\r\n"},
        {"set $list \"a@example.com\\nb@example.com\"\n"
         "setheader %one To $list\n"
         "addto %all $list\n"
         "readto $v %one\n"
         "readto $w %all\n"
         "addstrings $v $w\n"
         "savebody $v out.txt",
         "a@example.com\r\na@example.com\r\nb@example.com\r\n"},
        {"set $sender \"\\\"Ann Lee\\\" <ann@example.com>\"\n"
         "setheader %m From $sender\n"
         "addto %m $sender\n"
         "readheader $v From %m\n"
         "readheader $w To %m\n"
         "addstrings $v $w\n"
         "savebody $v out.txt",
         "ann@example.com\r\n\"Ann Lee\" <ann@example.com>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        QByteArray saved = Result(QString::fromUtf8(c.script));
        // The Date value differs per run, so everything after "Date: " up to its CR is replaced by
        // "*" before comparing.
        const qsizetype date = saved.indexOf("Date: ");
        if (date >= 0)
            saved.replace(date + 6, saved.indexOf('\r', date) - date - 6, "*");
        EXPECT_EQ(saved, c.saved);
    }
}

TEST_F(MessageScriptsTest, SaveMessageReplacesUnlessAppendingIsOn)
{
    const QString save = QStringLiteral("setheader %m Subject kept\nsavemessage %m archive\n");
    // Two saves in one run without appending leave one copy.
    Result(save + save);
    EXPECT_EQ(ReadMail(QStringLiteral("archive.mbx")).count("\r\nSubject: kept\r\n"), 1);
    // A new run with appendtofile on adds its one save to the copy already there, making two.
    Result(QStringLiteral("appendtofile true\n") + save);
    EXPECT_EQ(ReadMail(QStringLiteral("archive.mbx")).count("\r\nSubject: kept\r\n"), 2);
}

TEST_F(MessageScriptsTest, APasswordReadFromOneAccountIsGivenToAnother)
{
    // The accounts file holds only the scrambled form of the password.
    const QString stored = ScramblePassword(QStringLiteral("s3cret"), PasswordKind::Pop);
    IniFile accounts;
    accounts.WriteString(QStringLiteral("Main"), QStringLiteral("POPPass"), stored);
    accounts.WriteString(QStringLiteral("Other"), QStringLiteral("Email"), QStringLiteral("o@example.com"));
    ASSERT_TRUE(accounts.Save(folders.environment.accountsFile));
    const QByteArray saved = Result(QStringLiteral("readpassword $p\nsetaccount Other\nsetpassword $p\nsavebody $p out.txt"));
    // The value passed between accounts is never the plain password.
    EXPECT_FALSE(saved.contains("s3cret"));
    // Other's POPPass ends up with the same scrambled string that Main holds.
    EXPECT_EQ(IniFile::Load(folders.environment.accountsFile).ReadString("Other", "POPPass", {}), stored);
}

TEST_F(MessageScriptsTest, AnInvalidHeaderNameStopsTheRun)
{
    ScriptRun run(host, folders.environment);
    try {
        // The header name holds a space; the syntax error stops the run before the line after it.
        test::RunScriptText(run, QStringLiteral("setheader %m \"X Flag\" v\nset $after 1"));
        ADD_FAILURE() << "no syntax error";
    } catch (const ScriptSyntaxError& error) {
        // The error text shows the name followed by a colon.
        EXPECT_EQ(error.text(), "Invalid header name: X Flag:");
    }
    EXPECT_FALSE(run.HasVar("$after"));
}

}  // namespace
}  // namespace kiv
