/*
 * Plays a scripted POP3 server over a `FakeConnection` for tests. `ServePop` sends the greeting
 * and hands each line it reads to `Answer`, which replies from a `FakePopMailbox`. Messages are
 * numbered from 1, and UIDL is offered only when `box.uidl` is set. A `box.retr` hook lets a test
 * take over RETR itself. DELE only acknowledges the command, so the mailbox keeps listing the same
 * messages. `SmallMessage` and `DateHoursAgo` build the messages tests serve.
 */
#include "fake_pop.h"

#include <QDateTime>
#include <QLocale>
#include <stdexcept>

namespace kiv::test {

namespace {

// Builds the reply to TOP with one body line: the headers, the blank line and the first body line.
// For example, "A: b\r\n\r\nx\r\ny\r\n" gives "A: b\r\n\r\nx\r\n". The whole message is returned
// if there is no blank line or the body has no line ending.
QByteArray HeadersAndFirstLine(const QByteArray& message) {
    const qsizetype end = message.indexOf("\r\n\r\n");
    if (end < 0) {
        return message;
    }
    const qsizetype firstLineEnd = message.indexOf("\r\n", end + 4);
    return message.left(firstLineEnd < 0 ? message.size() : firstLineEnd + 2);
}

// Adds the ".\r\n" terminator, putting a CRLF in front first if the data does not already end with
// one.
QByteArray Terminated(const QByteArray& data) {
    return data.endsWith("\r\n") ? data + ".\r\n" : data + "\r\n.\r\n";
}

// Answers one command; false after QUIT.
bool Answer(FakeConnection& c, const FakePopMailbox& box, const QByteArray& line) {
    const QList<QByteArray> words = line.split(' ');
    const QByteArray command = words.value(0).toUpper();
    // A missing or non-numeric argument gives 0. That makes `valid` false, so TOP, RETR and DELE
    // then fall through to "-ERR unknown".
    const int number = words.value(1).toInt();
    const bool valid = number >= 1 && number <= box.messages.size();
    qint64 total = 0;
    for (const QByteArray& m : box.messages) {
        total += m.size();
    }
    if (command == "CAPA") {
        c.Send(box.uidl ? "+OK\r\nUSER\r\nTOP\r\nUIDL\r\n.\r\n" : "+OK\r\nUSER\r\nTOP\r\n.\r\n");
    } else if (command == "USER") {
        c.Send("+OK\r\n");
    } else if (command == "PASS") {
        c.Send(words.value(1) == box.password ? "+OK logged in\r\n" : "-ERR [AUTH] <Authentication failed>\r\n");
    } else if (command == "STAT") {
        c.Send("+OK " + QByteArray::number(box.messages.size()) + " " + QByteArray::number(total) + "\r\n");
    } else if (command == "LIST") {
        QByteArray reply = "+OK\r\n";
        for (int i = 0; i < box.messages.size(); ++i) {
            reply += QByteArray::number(i + 1) + " " + QByteArray::number(box.messages[i].size()) + "\r\n";
        }
        c.Send(reply + ".\r\n");
    } else if (command == "UIDL" && box.uidl) {
        QByteArray reply = "+OK\r\n";
        for (int i = 0; i < box.messages.size(); ++i) {
            reply += QByteArray::number(i + 1) + " uid-" + QByteArray::number(i + 1) + "\r\n";
        }
        c.Send(reply + ".\r\n");
    } else if (command == "TOP" && valid) {
        c.Send("+OK\r\n" + Terminated(HeadersAndFirstLine(box.messages[number - 1])));
    } else if (command == "RETR" && valid) {
        if (box.retr) {
            // The hook's return value becomes the keep-serving flag, so returning false ends the
            // session.
            return box.retr(c, number);
        }
        c.Send("+OK\r\n" + Terminated(box.messages[number - 1]));
    } else if (command == "DELE" && valid) {
        c.Send("+OK deleted\r\n");
    } else if (command == "QUIT") {
        c.Send("+OK bye\r\n");
        return false;
    } else {
        c.Send("-ERR unknown\r\n");
    }
    return true;
}

}  // namespace

void ServePop(FakeConnection& connection, const FakePopMailbox& mailbox) {
    connection.Send("+OK ready\r\n");
    for (;;) {
        QByteArray line;
        try {
            line = connection.ReadLine();
        } catch (const std::runtime_error&) {
            return;  // the client has gone
        }
        if (!Answer(connection, mailbox, line)) {
            return;
        }
    }
}

// The C locale keeps day and month names in English whatever the system locale is. Fractional
// hours are truncated to whole seconds, so 1.5 becomes 5400 seconds earlier.
QByteArray DateHoursAgo(double hours) {
    const QDateTime when = QDateTime::currentDateTimeUtc().addSecs(static_cast<qint64>(-hours * 3600));
    return QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() + " +0000";
}

QByteArray SmallMessage(const QByteArray& subject, const QByteArray& messageId, const QByteArray& date) {
    QByteArray m = "From: Ann <ann@example.test>\r\nTo: bob@example.test\r\nSubject: " + subject + "\r\n";
    // An empty Message-ID or date leaves that header out.
    if (!messageId.isEmpty()) {
        m += "Message-ID: " + messageId + "\r\n";
    }
    if (!date.isEmpty()) {
        m += "Date: " + date + "\r\n";
    }
    // The "body of <subject>" text is what the runner test searches for in the stored mailbox.
    return m + "\r\nbody of " + subject + "\r\n";
}

}  // namespace kiv::test
