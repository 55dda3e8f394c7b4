/*
 * Tests AccountsFile, which stores accounts as sections of an INI file, and the address-list and
 * mailbox helpers that go with accounts. Each test writes raw bytes or Account values into a
 * temporary accounts.ini, then checks the exact bytes on disk, the values read back and the file's
 * owner-only permissions. The cases cover the full key set and defaults of a new account,
 * scrambling of both passwords, security derived from the port, case-insensitive whole-name
 * lookup, keeping unknown keys and comments, refusing bad or duplicate names, Write and Remove
 * touching a single section, and the 127-byte password limit.
 */
#include "common/ini_file.h"
#include "crypt/password_scramble.h"
#include "transfer_test_support.h"
#include "test_support.h"
#include "transfer/account.h"
#include "transfer/account_keys.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kiv;
using kiv::test::EveryFieldSet;

namespace {

// path must be declared before file, because members initialise in declaration order.
class AccountsFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.path() + "/accounts.ini";
    AccountsFile file{path};

    // Returns an empty array when the file cannot be opened, so a missing file compares equal to
    // an empty one.
    QByteArray Bytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // ASSERT inside a void helper ends only the helper, so the calling test keeps running after a
    // failed write.
    void Write(const QByteArray& bytes) { ASSERT_TRUE(test::WriteFile(path, bytes)); }
};

}  // namespace

TEST_F(AccountsFileTest, NewAccountIsWrittenWithEveryKeyAndItsDefaultByteForByte)
{
    Account fresh;
    fresh.name = "Home";
    ASSERT_TRUE(file.WriteAll({fresh}));
    // Key order and default values are fixed, and every line ends in CRLF. Empty address lists are
    // written as a quoted empty string, while other empty values are bare.
    EXPECT_EQ(Bytes(),
              "[Home]\r\nName=\r\nEmail=\r\nPOPServer=\r\nPOPUser=\r\nPOPPass=\r\nSMTP=\r\nSMTPAuth=0\r\n"
              "CheckMail=1\r\nSkipBig=0\r\nSkipBigSize=100\r\nLeaveMail=0\r\nLeaveMailDays=0\r\nSound=1\r\n"
              "MsgAlert=0\r\nReplyTo=\r\nSig=Default\r\nTag=\r\nMailbox=In\r\nFilterDownload=\r\n"
              "IncludeDownload=\"\"\r\nExcludeDownload=\"\"\r\nEncryptIn=0\r\nEncryptOut=0\r\nEncryptPass=\r\n"
              "POPSecurity=none\r\nSMTPSecurity=none\r\nCAFile=\r\nCertPin=\r\n");
    EXPECT_TRUE(test::IsOwnerOnly(path));
}

TEST_F(AccountsFileTest, EveryValueReadsBackAndSecretsAreStoredScrambled)
{
    Account second;
    second.name = "Home Mail";
    second.popPass = QString::fromUtf8("pässwörd");
    second.popSecurity = second.smtpSecurity = Security::None;
    ASSERT_TRUE(file.WriteAll({EveryFieldSet(), second}));
    // ReadAll returns the accounts in file order, equal in every field, so the scrambled passwords
    // come back intact, including the non-ASCII one.
    EXPECT_EQ(file.ReadAll(), (QList<Account>{EveryFieldSet(), second}));
    EXPECT_EQ(file.Names(), (QStringList{"Work", "Home Mail"}));
    const QByteArray bytes = Bytes();
    // Neither plain secret may appear anywhere in the file.
    EXPECT_FALSE(bytes.contains("pa=ss")) << bytes.constData();
    EXPECT_FALSE(bytes.contains("lock"));
    EXPECT_TRUE(bytes.contains("\r\nPOPPass=" + ScramblePassword(EveryFieldSet().popPass, PasswordKind::Pop).toLatin1() + "\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nEncryptPass=" + ScramblePassword("lock", PasswordKind::Encrypt).toLatin1() + "\r\n"));
    // Address lists are quoted twice. Each address that needs it is quoted with its own quotes
    // doubled, and the whole comma text is then quoted again with its quotes doubled once more.
    EXPECT_TRUE(bytes.contains("\r\nIncludeDownload=\"ann@example.org,\"\"\"Sales Desk\"\" <sales@example.org>\"\"\r\n"))
        << bytes.constData();
    EXPECT_TRUE(bytes.contains("\r\nPOPSecurity=tls\r\nSMTPSecurity=starttls\r\n"));
}

