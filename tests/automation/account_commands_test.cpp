/*
 * Tests the script commands that read and write the current account's keys in the accounts file,
 * through the MessageCommandTest fixture's Do and Var helpers. Each set command is checked against
 * both its read command and the file on disk. The account is the run's current one and can be
 * switched. Passwords travel between variables as tokens that hide the stored text. Key loads the
 * file again on each call, so the checks see what was written to disk.
 */
#include "message_command_test.h"

#include "common/ini_file.h"
#include "crypt/password_scramble.h"

namespace kiv {
namespace {

using AccountCommandsTest = test::MessageCommandTest;

QString Key(const QString& accountsFile, const QString& account, const QString& key)
{
    // "(missing)" marks an absent key, so it can't be mistaken for an empty value.
    return IniFile::Load(accountsFile).ReadString(account, key, QStringLiteral("(missing)"));
}

TEST_F(AccountCommandsTest, EveryKeyIsWrittenAndReadBack)
{
    const struct {
        const char* set;
        const char* read;
        const char* key;
    } keys[] = {
        {"setfullname", "readfullname", "Name"},   {"setemail", "reademail", "Email"},
        {"setpopserver", "readpopserver", "POPServer"}, {"setpoplogin", "readpoplogin", "POPUser"},
        {"setsmtp", "readsmtp", "SMTP"},           {"setsignature", "readsignature", "Sig"},
        {"setaccounttag", "readaccounttag", "Tag"},
    };
    Write("accounts.ini", "[Main]\r\nName=Ann\r\n");
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        Do(k.read, {"$before"});
        // Before any set, only Name has a value, from the file written above; every other key
        // reads as empty text.
        EXPECT_EQ(Var("$before"), QString::fromLatin1(k.key) == "Name" ? "Ann" : "");
        // The leading double quote is not stored: the read-back value and the file both hold the
        // text without it.
        Do(k.set, {QStringLiteral("\"value of ") + k.key});
        Do(k.read, {"$v"});
        EXPECT_EQ(Var("$v"), QStringLiteral("value of ") + k.key);
        EXPECT_EQ(Key(environment.accountsFile, "Main", k.key), QStringLiteral("value of ") + k.key);
    }
    // 0x0077 covers the group and other permission bits, so the file must stay readable by its
    // owner only.
    EXPECT_EQ(QFile::permissions(environment.accountsFile) & 0x0077, 0);  // nobody else reads it
}

TEST_F(AccountCommandsTest, TheAccountIsTheRunsCurrentOne)
{
    Do("readaccount", {"$a"});
    EXPECT_EQ(Var("$a"), "Main");
    Do("setaccount", {"New one"});
    Do("setemail", {"new@example.com"});
    Do("readaccount", {"$a"});
    EXPECT_EQ(Var("$a"), "New one");
    // The section is looked up as "new one", so the name set as "New one" is matched without
    // regard to case.
    EXPECT_EQ(Key(environment.accountsFile, "new one", "Email"), "new@example.com");

    Do("setaccount", {"\"[x]"});
    Do("setemail", {"x@example.com"});
    EXPECT_FALSE(Read("accounts.ini").contains("x@example.com"));
}

TEST_F(AccountCommandsTest, APasswordIsCopiedThroughATokenThatHidesIt)
{
    const QString stored = ScramblePassword(QStringLiteral("s3cret"), PasswordKind::Pop);
    Write("accounts.ini", "[Main]\r\nPOPPass=" + stored.toUtf8() + "\r\n[Other]\r\nPOPPass=\r\n");
    // $p must not be empty, must not contain the plain password and must not equal the scrambled
    // text. Yet setpassword in another account writes the same scrambled text back.
    Do("readpassword", {"$p"});
    EXPECT_FALSE(Var("$p").isEmpty());
    EXPECT_FALSE(Var("$p").contains("s3cret"));
    EXPECT_NE(Var("$p"), stored);
    Do("setaccount", {"Other"});
    Do("setpassword", {"$p"});
    EXPECT_EQ(Key(environment.accountsFile, "Other", "POPPass"), stored);

    const QString token = Var("$p");
    Restart();  // a token lives for one run: later it is only text
    run->currentAccount = "Other";
    run->DirectSet("$p", token);
    Do("setpassword", {"$p"});
    // After Restart the old token is plain text, so setpassword scrambles the token itself, and
    // unscrambling gives it back unchanged.
    EXPECT_EQ(UnscramblePassword(Key(environment.accountsFile, "Other", "POPPass"), PasswordKind::Pop), token);
}

TEST_F(AccountCommandsTest, AnyOtherTextIsStoredAsAScrambledPassword)
{
    Do("setpassword", {"plain"});
    // Text that is not a token is scrambled as a POP password, and reading it back gives a token,
    // not the plain text.
    EXPECT_EQ(Key(environment.accountsFile, "Main", "POPPass"), ScramblePassword("plain", PasswordKind::Pop));
    Do("readpassword", {"$p"});
    EXPECT_NE(Var("$p"), "plain");
}

TEST_F(AccountCommandsTest, TheEncryptionPasswordGoesOnlyToTheDesktop)
{
    Do("setencryptionpassword", {"hidden"});
    // The desktop host receives the password, but it appears in no logged host call, and no
    // variable is created.
    EXPECT_EQ(host.encryptionPassword, "hidden");
    EXPECT_FALSE(host.calls.join(u'\n').contains("hidden"));
    EXPECT_EQ(run->VariableCount(), 0);
}

}  // namespace
}  // namespace kiv
