#pragma once

#include <QByteArray>
#include <QList>
#include <functional>

#include "net/fake_peer.h"

namespace kiv::test {

// A POP3 mailbox served by a scripted peer: greeting, CAPA, USER/PASS, STAT, LIST, UIDL,
// TOP, RETR, DELE and QUIT, until the client leaves.
struct FakePopMailbox {
    QList<QByteArray> messages;  // raw, CR LF, no line beginning with "."
    bool uidl = true;            // without it UIDL is refused
    QByteArray password = "pw";
    // Answers "RETR n" (1-based) in place of the message when set; false ends the connection.
    std::function<bool(FakeConnection&, int number)> retr;
};

// Serves until QUIT or until the client leaves.
void ServePop(FakeConnection& connection, const FakePopMailbox& mailbox);

// "Date:" text of the moment `hours` ago.
QByteArray DateHoursAgo(double hours);

// A small message with this subject, id and, when not empty, date.
QByteArray SmallMessage(const QByteArray& subject, const QByteArray& messageId, const QByteArray& date);

}  // namespace kiv::test
