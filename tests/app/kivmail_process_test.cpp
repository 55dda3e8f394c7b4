// Runs the built program as a user would, each test in its own data root and desktop settings.
#include "common/ini_file.h"
#include "app/settings.h"
#include "app/settings_keys.h"
#include "crypt/password_verifier.h"
#include "test_support.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

constexpr int kRunTimeoutMs = 20000;

class KivmailProcess : public ::testing::Test {
protected:
    QTemporaryDir base;
    QString home = base.path() + "/D";

    void SetUp() override
    {
        test::CoreApplication();
        // No question box may wait for a person in these runs.
        ASSERT_TRUE(QDir().mkpath(base.path() + "/config/KivMail"));
        ASSERT_TRUE(test::WriteFile(base.path() + "/config/KivMail/KivMail.conf", "[Mail]\nPrompt=false\n"));
    }

    std::unique_ptr<QProcess> Launch(const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", base.path() + "/config");
        env.insert("XDG_DATA_HOME", base.path() + "/data");
        process->setProcessEnvironment(env);
        process->start(KIVMAIL_BINARY, arguments);
        return process;
    }

    // Runs to the end; the exit code, or -1 when it did not end normally.
    int Run(const QStringList& arguments)
    {
        auto process = Launch(arguments);
        if (!process->waitForFinished(kRunTimeoutMs) || process->exitStatus() != QProcess::NormalExit)
            return -1;
        return process->exitCode();
    }
};

std::string ValueText(const SettingKey::Field& field)
{
    return std::visit(
        [](auto* value) {
            if constexpr (std::is_same_v<std::remove_pointer_t<decltype(value)>, QString>)
                return value->toStdString();
            else
                return std::to_string(*value);
        },
        field);
}

// Collects a running copy's debug trace until a line shows up.
bool WaitForLine(QProcess& process, QStringList& lines, const QString& line)
{
    QDeadlineTimer deadline(kRunTimeoutMs);
    while (!lines.contains(line) && !deadline.hasExpired()) {
        process.waitForReadyRead(50);
        const QString text = QString::fromUtf8(process.readAllStandardError());
        if (!text.isEmpty())
            lines += text.split('\n');
    }
    return lines.contains(line);
}

}  // namespace

TEST_F(KivmailProcess, QuitRunLeavesFoldersAndEverySetting)
{
    ASSERT_EQ(Run({"--home", home, "/q"}), 0);
    for (const char* folder : {"Mail", "Signatures", "Scripts", "Attach", "Address", "Templates", "Icons", "Skins"})
        EXPECT_TRUE(QFileInfo(home + "/" + folder).isDir()) << folder;
    EXPECT_FALSE(QFileInfo::exists(home + "/Help"));
    QFile file(home + "/kivmail.ini");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_EQ(file.permissions() & 0x0077, QFileDevice::Permissions());
    const QStringList lines = QString::fromUtf8(bytes).split("\r\n");
    EXPECT_TRUE(lines.contains("Version=1.1.1"));
    EXPECT_TRUE(lines.contains("XMailer=KivMail 1.1.1." KIVMAIL_BUILD_NUMBER));
    const IniFile ini = IniFile::FromText(QString::fromUtf8(bytes));
    Settings read = ReadAllSettings(ini);
    Settings defaults;
    for (const SettingKey& key : SettingKeys()) {
        if (key.flags & SettingKey::kSave) {
            EXPECT_TRUE(ini.ValueExists(key.section, key.key)) << key.key.toStdString();
        }
        EXPECT_EQ(ValueText(key.field(read)), ValueText(key.field(defaults))) << key.key.toStdString();
    }
}

