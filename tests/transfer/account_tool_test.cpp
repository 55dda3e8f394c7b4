/*
 * Tests the account command-line tool in-process by calling RunAccountCommand with a temporary
 * home folder, an in-memory standard input and string-backed output streams, then inspecting the
 * result through AccountsFile. One test starts the built executable as a child process, to cover
 * the --home option placed before the command and a password piped to standard input. The tests
 * check exit codes (0 on success, 2 on every refusal), the text on each stream, the stored bytes
 * and permissions of accounts.ini, and that listing never shows a password in plain or scrambled
 * form.
 */
#include "crypt/password_scramble.h"
#include "transfer_test_support.h"
#include "test_support.h"
#include "transfer/account.h"
#include "transfer/tool/account_tool.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

// Exit code and captured output of one tool run; Run always overwrites the initial -1.
struct Result {
    int code = -1;
    QString out;
    QString err;
};

class AccountToolTest : public ::testing::Test {
protected:
    // Members initialise in declaration order, so dir must stay above home and file; file reads
    // the same accounts.ini the tool writes under home.
    QTemporaryDir dir;
    QString home = dir.path() + "/data";
    AccountsFile file{home + "/accounts.ini"};

    // Prepends --home so every call targets the temporary folder, serves input through a read-only
    // QBuffer as standard input, and captures both output streams into the returned Result.
    Result Run(const QStringList& args, const QByteArray& input = {})
    {
        // A copy is needed because QBuffer takes a pointer to a non-const QByteArray.
        QByteArray bytes = input;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        Result result;
        QTextStream out(&result.out);
        QTextStream err(&result.err);
        result.code = RunAccountCommand(QStringList{"--home", home} + args, buffer, out, err);
        // QTextStream buffers its writes, so flushing here makes sure all text is in result.out
        // and result.err before result is returned.
        out.flush();
        err.flush();
        return result;
    }
};

}  // namespace

TEST_F(AccountToolTest, SetCreatesAndChangesAccountsAndListShowsThemWithoutPasswords)
{
    const Result created = Run({"set", "Work", "Email=ann@example.org", "popserver=pop.example.org:995",
                                "SMTP=smtp.example.org:587", "SMTPAuth=1", "POPUser=ann", "--password-stdin"},
                               "s3cret word\r\nignored\n");
    ASSERT_EQ(created.code, 0) << created.err.toStdString();
    EXPECT_TRUE(created.err.isEmpty());
    ASSERT_EQ(Run({"set", "home", "Email=me@home.example", "POPServer=pop.home.example", "SMTPSecurity=TLS",
                   "SMTP=smtp.home.example:2525"})
                  .code,
              0);
    // The existing account keeps its spelling and what was not named.
    ASSERT_EQ(Run({"set", "WORK", "LeaveMail=1", "LeaveMailDays=14", "IncludeDownload=a@x; b@x"}).code, 0);

    // Read returns an optional; the account is expected to exist after the successful runs above,
    // so it is dereferenced directly.
    const Account work = *file.Read("Work");
    EXPECT_EQ(work.name, "Work");
    EXPECT_EQ(work.popPass, "s3cret word");
    EXPECT_EQ(work.popUser, "ann");
    EXPECT_TRUE(work.smtpAuth && work.leaveMail);
    EXPECT_EQ(work.leaveMailDays, "14");
    // The typed "a@x; b@x" is stored as comma text, "a@x,b@x".
    EXPECT_EQ(work.includeDownload, "a@x,b@x");
    QFile raw(file.path());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_FALSE(bytes.contains("s3cret"));
    // The file holds only the scrambled POP password, on a line ending in CRLF.
    EXPECT_TRUE(bytes.contains("POPPass=" + ScramblePassword("s3cret word", PasswordKind::Pop).toLatin1() + "\r\n"));
    EXPECT_TRUE(test::IsOwnerOnly(file.path()));

    const Result list = Run({"list"});
    EXPECT_EQ(list.code, 0);
    // Each line gives name, email, POP server and SMTP server, separated by tabs, with the
    // security in parentheses. Where none was given it follows the port: 995 gives tls, 587 gives
    // starttls, and no port gives none. The explicit SMTPSecurity=TLS on port 2525 shows as tls.
    EXPECT_EQ(list.out,
              "Work\tann@example.org\tpop.example.org:995 (tls)\tsmtp.example.org:587 (starttls)\n"
              "home\tme@home.example\tpop.home.example (none)\tsmtp.home.example:2525 (tls)\n");
    EXPECT_FALSE(list.out.contains("s3cret"));
    EXPECT_FALSE(list.out.contains(ScramblePassword("s3cret word", PasswordKind::Pop)));
}

