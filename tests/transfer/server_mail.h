#pragma once

#include "server_env.h"
#include "transfer/account.h"

#include <QByteArray>
#include <QList>

namespace kiv {
class TmsPOPClient;
}

namespace kiv::test {

// Points a POP3 client at user n's mailbox on Dovecot (POP3S, ten seconds time-out).
void ConnectPop(TmsPOPClient& pop, const ServerEnv& env, int user);

// The account "Main" of user n, sending through the submission port (STARTTLS, logged in).
Account SubmissionAccount(const ServerEnv& env, int user);

// Puts a message straight into user n's maildir, as the delivery agent would.
void Deliver(const ServerEnv& env, int user, const QByteArray& message);

// Waits for `count` messages of user n (at most ten seconds) and takes them off the server.
QList<QByteArray> FetchMail(const ServerEnv& env, int user, int count);

}  // namespace kiv::test
