#pragma once

#include <QString>

namespace kiv::test {

// The local Dovecot and Postfix that tests/net/servers/start.sh brought up for this run.
struct ServerEnv {
    QString host;      // "localhost", the name in the server certificate
    QString domain;
    QString password;  // every user's
    int pop3Port = 0;  // plain and STLS
    int pop3sPort = 0;
    int smtpPort = 0;  // plain and STARTTLS, no authentication required
    int submissionPort = 0;  // STARTTLS and authentication required
    int smtpsPort = 0;
    QString caFile;
    QString certSha256;
    QString mailRoot;  // the folder below which Dovecot keeps the users' maildirs

    // Loads servers.env; fails the calling test when the servers are not up.
    static const ServerEnv& Get();
    // "uN@domain": each test uses its own mailbox so that tests may run in parallel.
    QString User(int n) const;
};

}  // namespace kiv::test
