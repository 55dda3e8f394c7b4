/*
 * Runs the "account list" and "account set" commands on the accounts.ini file of a data root named
 * in the arguments. RunAccountTool wraps the process's standard input as a device and hands it to
 * RunAccountCommand, which takes the data root from the arguments, reads the verb and calls List
 * or Set. Set applies every KEY=VALUE argument to a copy of the account held in memory and writes
 * the file only after all of them are accepted, so a rejected argument leaves the file as it was.
 * The exit code is 0 on success, 2 for usage errors or refused input, and 1 when stdin cannot be
 * opened or the write fails.
 */
#include "transfer/tool/account_tool.h"

#include "common/tool_data_root.h"
#include "crypt/password_scramble.h"
#include "transfer/account.h"
#include "transfer/account_keys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kiv {
namespace {

// The most that readLine is asked for when reading the password line; input past this cap stays
// unread.
constexpr qint64 kMaxPasswordLine = 64 * 1024;
const QString kPasswordStdin = QStringLiteral("--password-stdin");

// Usage and Refuse both return 2, so a caller cannot tell a misused command from refused input by
// the exit code alone.
int Usage(QTextStream& err)
{
    err << "kivmail-tool: usage:\n" << kAccountCommand.usage;
    return 2;
}

// Every Refuse call comes before file.Write, so "nothing was written" holds at each call site.
int Refuse(const QString& why, QTextStream& err)
{
    err << "kivmail-tool: " << why << "; nothing was written\n";
    return 2;
}

// The security word is derived by EffectiveSecurity from both the stored setting and the server
// name.
QString ServerText(const QString& server, Security security, ServerRole role)
{
    return server + QStringLiteral(" (") + SecurityWord(EffectiveSecurity(security, server), role) + u')';
}

// Prints one tab-separated line per account, in the order ReadAll gives them; a file with no
// accounts prints nothing and still returns 0.
int List(const AccountsFile& file, QTextStream& out)
{
    for (const Account& account : file.ReadAll()) {
        out << account.name << '\t' << account.email << '\t'
            << ServerText(account.popServer, account.popSecurity, ServerRole::Pop) << '\t'
            << ServerText(account.smtp, account.smtpSecurity, ServerRole::Smtp) << '\n';
    }
    return 0;
}

// One line of input without its line end; nothing when there is no line at all.
std::optional<QString> ReadPasswordLine(QIODevice& input)
{
    // readLine gives an empty array only when no byte is left. An empty line still holds its "\n",
    // so the input "\n" yields an empty password rather than nullopt.
    QByteArray line = input.readLine(kMaxPasswordLine);
    if (line.isEmpty())
        return std::nullopt;
    // Strips CR LF as well as a lone LF; for example, "secret\r\n" becomes "secret".
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

int Set(const AccountsFile& file, const QStringList& args, QIODevice& input, QTextStream& err)
{
    // The name is trimmed before it is checked, so " Home " writes the account "Home".
    const QString name = args.value(0).trimmed();
    if (const QString problem = AccountNameProblem(name); !problem.isEmpty())
        return Refuse(problem, err);
    // A new account starts from a default Account and takes the given name. An existing one keeps
    // its stored values for every key that is not set here.
    Account account = file.Read(name).value_or(Account{});
    if (account.name.isEmpty())
        account.name = name;
    bool readPassword = false;
    // --password-stdin may stand anywhere after the name. The password is read only after every
    // key has been accepted, so a refused key consumes no input.
    for (const QString& argument : args.mid(1)) {
        if (argument == kPasswordStdin) {
            readPassword = true;
            continue;
        }
        // A result of eq <= 0 rejects both a missing "=" (-1) and an empty key ("=x" gives 0). The
        // value keeps any later "=": "a=b=c" sets key "a" to "b=c".
        const qsizetype eq = argument.indexOf(u'=');
        if (eq <= 0)
            return Refuse(QStringLiteral("\"%1\" is not KEY=VALUE").arg(argument), err);
        QString error;
        if (!SetAccountKey(account, argument.left(eq), argument.mid(eq + 1), &error))
            return Refuse(error, err);
    }
    if (readPassword) {
        const std::optional<QString> password = ReadPasswordLine(input);
        if (!password)
            return Refuse(QStringLiteral("no password line on standard input"), err);
        account.popPass = *password;
        // Scrambling and then unscrambling shows whether the stored form loses part of the
        // password. Even when it does, the account is still written; the user only gets a warning.
        if (UnscramblePassword(ScramblePassword(*password, PasswordKind::Pop), PasswordKind::Pop) != *password)
            err << "kivmail-tool: the password is longer than 127 bytes; only its first 127 bytes are kept\n";
    }
    // Creates the folder of accounts.ini if it is missing. The result is ignored here, so a
    // failure shows up as a write error.
    QDir().mkpath(QFileInfo(file.path()).absolutePath());
    QString error;
    if (!file.Write(account, &error)) {
        err << "kivmail-tool: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int RunAccountCommand(const QStringList& arguments, QIODevice& input, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    // TakeDataRoot works on the copy, and the verb is read from what remains after it.
    const std::optional<QString> root = TakeDataRoot(args);
    if (!root)
        return Usage(err);
    const QString verb = args.value(0);
    // No separator is added here, so the root must already end with one.
    const AccountsFile file(*root + QStringLiteral("accounts.ini"));
    // "list" takes no further arguments, so "list x" prints the usage. "set" needs at least a
    // name.
    if (verb == u"list" && args.size() == 1)
        return List(file, out);
    if (verb != u"set" || args.size() < 2)
        return Usage(err);
    return Set(file, args.mid(1), input, err);
}

int RunAccountTool(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // Opens the C stdin stream as a QFile, so that Set reads the password through the same
    // QIODevice interface that tests supply their own input to.
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        err << "kivmail-tool: cannot read stdin\n";
        return 1;
    }
    return RunAccountCommand(args, input, out, err);
}

}  // namespace kiv
