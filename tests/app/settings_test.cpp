/*
 * These tests move settings between literal INI text, an IniFile and the Settings structure. Text
 * goes in through IniFile::FromText and LoadIni, or LoadIniFile for a path on disk. It comes out
 * through SaveIni, SaveOptionKeys or SaveIniFile. Results are checked with the IniFile readers or
 * by comparing whole Settings values with ==. The cases cover limits applied on load, which keys a
 * save writes and which it leaves, scrambled and verifier passwords, and the file's form on disk.
 */
#include "common/ini_file.h"
#include "app/settings.h"
#include "app/settings_keys.h"
#include "common/text_file.h"
#include "crypt/password_verifier.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

// Parses the literal text into an IniFile in memory and loads Settings from it, so a test can
// state its input in one string.
Settings LoadFrom(const QString& text)
{
    return LoadIni(IniFile::FromText(text));
}

}  // namespace

TEST(Settings, LimitsAppliedWhenLoading)
{
    // Fifty characters, ten more than the forty that the mark description is cut to on load.
    const QString fifty(50, u'x');
    const Settings s = LoadFrom("[Program]\r\nThreadDelay=25\r\nMailboxDelay=50\r\nHorLines=0\r\nOpened=\r\n"
                                "[Mail]\r\nAutoCheckTime=abc\r\n[Marks]\r\nDesc3=" + fifty + "\r\n"
                                "[Position]\r\nIndexMin=1\r\nMessageMin=1\r\n");
    // The worked values: ThreadDelay 25 comes back as 10, MailboxDelay 50 rises to 100, HorLines 0
    // becomes 1, and the non-number AutoCheckTime gives 5.
    EXPECT_EQ(s.program.threadDelay, 10);
    EXPECT_EQ(s.program.mailboxDelay, 100);
    EXPECT_EQ(s.program.horLines, 1);
    EXPECT_EQ(s.mail.autoCheckTime, 5);
    // Desc3 in the file lands at desc[2], so the key numbers count from one while the array counts
    // from zero.
    EXPECT_EQ(s.marks.desc[2], fifty.left(40));
    EXPECT_EQ(s.program.opened, "In");
    // Both minimise flags were set in the file, but only indexMin survives the load.
    EXPECT_TRUE(s.position.indexMin);
    EXPECT_FALSE(s.position.messageMin);
    // At the other end, MailboxDelay 5000 falls to 1000.
    EXPECT_EQ(LoadFrom("[Program]\r\nMailboxDelay=5000\r\n").program.mailboxDelay, 1000);
}

TEST(Settings, MissingFileGivesDefaults)
{
    QTemporaryDir dir;
    // A file that does not exist loads as default-constructed Settings rather than failing.
    EXPECT_EQ(LoadIniFile(dir.filePath("kivmail.ini")), Settings());
}

TEST(Settings, LoadOfSaveGivesTheSameSettings)
{
    // Every field here differs from its default, so a key that is not saved or not loaded would
    // show up as a difference in the comparison.
    Settings s;
    s.mail.smtp = "smtp.example.org";
    s.mail.autoCheck = true;
    s.mail.autoCheckTime = 12;
    s.mail.dialUpPass = "dial secret";
    s.mail.privacyPass = MakePasswordVerifier("private");
    s.program.addresses = "Address,\"My Friends\"";
    s.program.mailPath = "/var/mail/me/";
    s.program.vertShade = 0;
    s.program.colQuote[4] = 0x123456;
    s.skin.name = "Blue";
    s.position.col[8] = 33;
    s.position.dockAlign = 3;
    s.marks.desc[7] = "Later";
    s.marks.col[0] = 1;
    IniFile ini;
    SaveIni(ini, s);
    EXPECT_EQ(LoadIni(ini), s);
    // The second check goes through the written text joined with CRLF, so quoting and scrambling
    // done by the writer must parse back to the same values.
    EXPECT_EQ(LoadIni(IniFile::FromText(ini.ToLines().join("\r\n"))), s);
}

TEST(Settings, SaveWritesOnlyOwnedKeysAndKeepsTheRest)
{
    IniFile ini = IniFile::FromText("[Foreign]\r\nKeep=1\r\n[Program]\r\nHeaderDivider=<hr>\r\nUnknownKey=x\r\n"
                                    "[Message]\r\nWrapAt=50\r\n");
    Settings s = LoadIni(ini);
    s.program.headerDivider = "changed";
    s.message.wrapAt = 99;
    // After the save, the foreign section and the unknown key are still there, and HeaderDivider
    // and WrapAt keep their old file values although Settings held new ones, so SaveIni does not
    // write these keys. ThreadDelay and PassStart are not added, while Version and XMailer are
    // written.
    SaveIni(ini, s);
    EXPECT_EQ(ini.ReadString("Foreign", "Keep", ""), "1");
    EXPECT_EQ(ini.ReadString("Program", "UnknownKey", ""), "x");
    EXPECT_EQ(ini.ReadString("Program", "HeaderDivider", ""), "<hr>");
    EXPECT_EQ(ini.ReadInteger("Message", "WrapAt", 0), 50);
    EXPECT_FALSE(ini.ValueExists("Program", "ThreadDelay"));
    EXPECT_FALSE(ini.ValueExists("Program", "PassStart"));
    EXPECT_EQ(ini.ReadString("Program", "Version", ""), "1.1.1");
    EXPECT_EQ(ini.ReadString("Program", "XMailer", ""), "KivMail 1.1.1." KIVMAIL_BUILD_NUMBER);
}