TEST_F(AccountToolTest, RefusalsNameTheFaultAndWriteNothing)
{
    // Keep exists before the snapshot, so refusals against an existing account can be checked
    // against a folder that must stay byte-for-byte the same.
    ASSERT_EQ(Run({"set", "Keep", "Email=k@x"}).code, 0);
    struct Row {
        QStringList args;
        QByteArray input;
        const char* says;
    } rows[] = {
        {{"set", "Keep", "Colour=red"}, {}, "unknown key \"Colour\""},
        {{"set", "Keep", "POPServer=pop.x:0"}, {}, "port"},
        {{"set", "Keep", "POPServer=pop.x:65536"}, {}, "port"},
        {{"set", "Keep", "SMTP=smtp.x:25a"}, {}, "port"},
        {{"set", "Keep", "SMTP=smtp.x:"}, {}, "port"},
        {{"set", "Keep", "SMTP=:25"}, {}, "no host"},
        {{"set", "Keep", "POPSecurity=starttls"}, {}, "none, stls, tls"},
        {{"set", "Keep", "SMTPSecurity=ssl"}, {}, "none, starttls, tls"},
        {{"set", "Keep", "SMTPAuth=yes"}, {}, "not 0 or 1"},
        {{"set", "Keep", "CheckMail=2"}, {}, "not 0 or 1"},
        {{"set", "Keep", "SkipBigSize=ten"}, {}, "not a whole number"},
        {{"set", "Keep", "CertPin=abc"}, {}, "SHA-256"},
        {{"set", "Keep", "POPPass=secret"}, {}, "--password-stdin"},
        {{"set", "Keep", "EncryptPass=secret"}, {}, "never given on the command line"},
        {{"set", "Keep", "Email"}, {}, "not KEY=VALUE"},
        {{"set", "Keep", "=x"}, {}, "not KEY=VALUE"},
        {{"set", "Keep", "--password-stdin"}, "", "no password line"},
        {{"set", "[Keep]", "Email=x@x"}, {}, "\"[\" or \"]\""},
        {{"set", "a]b"}, {}, "\"[\" or \"]\""},
        {{"set", ""}, {}, "needs a name"},
        {{"set", " "}, {}, "needs a name"},
        {{"set", "New", "Email=n@x", "SMTPAuth=on"}, {}, "not 0 or 1"},  // a new account is not created either
        {{"set"}, {}, "usage"},
        {{"list", "extra"}, {}, "usage"},
        {{"remove", "Keep"}, {}, "usage"},
    };
    // Every row must leave the folder identical, including the "New" row, where a valid Email next
    // to a bad SMTPAuth still creates no account.
    const auto before = test::Snapshot(dir.path());
    for (const Row& row : rows) {
        const Result result = Run(row.args, row.input);
        const std::string args = row.args.join(' ').toStdString();
        // Every refusal must return exit code 2, name its cause on the error stream and print
        // nothing on standard output.
        EXPECT_EQ(result.code, 2) << args;
        EXPECT_TRUE(result.err.contains(QLatin1String(row.says))) << args << ": " << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << args;
        EXPECT_EQ(test::Snapshot(dir.path()), before) << args;
    }
}

TEST_F(AccountToolTest, LongPasswordsAreCutWithAWarning)
{
    // 130 bytes plus a newline: the stored password is cut to 127 bytes, and a warning naming 127
    // bytes goes to the error stream, while the exit code stays 0.
    const Result result = Run({"set", "A", "--password-stdin"}, QByteArray(130, 'p') + "\n");
    EXPECT_EQ(result.code, 0);
    EXPECT_TRUE(result.err.contains("127 bytes"));
    EXPECT_EQ(file.Read("A")->popPass, QString(127, u'p'));
    // Exactly 127 bytes with no line ending produces no warning, so the limit is inclusive and a
    // missing final newline is accepted.
    EXPECT_TRUE(Run({"set", "A", "--password-stdin"}, QByteArray(127, 'p')).err.isEmpty());
}

// KIVMAIL_TOOL is the tool's executable path. The set run passes "--home" and the folder as two
// arguments, and the list run uses the single "--home=" form. Both wait up to 30000 ms.
TEST(AccountToolProcess, HomeBeforeTheCommandAndThePasswordFromStandardInput)
{
    QTemporaryDir dir;
    QProcess process;
    process.start(QStringLiteral(KIVMAIL_TOOL), {"--home", dir.path(), "account", "set", "Mine", "Email=m@x",
                                                 "POPServer=pop.x:995", "--password-stdin"});
    process.write("hidden\n");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(AccountsFile(dir.path() + "/accounts.ini").Read("Mine")->popPass, "hidden");

    QProcess list;
    list.start(QStringLiteral(KIVMAIL_TOOL), {"--home=" + dir.path(), "account", "list"});
    ASSERT_TRUE(list.waitForFinished(30000));
    // An account with no SMTP server lists an empty field followed by " (none)".
    EXPECT_EQ(list.readAllStandardOutput(), "Mine\tm@x\tpop.x:995 (tls)\t (none)\n");
}
