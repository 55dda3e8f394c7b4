// The whole road of an incoming message into a mailbox: decoding, conversion, the mailbox
// form and the store's own readers of what conversion wrote.
#include "mime/convert_incoming.h"
#include "store/store_message_object.h"

#include "store_fixture.h"

#include <QDir>

using namespace kiv;
using namespace kiv::test;

namespace {

// A message as a server delivers it, its body quoted-printable as senders write long lines.
QByteArray Incoming(const QByteArray& extraHeaders, const QByteArray& body)
{
    return "From: Mallory <m@example.org>\r\nTo: bob@example.net\r\n"
           "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_M=C3=BCnchen_-_Besprechung_am_Montag?=\r\n"
           "Date: Tue, 05 Mar 2024 10:20:30 +0000\r\n" + extraHeaders +
           "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
           "--b\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
           + body + "\r\n--b\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment; filename*=UTF-8''" + QByteArray("d\xc3\xa9j\xc3\xa0").repeated(20).toPercentEncoding()
           + ".pdf\r\n\r\nJVBERg==\r\n--b--\r\n";
}

class IncomingMailTest : public StoreTest {
protected:
    IncomingMailTest() { QDir().mkpath(settings.attachmentFolder); }

    // Converts and stores a message, then deletes it: the files the store offers to delete.
    QStringList OfferedAfterStoring(const QByteArray& raw, const QString& mailbox, QStringList* written)
    {
        TmsMessage message;
        message.LoadFromBytes(raw);
        const AttachmentSettings attachments{settings.attachmentFolder, false, {}};
        ConvertIncoming(message, QStringLiteral("home"), QStringLiteral("EXE"), attachments);
        EXPECT_TRUE(StoreMessage(store, message, mailbox, {}).ok);
        *written = QDir(settings.attachmentFolder).entryList(QDir::Files);
        EXPECT_TRUE(store.Open(mailbox));
        ui.askedFiles.clear();
        EXPECT_TRUE(store.DeleteMessages({0}, false, true));
        return ui.askedFiles;
    }
};

// A sender's line that imitates the program's attachment line names a file of another
// message; only the file this message brought may be offered, with its whole name.
TEST_F(IncomingMailTest, OnlyTheFilesAMessageBroughtAreOfferedForDeletion)
{
    const QByteArray victim = settings.attachmentFolder.toUtf8() + "/invoice.pdf";
    WriteAll(QString::fromUtf8(victim), "someone else's");
    const QByteArray line = "Attachment Converted: \"" + victim + "\"";
    const struct {
        const char* what;
        QByteArray headers;
        QByteArray body;
    } cases[] = {
        {"a leading blank", {}, " " + line},
        {"another case", {}, "aTTACHMENT cONVERTED: \"" + victim + "\""},
        {"a no-break space", {}, "=C2=A0" + line},
        {"text the sender wrapped", {}, QByteArray(65, 'w') + "=\r\n" + line},
        {"a header line", line + "\r\n", "hello"},
    };
    int number = 0;
    for (const auto& c : cases) {
        for (const QString& name : QDir(settings.attachmentFolder).entryList(QDir::Files)) {
            if (name != u"invoice.pdf")
                QFile::remove(settings.attachmentFolder + u'/' + name);
        }
        QStringList written;
        const QStringList offered =
            OfferedAfterStoring(Incoming(c.headers, c.body), QStringLiteral("Box%1").arg(++number), &written);
        written.removeAll(QStringLiteral("invoice.pdf"));
        ASSERT_EQ(written.size(), 1) << c.what;
        EXPECT_EQ(offered, written) << c.what;
        EXPECT_EQ(store.entries().size(), 0u) << c.what;
    }
    EXPECT_EQ(ReadAll(QString::fromUtf8(victim)), "someone else's");
}

// A long non-ASCII subject is folded after its first word, so the index shows it decoded.
TEST_F(IncomingMailTest, LongNonAsciiSubjectsReachTheIndex)
{
    TmsMessage message;
    message.LoadFromBytes(Incoming({}, "hello"));
    ConvertIncoming(message, QStringLiteral("home"), QString(), {settings.attachmentFolder, false, {}});
    ASSERT_TRUE(StoreMessage(store, message, QStringLiteral("In"), {}).ok);
    ASSERT_TRUE(store.Open(QStringLiteral("In")));
    ASSERT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(store.entries()[0].subject(), QStringLiteral("Grüße aus München - Besprechung am Montag"));
    EXPECT_TRUE(store.entries()[0].hasAttachments);
}

}  // namespace
