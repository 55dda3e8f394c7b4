#include "automation/message_command_parts.h"
#include "common/atomic_file.h"
#include "common/ini_file.h"
#include "crypt/password_scramble.h"
#include "transfer/account_keys.h"

namespace kiv {
namespace {

// One key of the current account's section in accounts.ini, by command.
struct AccountKey {
    const char* word;     // the command, lower case
    const char* name;     // the command's name in its messages
    const char* key;      // the key in the section
};

IniFile Accounts(const ScriptRun& run) { return IniFile::Load(run.environment().accountsFile); }

QString ReadKey(const ScriptRun& run, const QString& key)
{
    return Accounts(run).ReadString(run.currentAccount, key, QString());
}

// Writes straight into the file, creating the section when it is new; the file holds
// passwords and keeps the owner-only mode. No section is made for a name that cannot be an
// account's.
void WriteKey(const ScriptRun& run, const QString& key, const QString& value)
{
    if (!AccountNameProblem(run.currentAccount).isEmpty())
        return;
    IniFile ini = Accounts(run);
    ini.WriteString(run.currentAccount, key, value);
    ini.Save(run.environment().accountsFile, nullptr, kOwnerOnly);
}

void ReadParam(const ScriptParams& params, const QString& name)
{
    CheckCount(params, 1, name);
    CheckKind(params, 0, VarKind::String, name);
}

template <const AccountKey& key>
void ReadAccountKey(ScriptRun& run, const ScriptParams& params)
{
    ReadParam(params, QLatin1String(key.name));
    run.DirectSet(params[0], ReadKey(run, QLatin1String(key.key)));
}

template <const AccountKey& key>
void WriteAccountKey(ScriptRun& run, const ScriptParams& params)
{
    CheckCount(params, 1, QLatin1String(key.name));
    WriteKey(run, QLatin1String(key.key), run.GetValue(params[0]));
}

constexpr AccountKey kReadFullname{"readfullname", "ReadFullname", "Name"};
constexpr AccountKey kReadEmail{"reademail", "ReadEmail", "Email"};
constexpr AccountKey kReadPopServer{"readpopserver", "ReadPOPServer", "POPServer"};
constexpr AccountKey kReadPopLogin{"readpoplogin", "ReadPOPLogin", "POPUser"};
constexpr AccountKey kReadSmtp{"readsmtp", "ReadSMTP", "SMTP"};
constexpr AccountKey kReadSignature{"readsignature", "ReadSignature", "Sig"};
constexpr AccountKey kReadTag{"readaccounttag", "ReadAccountTag", "Tag"};
constexpr AccountKey kSetFullname{"setfullname", "SetFullname", "Name"};
constexpr AccountKey kSetEmail{"setemail", "SetEmail", "Email"};
constexpr AccountKey kSetPopServer{"setpopserver", "SetPOPServer", "POPServer"};
constexpr AccountKey kSetPopLogin{"setpoplogin", "SetPOPLogin", "POPUser"};
constexpr AccountKey kSetSmtp{"setsmtp", "SetSMTP", "SMTP"};
constexpr AccountKey kSetSignature{"setsignature", "SetSignature", "Sig"};
constexpr AccountKey kSetTag{"setaccounttag", "SetAccountTag", "Tag"};

const QString kPasswordKey = QStringLiteral("POPPass");

void ReadAccount(ScriptRun& run, const ScriptParams& params)
{
    ReadParam(params, QStringLiteral("ReadAccount"));
    run.DirectSet(params[0], run.currentAccount);
}

// The script gets a token that stands for the password, never the password itself.
void ReadPassword(ScriptRun& run, const ScriptParams& params)
{
    ReadParam(params, QStringLiteral("ReadPassword"));
    const QString stored = ReadKey(run, kPasswordKey);
    run.DirectSet(params[0], stored.isEmpty() ? QString() : run.PasswordToken(stored));
}

// A token from ReadPassword gives the password it stands for; any other text is taken as
// the password itself and stored scrambled, as every stored password is.
void SetPassword(ScriptRun& run, const ScriptParams& params)
{
    CheckCount(params, 1, QStringLiteral("SetPassword"));
    const QString value = run.GetValue(params[0]);
    const std::optional<QString> stored = run.StoredPasswordOf(value);
    WriteKey(run, kPasswordKey, stored ? *stored : ScramblePassword(value, PasswordKind::Pop));
}

void SetAccount(ScriptRun& run, const ScriptParams& params)
{
    CheckCount(params, 1, QStringLiteral("SetAccount"));
    run.currentAccount = run.GetValue(params[0]);
}

void SetEncryptionPassword(ScriptRun& run, const ScriptParams& params)
{
    CheckCount(params, 1, QStringLiteral("SetEncryptionPassword"));
    run.host().SetEncryptionPassword(run.GetValue(params[0]));
}

const ScriptCommand kCommands[] = {
    {"readaccount", ReadAccount},
    {kReadFullname.word, ReadAccountKey<kReadFullname>},
    {kReadEmail.word, ReadAccountKey<kReadEmail>},
    {kReadPopServer.word, ReadAccountKey<kReadPopServer>},
    {kReadPopLogin.word, ReadAccountKey<kReadPopLogin>},
    {"readpassword", ReadPassword},
    {kReadSmtp.word, ReadAccountKey<kReadSmtp>},
    {kReadSignature.word, ReadAccountKey<kReadSignature>},
    {kReadTag.word, ReadAccountKey<kReadTag>},
    {"setaccount", SetAccount},
    {kSetFullname.word, WriteAccountKey<kSetFullname>},
    {kSetEmail.word, WriteAccountKey<kSetEmail>},
    {kSetPopServer.word, WriteAccountKey<kSetPopServer>},
    {kSetPopLogin.word, WriteAccountKey<kSetPopLogin>},
    {"setpassword", SetPassword},
    {kSetSmtp.word, WriteAccountKey<kSetSmtp>},
    {kSetSignature.word, WriteAccountKey<kSetSignature>},
    {kSetTag.word, WriteAccountKey<kSetTag>},
    {"setencryptionpassword", SetEncryptionPassword},
};

}  // namespace

std::span<const ScriptCommand> AccountCommands() { return kCommands; }

}  // namespace kiv
