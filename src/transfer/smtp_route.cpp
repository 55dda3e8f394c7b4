/*
 * Turns server texts and accounts into SmtpRoute values for the dialogue. ParseServer reads
 * "host[:port]" with a TmsASMTPClient, so a text is read as a connection would read it.
 * ChooseRoute combines the message's X-SMTP value, its account and the program-wide server. The
 * dialogue then compares routes by SessionKey, logs them with HostText and configures its client
 * with ApplyTo.
 */
#include "transfer/smtp_route.h"

#include "net/smtp_client.h"

namespace kiv {
namespace {

constexpr int kSmtpPort = 25;  // what a host without a port connects to

}  // namespace

QString SmtpRoute::SessionKey() const
{
    // Host and account are lower-cased, so "Mail.X" and "mail.x" are the same session; TLS options
    // and credentials are not part of the key.
    return QStringList{host.toLower(), QString::number(port), QString::number(static_cast<int>(security)),
                       account.toLower()}
        .join(u'\n');
}

QString SmtpRoute::HostText() const
{
    // A host that contains a colon (IPv6) is bracketed so that a port suffix can still be told
    // apart; port 25 is left out. Example: "::1" on port 587 gives "[::1]:587".
    const QString name = host.contains(u':') ? u'[' + host + u']' : host;
    return port == kSmtpPort ? name : name + u':' + QString::number(port);
}

void SmtpRoute::ApplyTo(TmsASMTPClient& client) const
{
    // The client gets HostText, so the port travels inside the host text.
    client.SetHost(HostText());
    client.SetSecurity(security);
    client.SetTls(tls);
    client.SetUsername(username);
    client.SetPassword(password);
}

std::optional<ServerAddress> ParseServer(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    TmsASMTPClient reader;  // reads the text exactly as a connection would
    reader.SetHost(trimmed);
    const QString host = reader.Host().trimmed().toLower();
    if (host.isEmpty())
        return std::nullopt;
    return ServerAddress{host, reader.Port()};
}

QString AccountServer(const Account& account, const QString& defaultServer)
{
    // The order is the account's SMTP key, then the program-wide server, then only the host of the
    // POP server, without its port.
    if (!account.smtp.trimmed().isEmpty())
        return account.smtp.trimmed();
    if (!defaultServer.trimmed().isEmpty())
        return defaultServer.trimmed();
    const std::optional<ServerAddress> pop = ParseServer(account.popServer);
    return pop ? pop->host : QString();
}

namespace {

SmtpRoute RouteTo(const ServerAddress& server)
{
    SmtpRoute route;
    route.host = server.host;
    route.port = server.port;
    return route;
}

}  // namespace

RouteChoice ChooseRoute(const QString& messageServer, const std::optional<Account>& account,
                        const QString& defaultServer)
{
    RouteChoice choice;
    const std::optional<ServerAddress> asked = ParseServer(messageServer);
    if (!account) {
        // Without an account, the message's server wins over the program-wide one, and the route
        // has no credentials and default security.
        const std::optional<ServerAddress> server = asked ? asked : ParseServer(defaultServer);
        if (server)
            choice.route = RouteTo(*server);
        return choice;
    }
    const std::optional<ServerAddress> own = ParseServer(AccountServer(*account, defaultServer));
    // If the account has no usable server there is no route, even when the message names one; that
    // server is recorded as refused.
    if (!own) {
        if (asked)
            choice.refusedServer = messageServer.trimmed();
        return choice;
    }
    // Both addresses are compared as parsed (lower-cased host and port), not as the raw text.
    if (asked && !(*asked == *own))
        choice.refusedServer = messageServer.trimmed();
    SmtpRoute route = RouteTo(*own);
    route.security = account->smtpSecurity;
    route.tls = account->Tls();
    route.account = account->name;
    // The account's POP user and password serve as SMTP credentials, but only when smtpAuth is
    // set.
    if (account->smtpAuth) {
        route.username = account->popUser;
        route.password = account->popPass;
    }
    choice.route = route;
    return choice;
}

}  // namespace kiv