// With no stored word, security follows the port: 995 and 465 give Tls, 587 gives StartTls, and
// 110, no port or a non-numeric port give None. A stored word wins only when it belongs to that
// protocol, and an unknown word counts as missing. For example, "STLS" on port 110 makes POP
// StartTls, but SMTP is written as none, because STLS is not an SMTP word and port 110 gives none.
TEST_F(AccountsFileTest, MissingSecurityFollowsThePortAndStoredWordsWin)
{
    struct Row {
        const char* server;
        const char* stored;  // nullptr: no key
        Security pop;
        const char* writtenSmtp;
    } rows[] = {
        {"mail.example.org:995", nullptr, Security::Tls, "tls"},
        {"mail.example.org:465", nullptr, Security::Tls, "tls"},
        {"mail.example.org:587", nullptr, Security::StartTls, "starttls"},
        {"mail.example.org:110", nullptr, Security::None, "none"},
        {"mail.example.org", nullptr, Security::None, "none"},
        {"[::1]:995", nullptr, Security::Tls, "tls"},
        {"mail.example.org:99x", nullptr, Security::None, "none"},
        {"mail.example.org:995", "none", Security::None, "none"},
        {"mail.example.org:110", "STLS", Security::StartTls, "none"},    // a POP word only
        {"mail.example.org:110", "starttls", Security::None, "starttls"},  // an SMTP word only
        {"mail.example.org:995", "ssl", Security::Tls, "tls"},        // an unknown word counts as missing
    };
    for (const Row& row : rows) {
        // POP and SMTP share the server, so one row checks both derivations.
        QByteArray text = "[A]\r\nPOPServer=" + QByteArray(row.server) + "\r\nSMTP=" + row.server + "\r\n";
        if (row.stored)
            text += "POPSecurity=" + QByteArray(row.stored) + "\r\nSMTPSecurity=" + row.stored + "\r\n";
        Write(text);
        const Account a = *file.Read("A");
        EXPECT_EQ(a.popSecurity, row.pop) << row.server << " " << (row.stored ? row.stored : "-");
        // Writing the read account back shows which SMTP word the derived value turns into on
        // disk.
        ASSERT_TRUE(file.WriteAll({a}));
        EXPECT_TRUE(Bytes().contains("\r\nSMTPSecurity=" + QByteArray(row.writtenSmtp) + "\r\n"))
            << row.server << " " << (row.stored ? row.stored : "-");
    }
}

// Lookup ignores case and trailing spaces in the asked name ("Work " finds Work) and spaces inside
// the section brackets (" Other " reads as Other). It never matches a prefix: "Wor" and "my" find
// nothing.
TEST_F(AccountsFileTest, SectionsMatchWholeNamesWithoutCase)
{
    Write("[My Work]\r\nEmail=a@x\r\n[Work2]\r\nEmail=b@x\r\n[Work]\r\nEmail=c@x\r\n[ Other ]\r\nEmail=d@x\r\n");
    struct Row {
        const char* asked;
        const char* name;  // nullptr: no account
        const char* email;
    } rows[] = {{"work", "Work", "c@x"}, {"WORK2", "Work2", "b@x"}, {"Wor", nullptr, ""},
                {"Work ", "Work", "c@x"}, {"my", nullptr, ""},      {"other", "Other", "d@x"}};
    for (const Row& row : rows) {
        const std::optional<Account> a = file.Read(row.asked);
        ASSERT_EQ(a.has_value(), row.name != nullptr) << row.asked;
        if (a) {
            EXPECT_EQ(a->name, row.name);
            EXPECT_EQ(a->email, row.email);
        }
    }
}