TEST(Settings, QuotedAndScrambledValuesInTheFile)
{
    Settings s;
    s.mail.dialUpPass = "dial secret";
    s.keepMailPath = true;
    // With keepMailPath set, MailPath is left out of the file entirely.
    s.program.mailPath = "Backup\\Mail\\";
    IniFile ini;
    SaveIni(ini, s);
    // The default Addresses value is written inside double quotes.
    EXPECT_EQ(ini.ToLines().filter("Addresses=").value(0), "Addresses=\"Address\"");
    // DialUpPass is stored in its scrambled dial-up form, not as typed.
    EXPECT_EQ(ini.ReadString("Mail", "DialUpPass", ""), ScramblePassword("dial secret", PasswordKind::DialUp));
    EXPECT_FALSE(ini.ValueExists("Program", "MailPath"));
}

TEST(Settings, OptionKeysAreReadAndWrittenSeparately)
{
    const IniFile ini = IniFile::FromText("[Program]\r\nPassStart=1\r\nAutoBackup=1\r\n[Message]\r\nQuoteChar=\"> \"\r\n"
                                          "[Scripts]\r\nButton0Script=last.kiv\r\n");
    // LoadIni reads PassStart but not AutoBackup, QuoteChar or the button scripts; ReadAllSettings
    // reads those too.
    EXPECT_FALSE(LoadIni(ini).program.autoBackup);
    EXPECT_TRUE(LoadIni(ini).program.passStart);
    const Settings all = ReadAllSettings(ini);
    EXPECT_TRUE(all.program.autoBackup);
    EXPECT_EQ(all.message.quoteChar, "> ");
    // Button0Script lands at index 9, so the key digit 0 belongs to the last slot.
    EXPECT_EQ(all.scripts.buttonScript[9], "last.kiv");
    // BackupFreq is read into backupCounter as the text "3".
    EXPECT_EQ(ReadAllSettings(IniFile::FromText("[Program]\r\nBackupFreq=3\r\n")).program.backupCounter, "3");
    IniFile out;
    SaveOptionKeys(out, all);
    EXPECT_EQ(out.ReadString("Program", "AutoBackup", ""), "1");
    // The quotes around QuoteChar are kept so the trailing space survives, and SMTP from the main
    // set is not written by SaveOptionKeys.
    EXPECT_EQ(out.ToLines().filter(QRegularExpression("^QuoteChar=")).value(0), "QuoteChar=\"> \"");
    EXPECT_FALSE(out.ValueExists("Mail", "SMTP"));
}

TEST(Settings, EveryKeyIsNamedOnce)
{
    QStringList names;
    for (const SettingKey& key : SettingKeys())
        names.append((key.section + "/" + key.key).toLower());
    names.removeDuplicates();
    EXPECT_EQ(names.size(), static_cast<qsizetype>(SettingKeys().size()));
}

TEST(Settings, LegacyPrivacyPasswordBecomesAVerifier)
{
    const QString legacy = ScramblePassword("open sesame", PasswordKind::Privacy);
    IniFile ini = IniFile::FromText("[Mail]\r\nPrivacyPass=" + legacy + "\r\n");
    // Loading turns the old scrambled password into a verifier that still accepts the old word.
    const Settings s = LoadIni(ini);
    EXPECT_TRUE(IsPasswordVerifier(s.mail.privacyPass));
    EXPECT_TRUE(CheckPassword(s.mail.privacyPass, "open sesame", PasswordKind::Privacy).matches);
    SaveIni(ini, s);
    const QString stored = ini.ReadString("Mail", "PrivacyPass", "");
    EXPECT_TRUE(IsPasswordVerifier(stored));
    // Saving stores the verifier: unscrambling it does not give the password back, and the plain
    // word appears nowhere in the file.
    EXPECT_NE(UnscramblePassword(stored, PasswordKind::Privacy), "open sesame");
    EXPECT_FALSE(ini.ToLines().join("\n").contains("open sesame"));
}

TEST(Settings, DamagedLegacyPrivacyPasswordLetsNoOneIn)
{
    const Settings s = LoadFrom("[Mail]\r\nPrivacyPass=zz\r\n");
    // A damaged old-style value must not accept even an empty password.
    EXPECT_FALSE(CheckPassword(s.mail.privacyPass, "", PasswordKind::Privacy).matches);
}

TEST(Settings, FileIsOwnerOnlyCrLfAndKeepsUnknownSections)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kivmail.ini");
    QFile seed(path);
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    // The seed uses LF line ends; the save rewrites the whole file with CRLF and keeps the foreign
    // section at the front.
    seed.write("[Plugin]\nName=x\n");
    seed.close();
    ASSERT_TRUE(SaveIniFile(path, Settings()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("[Plugin]\r\nName=x\r\n"));
    EXPECT_FALSE(QByteArray(bytes).replace("\r\n", "").contains('\n'));
    // Mask 0x0077 covers Qt's group and other read, write and execute bits, so the check requires
    // all of them to be clear.
    EXPECT_EQ(file.permissions() & 0x0077, QFileDevice::Permissions());
    EXPECT_EQ(LoadIniFile(path), Settings());
}

TEST(Settings, AutoCheckIntervalIsSafe)
{
    const struct {
        int minutes;
        int ms;
    } cases[] = {{5, 300000}, {0, 0}, {-3, 0}, {35791, 2147460000}, {INT_MAX, 2147460000}};
    for (const auto& c : cases)
        EXPECT_EQ(AutoCheckIntervalMs(c.minutes), c.ms) << c.minutes;
}
