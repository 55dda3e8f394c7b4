#pragma once

#include "store_fixture.h"

#include <QAbstractItemModel>

namespace kiv::test {

// A message with the given subject, sender, date and status.
inline QByteArray MessageOf(const QByteArray& subject, const QByteArray& from, const QByteArray& date,
                            const QByteArray& status, const QByteArray& body = "text\r\n")
{
    return "From: " + from + "\r\nTo: reader@example.net\r\nSubject: " + subject + "\r\nDate: " + date +
           "\r\nStatus: " + status + "\r\n\r\n" + body;
}

// A store with mailboxes of five messages for the message list.
class MessageListTest : public StoreTest {
protected:
    // Five messages with different senders, dates, states and sizes.
    void FillBox(const QString& name = QStringLiteral("Box"))
    {
        const QByteArray big(3000, 'x');
        const QByteArray messages[] = {
            MessageOf("Re: budget", "Ann <ann@example.org>", "Tue, 05 Mar 2024 10:00:00 +0000", "U"),
            MessageOf("lunch", "bob@example.net", "Mon, 04 Mar 2024 09:00:00 +0000", "R", big + "\r\n"),
            MessageOf("Budget numbers", "ANN <ann@example.org>", "not a date", "R",
                      "see\r\nAttachment Converted: \"/tmp/a.pdf\"\r\n"),
            MessageOf("party", "Carl <carl@example.com>", "Wed, 06 Mar 2024 08:00:00 +0000", "U"),
            MessageOf("AW: lunch", "dora@example.com", "Sun, 03 Mar 2024 07:00:00 +0000", "RW"),
        };
        for (const QByteArray& message : messages) {
            StoreOptions options;
            options.hasAttachments = message.contains("Attachment Converted:");
            ASSERT_TRUE(store.StoreMessage(message, name, options).ok);
        }
    }
};

// The subjects of the rows a list model shows, top to bottom.
inline QStringList ShownSubjects(const QAbstractItemModel& model)
{
    QStringList subjects;
    for (int row = 0; row < model.rowCount(); ++row)
        subjects.append(model.index(row, 0).data().toString());
    return subjects;
}

}  // namespace kiv::test