// Rewriting keeps comments and unknown keys of surviving sections, writes sections in the order
// given, drops sections not passed in (Old), and tightens a group- and world-readable file to
// owner-only.
TEST_F(AccountsFileTest, UnknownContentStaysDroppedAccountsGoAndTheModeBecomesOwnerOnly)
{
    Write("; written by hand\r\n[Old]\r\nEmail=o@x\r\n[Work]\r\nFuture=keep me\r\nEmail=w@x\r\n; note\r\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    Account added;
    added.name = "New";
    Account work = *file.Read("work");
    work.email = "changed@x";
    ASSERT_TRUE(file.WriteAll({added, work}));
    const IniFile ini = IniFile::Load(path);
    EXPECT_EQ(ini.Sections(), (QStringList{"New", "Work"}));
    EXPECT_EQ(ini.ReadString("Work", "Future", ""), "keep me");
    EXPECT_EQ(ini.ReadString("Work", "Email", ""), "changed@x");
    EXPECT_EQ(ini.ToLines().first(), "; written by hand");
    EXPECT_TRUE(ini.ToLines().contains("; note"));
    EXPECT_TRUE(test::IsOwnerOnly(path));
}

TEST_F(AccountsFileTest, BadNamesAreRefusedAndNothingIsWritten)
{
    Write("[Keep]\r\nEmail=k@x\r\n");
    const QByteArray before = Bytes();
    // Empty, blank, bracketed and line-break or tab-bearing names are refused by both WriteAll,
    // which also fills error, and Write. One bad name stops the whole WriteAll even with a valid
    // account beside it.
    for (const char* name : {"", "  ", "[Evil]", "a]b", "x\r\n[Evil]", "Tab\there"}) {
        Account bad;
        bad.name = name;
        Account good;
        good.name = "Good";
        QString error;
        EXPECT_FALSE(file.WriteAll({good, bad}, &error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
        EXPECT_FALSE(file.Write(bad)) << name;
        EXPECT_EQ(Bytes(), before) << name;
    }
    Account same;
    same.name = "Same";
    Account other = same;
    other.name = "same ";
    // "Same" and "same " count as duplicates, since names compare without case and trailing
    // spaces.
    EXPECT_FALSE(file.WriteAll({same, other}));
    EXPECT_EQ(Bytes(), before);
}

// Write replaces only the matched section: renaming A to "a" changes the header's spelling but
// keeps its unknown key Future, and a new name is appended at the end. Remove matches without
// case.
TEST_F(AccountsFileTest, WriteAndRemoveTouchOneSection)
{
    Write("[A]\r\nEmail=a@x\r\nFuture=1\r\n[B]\r\nEmail=b@x\r\n");
    Account a = *file.Read("a");
    a.name = "a";
    a.popPass = "new";
    ASSERT_TRUE(file.Write(a));
    Account c;
    c.name = "C";
    ASSERT_TRUE(file.Write(c));
    EXPECT_EQ(file.Names(), (QStringList{"a", "B", "C"}));
    EXPECT_EQ(file.Read("A")->popPass, "new");
    EXPECT_EQ(IniFile::Load(path).ReadString("A", "Future", ""), "1");
    ASSERT_TRUE(file.Remove("b"));
    EXPECT_EQ(file.Names(), (QStringList{"a", "C"}));
    EXPECT_TRUE(test::IsOwnerOnly(path));
}

TEST_F(AccountsFileTest, PasswordsOfMoreThan127BytesAreCut)
{
    // Around the 127-byte limit: 126 and 127 are kept whole, and longer values are cut to 127. The
    // characters are ASCII, so bytes and characters count the same.
    for (const int length : {126, 127, 128, 200, 300}) {
        Account a;
        a.name = "A";
        a.popPass = QString(length, u'p');
        a.encryptPass = QString(length, u'e');
        ASSERT_TRUE(file.WriteAll({a}));
        const Account back = *file.Read("A");
        EXPECT_EQ(back.popPass, QString(std::min(length, 127), u'p')) << length;
        EXPECT_EQ(back.encryptPass, QString(std::min(length, 127), u'e')) << length;
    }
}

// Typed lists split on CR, LF, semicolons and commas, with blank entries dropped and the rest
// trimmed, then joined with commas. Entries containing spaces, angle brackets or quotes are quoted
// with inner quotes doubled. AddressListLines turns the stored text back into one entry per line.
TEST(AccountKeys, TypedAddressListsBecomeCommaTextAndComeBackAsLines)
{
    struct Row {
        QString typed;
        QString stored;
        QStringList lines;
    } rows[] = {
        {"a@x\r\nb@y; c@z,,  \n", "a@x,b@y,c@z", {"a@x", "b@y", "c@z"}},
        {"  ", "", {}},
        {"Sales Desk <s@x>\n\"q\"@x", "\"Sales Desk <s@x>\",\"\"\"q\"\"@x\"", {"Sales Desk <s@x>", "\"q\"@x"}},
        {";;\r\r\n", "", {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AddressListValue(row.typed), row.stored) << row.typed.toStdString();
        EXPECT_EQ(AddressListLines(row.stored), row.lines) << row.typed.toStdString();
    }
}

TEST(AccountKeys, TargetMailboxIsTrimmedAndEmptyMeansIn)
{
    // TargetMailbox trims the stored value, and an empty or blank value gives "In".
    for (const auto& [stored, target] : {std::pair{"", "In"}, {"  ", "In"}, {" Work\\In ", "Work\\In"}}) {
        Account a;
        a.mailbox = stored;
        EXPECT_EQ(a.TargetMailbox(), target);
    }
}
