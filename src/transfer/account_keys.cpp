/*
 * Drives the reading, writing and command-line setting of Account fields from one table of
 * accounts.ini keys. Each KeySpec gives a key name, its Kind and a pointer to the Account member
 * it maps to. ReadAccountSection and WriteAccountSection walk the table in order and convert by
 * kind: passwords are scrambled, address lists quoted, and security words turned to and from
 * Security values. SetAccountKey finds a single spec by name and checks the value through
 * CheckedValue before assigning it. Server splitting and port-based security are shared by that
 * check and by reading a section that lacks a security key.
 */
#include "transfer/account_keys.h"

#include "common/comma_text.h"
#include "common/ini_file.h"
#include "crypt/password_scramble.h"

#include <QRegularExpression>
#include <array>

namespace kiv {
namespace {

// How a key's value is read, written and checked.
enum class Kind {
    Text,         // any text
    Number,       // a whole number of kilobytes or days, kept as text
    Server,       // "host" or "host:port"
    Flag,         // 1 or 0
    Secret,       // a password, stored scrambled
    Protection,   // a security word; a missing one follows the server's port
    AddressList,  // comma text, written inside one pair of double quotes
    Fingerprint,  // a SHA-256 certificate fingerprint in hex
};

// In the table, Flag keys set `flag`, Protection keys set `security` and `server`, and every other
// kind sets `text`. SetAccountKey chooses the member to assign by which pointer is non-null.
struct KeySpec {
    const char* name;
    Kind kind;
    QString Account::*text = nullptr;
    bool Account::*flag = nullptr;
    Security Account::*security = nullptr;
    QString Account::*server = nullptr;  // the server a security setting belongs to
    ServerRole role = ServerRole::Pop;
    PasswordKind passwordKind = PasswordKind::Pop;
};

// Every key of a section, in the order they are written.
const std::array<KeySpec, 28> kKeys{{
    {.name = "Name", .kind = Kind::Text, .text = &Account::fullName},
    {.name = "Email", .kind = Kind::Text, .text = &Account::email},
    {.name = "POPServer", .kind = Kind::Server, .text = &Account::popServer},
    {.name = "POPUser", .kind = Kind::Text, .text = &Account::popUser},
    {.name = "POPPass", .kind = Kind::Secret, .text = &Account::popPass, .passwordKind = PasswordKind::Pop},
    {.name = "SMTP", .kind = Kind::Server, .text = &Account::smtp},
    {.name = "SMTPAuth", .kind = Kind::Flag, .flag = &Account::smtpAuth},
    {.name = "CheckMail", .kind = Kind::Flag, .flag = &Account::checkMail},
    {.name = "SkipBig", .kind = Kind::Flag, .flag = &Account::skipBig},
    {.name = "SkipBigSize", .kind = Kind::Number, .text = &Account::skipBigSize},
    {.name = "LeaveMail", .kind = Kind::Flag, .flag = &Account::leaveMail},
    {.name = "LeaveMailDays", .kind = Kind::Number, .text = &Account::leaveMailDays},
    {.name = "Sound", .kind = Kind::Flag, .flag = &Account::sound},
    {.name = "MsgAlert", .kind = Kind::Flag, .flag = &Account::msgAlert},
    {.name = "ReplyTo", .kind = Kind::Text, .text = &Account::replyTo},
    {.name = "Sig", .kind = Kind::Text, .text = &Account::sig},
    {.name = "Tag", .kind = Kind::Text, .text = &Account::tag},
    {.name = "Mailbox", .kind = Kind::Text, .text = &Account::mailbox},
    {.name = "FilterDownload", .kind = Kind::Text, .text = &Account::filterDownload},
    {.name = "IncludeDownload", .kind = Kind::AddressList, .text = &Account::includeDownload},
    {.name = "ExcludeDownload", .kind = Kind::AddressList, .text = &Account::excludeDownload},
    {.name = "EncryptIn", .kind = Kind::Flag, .flag = &Account::encryptIn},
    {.name = "EncryptOut", .kind = Kind::Flag, .flag = &Account::encryptOut},
    {.name = "EncryptPass", .kind = Kind::Secret, .text = &Account::encryptPass, .passwordKind = PasswordKind::Encrypt},
    {.name = "POPSecurity", .kind = Kind::Protection, .security = &Account::popSecurity, .server = &Account::popServer,
     .role = ServerRole::Pop},
    {.name = "SMTPSecurity", .kind = Kind::Protection, .security = &Account::smtpSecurity, .server = &Account::smtp,
     .role = ServerRole::Smtp},
    {.name = "CAFile", .kind = Kind::Text, .text = &Account::caFile},
    {.name = "CertPin", .kind = Kind::Fingerprint, .text = &Account::certPin},
}};

// A linear search, case ignored; an unknown name gives nullptr.
const KeySpec* FindKey(const QString& name)
{
    for (const KeySpec& spec : kKeys) {
        if (name.compare(QLatin1String(spec.name), Qt::CaseInsensitive) == 0)
            return &spec;
    }
    return nullptr;
}

struct ServerParts {
    QString host;
    bool hasPort = false;
    QString port;
};

// Splits "host:port" as the client connection does: at the first colon, or after the
// closing bracket of "[v6 address]".
ServerParts SplitServer(const QString& server)
{
    // "[::1]:143" gives host "::1" with port "143", while "[::1]" gives no port because group 2 is
    // not captured.
    static const QRegularExpression bracketed(QStringLiteral("^\\[([^\\]]*)\\](?::(.*))?$"));
    const QRegularExpressionMatch match = bracketed.match(server);
    if (match.hasMatch())
        return {match.captured(1), match.hasCaptured(2), match.captured(2)};
    // "mail.x:110" splits into "mail.x" and "110". "a:b:c" gives port "b:c", which PortNumber then
    // rejects.
    const qsizetype colon = server.indexOf(u':');
    if (colon < 0)
        return {server, false, {}};
    return {server.left(colon), true, server.mid(colon + 1)};
}

std::optional<int> PortNumber(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are allowed, so " 995 " gives 995. Zero, 70000 or text that is not a
    // number give nothing.
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

// Why a server text cannot be used, or an empty text.
QString ServerProblem(const QString& server)
{
    // An empty server counts as usable.
    if (server.isEmpty())
        return {};
    const ServerParts parts = SplitServer(server);
    // ":110" is refused here for having no host.
    if (parts.host.trimmed().isEmpty())
        return QStringLiteral("no host name in \"%1\"").arg(server);
    if (parts.hasPort && !PortNumber(parts.port))
        return QStringLiteral("the port in \"%1\" is not a number from 1 to 65535").arg(server);
    return {};
}

bool IsFingerprint(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    // Empty is accepted. Colons are removed from a copy first, so pairs separated by colons pass
    // when 64 hex digits remain.
    return text.isEmpty() || hex.match(QString(text).remove(u':')).hasMatch();
}

// Checks a command-line value for its key and gives the value to store, or the reason.
std::optional<QString> CheckedValue(const KeySpec& spec, const QString& value, QString* error)
{
    // Writes through `error` without checking it, so callers must pass a non-null pointer.
    auto refuse = [&](const QString& why) -> std::optional<QString> {
        *error = QLatin1String(spec.name) + QStringLiteral(": ") + why;
        return std::nullopt;
    };
    switch (spec.kind) {
    case Kind::Secret:
        return refuse(QStringLiteral("passwords are never given on the command line; use --password-stdin for POPPass"));
    case Kind::Flag:
        if (value != u"0" && value != u"1")
            return refuse(QStringLiteral("\"%1\" is not 0 or 1").arg(value));
        return value;
    case Kind::Number: {
        bool ok = false;
        // toUInt refuses "-1" and non-digits; the trimmed text is what gets stored.
        value.trimmed().toUInt(&ok);
        if (!ok)
            return refuse(QStringLiteral("\"%1\" is not a whole number").arg(value));
        return value.trimmed();
    }
    case Kind::Server:
        if (const QString problem = ServerProblem(value.trimmed()); !problem.isEmpty())
            return refuse(problem);
        return value.trimmed();
    case Kind::Protection:
        // The untrimmed word is returned; SetAccountKey parses it again, and the parse trims.
        if (!ParseSecurityWord(value, spec.role))
            return refuse(QStringLiteral("\"%1\" is not one of %2").arg(value, SecurityWords(spec.role).join(u", ")));
        return value;
    case Kind::Fingerprint:
        if (!IsFingerprint(value.trimmed()))
            return refuse(QStringLiteral("\"%1\" is not a SHA-256 fingerprint of 64 hex digits").arg(value));
        return value.trimmed();
    case Kind::AddressList:
        // Address lists are normalised and never refused.
        return AddressListValue(value);
    case Kind::Text:
        break;
    }
    return value;
}

}  // namespace

QStringList SecurityWords(ServerRole role)
{
    // SecurityWord and ParseSecurityWord depend on this order (none, STARTTLS, TLS); only the
    // middle word differs by role.
    return {QStringLiteral("none"), role == ServerRole::Pop ? QStringLiteral("stls") : QStringLiteral("starttls"),
            QStringLiteral("tls")};
}

QString SecurityWord(Security security, ServerRole role)
{
    switch (security) {
    case Security::StartTls:
        return SecurityWords(role)[1];
    case Security::Tls:
        return SecurityWords(role)[2];
    // Default maps to "none" here; WriteAccountSection resolves Default through EffectiveSecurity
    // before it calls this.
    case Security::Default:
    case Security::None:
        break;
    }
    return SecurityWords(role)[0];
}

std::optional<Security> ParseSecurityWord(const QString& word, ServerRole role)
{
    const QStringList words = SecurityWords(role);
    // Word i stands for kSecurities[i]; a word in neither position falls through to nothing.
    constexpr std::array kSecurities{Security::None, Security::StartTls, Security::Tls};
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (word.trimmed().compare(words[i], Qt::CaseInsensitive) == 0)
            return kSecurities[static_cast<size_t>(i)];
    }
    return std::nullopt;
}

Security SecurityForServer(const QString& server)
{
    const ServerParts parts = SplitServer(server.trimmed());
    const std::optional<int> port = parts.hasPort ? PortNumber(parts.port) : std::nullopt;
    // A missing or invalid port compares unequal to every number. So "pop.x:995" gives Tls,
    // "smtp.x:587" StartTls, and "pop.x" None.
    if (port == 995 || port == 465)
        return Security::Tls;
    return port == 587 ? Security::StartTls : Security::None;
}

Security EffectiveSecurity(Security stored, const QString& server)
{
    return stored == Security::Default ? SecurityForServer(server) : stored;
}

bool IsValidServer(const QString& server)
{
    return ServerProblem(server.trimmed()).isEmpty();
}

QString AccountNameProblem(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("an account needs a name");
    if (name.contains(u'[') || name.contains(u']'))
        return QStringLiteral("an account name cannot hold \"[\" or \"]\"");
    for (const QChar c : name) {
        // Characters below 32 and DEL (127) are refused.
        if (c.unicode() < 32 || c.unicode() == 127)
            return QStringLiteral("an account name cannot hold control characters");
    }
    return {};
}

QString AddressListValue(const QString& typed)
{
    // "a@x; b@y\n" gives ["a@x", "b@y"]; pieces that are only whitespace are dropped.
    static const QRegularExpression separators(QStringLiteral("[\\r\\n,;]"));
    QStringList addresses;
    for (const QString& piece : typed.split(separators, Qt::SkipEmptyParts)) {
        if (!piece.trimmed().isEmpty())
            addresses.append(piece.trimmed());
    }
    return ToCommaText(addresses);
}

QStringList AddressListLines(const QString& value)
{
    return FromCommaText(value);
}

QStringList AccountKeyNames()
{
    QStringList names;
    for (const KeySpec& spec : kKeys)
        names.append(QLatin1String(spec.name));
    return names;
}

Account ReadAccountSection(const IniFile& ini, const QString& section)
{
    Account account;
    // The section's spelling is taken verbatim as the account name.
    account.name = section;
    for (const KeySpec& spec : kKeys) {
        const QString key = QLatin1String(spec.name);
        switch (spec.kind) {
        case Kind::Flag:
            // A missing key keeps the default-constructed Account's value.
            account.*spec.flag = ini.ReadBool(section, key, account.*spec.flag);
            break;
        case Kind::Secret:
            // A missing password reads as empty text before it is unscrambled.
            account.*spec.text = UnscramblePassword(ini.ReadString(section, key, {}), spec.passwordKind);
            break;
        case Kind::Protection:
            // POPServer and SMTP come before the security keys in kKeys, so the server member
            // already holds the file's value when a missing word is inferred from its port.
            account.*spec.security = ParseSecurityWord(ini.ReadString(section, key, {}), spec.role)
                                         .value_or(SecurityForServer(account.*spec.server));
            break;
        default:
            // This branch covers Text, Number, Server, AddressList and Fingerprint, all read as
            // plain strings.
            account.*spec.text = ini.ReadString(section, key, account.*spec.text);
        }
    }
    return account;
}

void WriteAccountSection(IniFile& ini, const Account& account)
{
    for (const KeySpec& spec : kKeys) {
        const QString key = QLatin1String(spec.name);
        switch (spec.kind) {
        case Kind::Flag:
            ini.WriteBool(account.name, key, account.*spec.flag);
            break;
        case Kind::Secret:
            ini.WriteString(account.name, key, ScramblePassword(account.*spec.text, spec.passwordKind));
            break;
        case Kind::Protection:
            // The effective setting is written, so a Default security with "pop.x:995" is stored
            // as "tls" and reads back as an explicit value.
            ini.WriteString(account.name, key,
                            SecurityWord(EffectiveSecurity(account.*spec.security, account.*spec.server), spec.role));
            break;
        case Kind::AddressList:
            // The comma text is written inside one pair of double quotes.
            ini.WriteString(account.name, key, QLatin1Char('"') + account.*spec.text + QLatin1Char('"'));
            break;
        default:
            ini.WriteString(account.name, key, account.*spec.text);
        }
    }
}

bool SetAccountKey(Account& account, const QString& key, const QString& value, QString* error)
{
    const KeySpec* spec = FindKey(key.trimmed());
    if (!spec) {
        *error = QStringLiteral("unknown key \"%1\"; the keys are %2").arg(key, AccountKeyNames().join(u", "));
        return false;
    }
    const std::optional<QString> checked = CheckedValue(*spec, value, error);
    if (!checked)
        return false;
    // The dereference cannot fail, because CheckedValue has already accepted the security word.
    if (spec->flag)
        account.*spec->flag = *checked == u"1";
    else if (spec->security)
        account.*spec->security = *ParseSecurityWord(*checked, spec->role);
    else
        account.*spec->text = *checked;
    return true;
}

}  // namespace kiv
