#pragma once

#include "net/client_socket.h"
#include "transfer/account.h"

#include <QString>
#include <optional>

namespace kiv {

class TmsASMTPClient;

// Where and as whom a message is sent: the server, its security and trust, and the
// account whose credentials go there. Messages whose routes are the same session (server,
// port, security and account) share one login.
struct SmtpRoute {
    QString host;  // as the client takes it, without the port
    int port = 25;
    Security security = Security::Default;
    TlsOptions tls;
    QString account;   // empty when the message names no known account
    QString username;  // empty: no authentication
    QString password;

    bool SameSession(const SmtpRoute& other) const { return SessionKey() == other.SessionKey(); }
    QString SessionKey() const;  // equal for routes that are the same session
    QString HostText() const;  // "host" or "host:port", for log lines
    void ApplyTo(TmsASMTPClient& client) const;
};

// A server given as "host" or "host:port" (bracketed for IPv6), read as the client reads
// it; the host lower-cased and trimmed. Nothing for an empty text.
struct ServerAddress {
    QString host;
    int port = 25;
    bool operator==(const ServerAddress&) const = default;
};
std::optional<ServerAddress> ParseServer(const QString& text);

// The server an account names: its SMTP key, or the program-wide server when it names
// none, or else the host of its POP server.
QString AccountServer(const Account& account, const QString& defaultServer);

struct RouteChoice {
    std::optional<SmtpRoute> route;  // nothing when no server is known at all
    // Set when the message asked for another server than its account's: that server was
    // not used, as the account's credentials go to the account's own server only.
    QString refusedServer;
};

// The route of a message from its "X-SMTP:" value and its account (nothing when the message
// names no account that exists). With an account, its own server, security and trust are
// used, and its credentials when it asks for authentication; a different "X-SMTP:" host is
// refused. Without one, the message's server or the program-wide one, without credentials.
RouteChoice ChooseRoute(const QString& messageServer, const std::optional<Account>& account,
                        const QString& defaultServer);

}  // namespace kiv
