#pragma once

#include "transfer/account.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kiv {

class IniFile;

// Which server a security setting belongs to: the two spell STARTTLS differently.
enum class ServerRole { Pop, Smtp };

// The words stored for each security setting: "none", "stls" or "tls" for POP3,
// "none", "starttls" or "tls" for SMTP.
QStringList SecurityWords(ServerRole role);
QString SecurityWord(Security security, ServerRole role);
// The setting a word stands for, case ignored; nothing for a word of neither list.
std::optional<Security> ParseSecurityWord(const QString& word, ServerRole role);

// The security a "host:port" server has when none is stored: 995 and 465 mean TLS on
// connect, 587 STARTTLS, any other port or none at all no protection.
Security SecurityForServer(const QString& server);
// The stored setting, or the one the server's port gives when Default.
Security EffectiveSecurity(Security stored, const QString& server);

// Whether a server text is a host name, optionally with ":port" (1 to 65535) after it;
// "[v6 address]:port" works too.
bool IsValidServer(const QString& server);

// Why a text cannot name an account (empty, blank, "[" or "]", a control character), or
// an empty text when it can.
QString AccountNameProblem(const QString& name);

// The include and exclude lists. `AddressListValue` takes what a person typed (addresses
// separated by line ends, "," or ";") and gives the stored comma text; `AddressListLines`
// gives the stored value back one address per line.
QString AddressListValue(const QString& typed);
QStringList AddressListLines(const QString& value);

// The names of every key of an account section, in the order they are written.
QStringList AccountKeyNames();

// Reads one section into an account; a missing key gives the account's default, a missing
// security key the one its server's port gives.
Account ReadAccountSection(const IniFile& ini, const QString& section);
// Writes every key of the account into its section, passwords scrambled; keys this
// program does not know stay.
void WriteAccountSection(IniFile& ini, const Account& account);

// Sets one key from text given on a command line (key name case ignored). Refuses, with
// the reason in *error and the account unchanged: an unknown key, a password (those are
// never given on a command line), a boolean that is not 0 or 1, a number that is not one,
// a server with a bad port, an unknown security word, a pin that is not a SHA-256
// fingerprint.
bool SetAccountKey(Account& account, const QString& key, const QString& value, QString* error);

}  // namespace kiv
