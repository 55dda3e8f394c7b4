/*
 * Table tests of ChooseRoute and SmtpRoute::SameSession. ChooseRoute gets the server a message
 * asks for, the account if any, and the program-wide default. Each case checks which host and port
 * are used, whether the account's POP credentials, security and CA file go along, and whether the
 * message's server was refused. SameSession must ignore letter case in host and account name but
 * tell apart port, security and account.
 */
#include "transfer/smtp_route.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

// The POP user and password are the credentials a route should carry when auth is set; StartTls
// and "/ca.pem" are what a route built from this account must keep.
Account MakeAccount(const QString& smtp, bool auth)
{
    Account account;
    account.name = QStringLiteral("Main");
    account.smtp = smtp;
    account.popServer = QStringLiteral("pop.example.test:995");
    account.popUser = QStringLiteral("user");
    account.popPass = QStringLiteral("secret");
    account.smtpAuth = auth;
    account.smtpSecurity = Security::StartTls;
    account.caFile = QStringLiteral("/ca.pem");
    return account;
}

// Credentials go to the server the account names, never to one a message asks for.
TEST(SmtpRouteTest, TheAccountsServerIsUsedAndAnotherOneAskedForIsRefused)
{
    struct Case {
        const char* name;
        QString messageServer;
        std::optional<Account> account;
        QString defaultServer;
        QString host;  // empty: no route
        int port;
        bool credentials;
        bool refused;
    };
    // "Another host" keeps the account's mail.example.test:587 with its credentials and reports
    // evil.example.test as refused; "port 25 either way" shows that an account server without a
    // port means 25; with no account, the message's server wins over the program-wide one and no
    // credentials are sent.
    const Case cases[] = {
        {"same server", "Mail.Example.test:587", MakeAccount("mail.example.test:587", true), {}, "mail.example.test", 587, true, false},
        {"no server asked", {}, MakeAccount("mail.example.test:587", true), {}, "mail.example.test", 587, true, false},
        {"another host", "evil.example.test:587", MakeAccount("mail.example.test:587", true), {}, "mail.example.test", 587, true, true},
        {"another port", "mail.example.test:2525", MakeAccount("mail.example.test:587", true), {}, "mail.example.test", 587, true, true},
        {"port 25 either way", "mail.example.test:25", MakeAccount("mail.example.test", true), {}, "mail.example.test", 25, true, false},
        {"no authentication", {}, MakeAccount("mail.example.test", false), {}, "mail.example.test", 25, false, false},
        {"account names none: program-wide", {}, MakeAccount({}, true), "relay.example.test:587", "relay.example.test", 587, true, false},
        {"account names none: its POP host", {}, MakeAccount({}, true), {}, "pop.example.test", 25, true, false},
        {"no account: the message's server", "other.example.test", std::nullopt, "relay.example.test", "other.example.test", 25, false, false},
        {"no account: program-wide", {}, std::nullopt, "relay.example.test", "relay.example.test", 25, false, false},
        {"no account, no server", {}, std::nullopt, {}, {}, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RouteChoice choice = ChooseRoute(c.messageServer, c.account, c.defaultServer);
        // An empty expected host means no route; then only the refused report is checked.
        ASSERT_EQ(choice.route.has_value(), !c.host.isEmpty());
        EXPECT_EQ(!choice.refusedServer.isEmpty(), c.refused);
        if (!choice.route)
            continue;
        EXPECT_EQ(choice.route->host, c.host);
        EXPECT_EQ(choice.route->port, c.port);
        EXPECT_EQ(choice.route->username, c.credentials ? QStringLiteral("user") : QString());
        EXPECT_EQ(choice.route->password, c.credentials ? QStringLiteral("secret") : QString());
        // Security and CA file come from the account only; without one the route has
        // Security::Default and no CA file.
        EXPECT_EQ(choice.route->security, c.account ? Security::StartTls : Security::Default);
        EXPECT_EQ(choice.route->tls.caFile, c.account ? QStringLiteral("/ca.pem") : QString());
    }
}

TEST(SmtpRouteTest, SessionsAreTheSameForTheSameServerPortSecurityAndAccount)
{
    SmtpRoute base{"mail.example.test", 587, Security::StartTls, {}, "Main", "u", "p"};
    SmtpRoute sameCase = base;
    sameCase.host = "MAIL.example.test";
    sameCase.account = "main";
    // Host and account names differing only in letter case still share one session.
    EXPECT_TRUE(base.SameSession(sameCase));
    SmtpRoute otherPort = base, otherSecurity = base, otherAccount = base;
    otherPort.port = 465;
    otherSecurity.security = Security::Tls;
    otherAccount.account = "Second";
    // Changing port, security or account alone makes a different session.
    for (const SmtpRoute& other : {otherPort, otherSecurity, otherAccount})
        EXPECT_FALSE(base.SameSession(other));
}

}  // namespace
}  // namespace kiv