TEST_F(KivmailProcess, SecondCopyHandsOverToTheRunningOne)
{
    // Not a first start, which would wait in the set-up wizard.
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(test::WriteFile(home + "/accounts.ini", ""));
    auto first = Launch({"--home", home, "-debug"});
    QStringList trace;
    ASSERT_TRUE(WaitForLine(*first, trace, "Application starting"));

    EXPECT_EQ(Run({"--home", home, "/m", "bob@example.org"}), 0);
    EXPECT_TRUE(WaitForLine(*first, trace, "  Hand-over: /m bob@example.org"));
    EXPECT_TRUE(WaitForLine(*first, trace, "  New message window: bob@example.org"));

    // "-m" only brings the running copy to the front.
    EXPECT_EQ(Run({"--home", home, "-m", "eve@example.org"}), 0);
    EXPECT_TRUE(WaitForLine(*first, trace, "  Hand-over: "));
    EXPECT_FALSE(trace.contains("  New message window: eve@example.org"));

    // A copy on another data root runs on its own.
    const QString other = base.path() + "/Other";
    EXPECT_EQ(Run({"--home", other, "/q"}), 0);
    EXPECT_TRUE(QFileInfo::exists(other + "/kivmail.ini"));

    // A copy that dies leaves its socket behind; the next start takes over.
    first->kill();
    first->waitForFinished();
    // The composer opened above wrote its next place into kivmail.ini; the file shows
    // that the next start ran to its end.
    ASSERT_TRUE(QFile::remove(home + "/kivmail.ini"));
    EXPECT_EQ(Run({"--home", home, "/q"}), 0);
    EXPECT_TRUE(QFileInfo::exists(home + "/kivmail.ini"));
}

TEST_F(KivmailProcess, RefusedPrivacyPasswordChangesNothing)
{
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(test::WriteFile(home + "/kivmail.ini",
                                "[Program]\r\nPassStart=1\r\n[Mail]\r\nPrivacyPass=" +
                                    MakePasswordVerifier("secret").toUtf8() + "\r\n"));
    ASSERT_TRUE(test::WriteFile(home + "/accounts.enc", "sealed"));
    const auto before = test::Snapshot(home);
    EXPECT_NE(Run({"--home", home, "/q"}), 0);
    EXPECT_EQ(test::Snapshot(home), before);
}

TEST_F(KivmailProcess, LegacyPrivacyPasswordIsNotKept)
{
    ASSERT_TRUE(QDir().mkpath(home));
    const QString legacy = ScramblePassword("secret", PasswordKind::Privacy);
    ASSERT_TRUE(test::WriteFile(home + "/kivmail.ini", "[Mail]\r\nPrivacyPass=" + legacy.toUtf8() + "\r\n"));
    ASSERT_EQ(Run({"--home", home, "/q"}), 0);
    const QString stored = IniFile::Load(home + "/kivmail.ini").ReadString("Mail", "PrivacyPass", "");
    EXPECT_TRUE(IsPasswordVerifier(stored));
    EXPECT_TRUE(CheckPassword(stored, "secret", PasswordKind::Privacy).matches);
}

TEST_F(KivmailProcess, HomeWithoutAFolderIsRefused)
{
    EXPECT_EQ(Run({"/q", "--home"}), 2);
}

// "/r NAME" runs Scripts/NAME.kiv in the program on a new empty message; the window stays.
TEST_F(KivmailProcess, CommandLineScriptRunsInTheProgram)
{
    ASSERT_TRUE(QDir().mkpath(home + "/Scripts"));
    ASSERT_TRUE(test::WriteFile(home + "/accounts.ini", ""));
    ASSERT_TRUE(test::WriteFile(home + "/Scripts/t.kiv", "set $s \"ran \"\r\naddstrings $s $scriptpath\r\nsavebody $s out.txt\r\n"));
    // "/r" acts only as the first parameter, so there is no "-debug" trace to follow.
    auto program = Launch({"--home", home, "/r", "t"});
    QDeadlineTimer deadline(kRunTimeoutMs);
    while (!QFileInfo::exists(home + "/Mail/out.txt") && !deadline.hasExpired())
        program->waitForFinished(50);
    EXPECT_EQ(program->state(), QProcess::Running);
    QFile out(home + "/Mail/out.txt");
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), "ran " + QDir(home).absolutePath().toUtf8() + "/Scripts/\r\n");
    program->kill();
    program->waitForFinished();
}
