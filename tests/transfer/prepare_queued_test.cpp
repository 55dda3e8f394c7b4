/*
 * Tests PrepareQueued, which turns one stored message of Out into a wire copy for sending and a
 * copy to file in Sent. The wire copy drops the private headers and takes its Bcc from the X-Bcc
 * lines, while the filed copy keeps them. Date and Message-ID are added once and shared by both
 * copies, and the outgoing hooks run in order and may mark the message deleted. Attachment lines
 * become attachments only as the AttachmentPolicy allows; MessageIdDomain is checked on its own.
 */
#include "transfer/message_identity.h"
#include "transfer/prepare_queued.h"

#include "store/mailbox_text.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kiv {
namespace {

// A message of Out as stored: separator line, private headers (some twice), Bcc lines.
QByteArray Stored(const QByteArray& extraHeaders = {}, const QByteArray& body = "Hello.\r\n")
{
    // The mbox separator line comes first; extraHeaders go just before the MIME headers. X-SMTP
    // appears three times and X-Bcc twice, to check which one is taken and how they merge.
    return "From sender@example.test Sun, 13 Dec 2026 12:00:00 +0000\r\n"
           "From: Sender <sender@example.test>\r\n"
           "To: Reader <reader@example.test>\r\n"
           "Subject: Plans\r\n"
           "Status: RQd\r\n"
           "X-Account: Main\r\n"
           "X-SMTP: mail.example.test\r\n"
           "X-SMTP: other.example.test\r\n"
           "X-SMTP: third.example.test\r\n"
           "X-Bcc: hidden1@example.test, hidden2@example.test\r\n"
           "X-Bcc: hidden3@example.test\r\n"
           "X-Sig-Local: -1\r\n"
           "X-Attachments: 1\r\n"
           "X-Mark: 2\r\n"
           "X-Encrypted-By: someone\r\n"
           "X-Found: In\r\n"
           "X-Mailer: KivMail\r\n" +
           extraHeaders +
           "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" +
           body;
}

QStringList Addresses(const TmsAddressList& list)
{
    QStringList out;
    for (const TmsMailAddress& address : list)
        out << address.Address;
    return out;
}

QByteArray HeaderBlock(TmsMessage& message)
{
    const QByteArray text = message.SaveToBytes();
    // Keeps the headers up to and including the last header's CR LF, without the blank line or the
    // body.
    return text.left(text.indexOf("\r\n\r\n") + 2);
}

TEST(PrepareQueuedTest, TheWireCopyCarriesNoPrivateHeaderAndTheSentCopyKeepsThem)
{
    PreparedMessage prepared = PrepareQueued(Stored(), {}, {});
    const QByteArray wire = HeaderBlock(prepared.send);
    // "hidden" also catches any Bcc address leaking into some other header.
    for (const char* name : {"status:", "x-account:", "x-smtp:", "x-bcc:", "x-sig-local:", "x-attachments:", "x-mark:",
                             "x-encrypted-by:", "x-found:", "hidden"})
        EXPECT_FALSE(wire.toLower().contains(name)) << name << "\n" << wire.constData();
    EXPECT_TRUE(wire.contains("X-Mailer: KivMail"));
    // Recipients from both X-Bcc lines become real Bcc recipients of the wire copy, in order.
    EXPECT_EQ(Addresses(prepared.send.BCC),
              (QStringList{"hidden1@example.test", "hidden2@example.test", "hidden3@example.test"}));

    const QByteArray filed = prepared.copy.SaveToMailboxBytes();
    // The filed copy merges both X-Bcc lines into one, comma-joined without spaces, and has no Bcc
    // recipients of its own.
    EXPECT_TRUE(filed.contains("X-Bcc: hidden1@example.test,hidden2@example.test,hidden3@example.test\r\n")) << filed.constData();
    EXPECT_TRUE(filed.contains("X-Account: Main\r\n"));
    EXPECT_TRUE(filed.contains("Status: RQ\r\n"));  // "d" taken out
    EXPECT_EQ(prepared.copy.BCC.Count(), 0);
    EXPECT_EQ(prepared.account, QStringLiteral("Main"));
    // Of the three X-SMTP lines, the first one is taken.
    EXPECT_EQ(prepared.smtpServer, QStringLiteral("mail.example.test"));
    EXPECT_FALSE(prepared.deleted);
    // The status text joins the recipient's display name and the subject.
    EXPECT_EQ(prepared.statusText, QStringLiteral("Reader, Plans"));
}

TEST(PrepareQueuedTest, DateAndMessageIdAreAddedOnceAndSharedWithTheSentCopy)
{
    PreparedMessage fresh = PrepareQueued(Stored(), {}, {});
    const QString id = GetHeader(fresh.send.Headers, QStringLiteral("Message-ID"));
    // A generated id is 32 lowercase hex digits at the sender's domain, and the filed copy gets
    // the same id.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^<[0-9a-f]{32}@example\\.test>$")).match(id).hasMatch()) << qPrintable(id);
    EXPECT_EQ(GetHeader(fresh.copy.Headers, QStringLiteral("Message-ID")), id);
    EXPECT_TRUE(ParseDate(GetHeader(fresh.send.Headers, QStringLiteral("Date"))).valid());
    // Each call generates a new id.
    EXPECT_NE(GetHeader(PrepareQueued(Stored(), {}, {}).send.Headers, QStringLiteral("Message-ID")), id);

    // A Date and Message-ID already present are kept unchanged and not added a second time.
    PreparedMessage kept = PrepareQueued(
        Stored("Date: Sat, 12 Dec 2026 08:00:00 +0100\r\nMessage-ID: <given@example.test>\r\n"), {}, {});
    const QByteArray wire = HeaderBlock(kept.send);
    EXPECT_EQ(wire.count("Message-ID:"), 1);
    EXPECT_TRUE(wire.contains("Message-ID: <given@example.test>"));
    EXPECT_TRUE(wire.contains("Date: Sat, 12 Dec 2026 08:00:00 +0100"));
}

TEST(PrepareQueuedTest, IdentifiersTakeTheSendersDomainOnlyWhenItIsAHostName)
{
    struct Case {
        QString domain;
        bool kept;
    };
    const Case cases[] = {
        {"example.test", true},      {"Mail.Example.TEST", true}, {"", false},
        {"bad domain.test", false},  {"a>b.test", false},         {"-lead.test", false},
        {QString(300, u'a'), false},
    };
    for (const Case& c : cases) {
        const QString domain = MessageIdDomain(c.domain);
        // A valid host name comes back lowercased; anything else is replaced, and even the
        // replacement must look like a host name, as the next check shows.
        EXPECT_EQ(domain == c.domain.toLower(), c.kept) << qPrintable(c.domain);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z0-9.-]+$")).match(domain).hasMatch()) << qPrintable(domain);
    }
}

TEST(PrepareQueuedTest, AssistantsAndScriptsRunInOrderAndMayMarkTheMessageDeleted)
{
    struct Case {
        const char* name;
        bool filterGoesOn;
        bool filterDeletes;
        bool filterThrows;
        QStringList calls;
        bool deleted;
    };
    // A filter returning false stops the script; a filter that marks the message deleted (Status
    // "RD") also keeps the script from running; a filter that throws is treated as going on.
    const Case cases[] = {
        {"both run", true, false, false, {"filter Main", "script"}, false},
        {"filter stops", false, false, false, {"filter Main"}, false},
        {"filter deletes", true, true, false, {"filter Main"}, true},
        {"filter fails: goes on", true, false, true, {"filter Main", "script"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList calls;
        OutgoingHooks hooks;
        // The account passed to the filter comes from the X-Account header, here "Main".
        hooks.filterMessage = [&](TmsMessage& message, const QString& account) {
            calls << "filter " + account;
            if (c.filterDeletes)
                ReplaceHeader(message, QStringLiteral("Status"), QStringLiteral("RD"));
            if (c.filterThrows)
                throw std::runtime_error("broken rule");
            return c.filterGoesOn;
        };
        hooks.runOnMessage = [&](TmsMessage&) { calls << "script"; };
        const PreparedMessage prepared = PrepareQueued(Stored(), hooks, {});
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(prepared.deleted, c.deleted);
    }
}

class AttachmentLinesTest : public ::testing::Test {
protected:
    AttachmentLinesTest()
    {
        QDir(root.path()).mkpath(QStringLiteral("Attach"));
        QDir(root.path()).mkpath(QStringLiteral("Private"));
        test::WriteFile(In("report.pdf"), "PDFDATA");
        test::WriteFile(Out("id_key"), "SECRET");
        // A link inside Attach that points into Private, to check that links are resolved before
        // the folder check.
        QFile::link(Out("id_key"), In("link-out.pdf"));
        QDir(root.path()).mkpath(QStringLiteral("Attach/sub"));
        policy.folder = root.filePath(QStringLiteral("Attach"));
    }
    QString In(const QString& name) const { return root.filePath(QStringLiteral("Attach/") + name); }
    QString Out(const QString& name) const { return root.filePath(QStringLiteral("Private/") + name); }
    // The line that the tests expect to be turned into an attachment: the quoted path alone on the
    // line.
    static QByteArray Line(const QString& path) { return "Attachment Converted: \"" + path.toUtf8() + "\"\r\n"; }

    QTemporaryDir root;
    AttachmentPolicy policy;
};

TEST_F(AttachmentLinesTest, OnlyFilesInsideTheAttachmentFolderOrRecordedByTheComposerGoOut)
{
    struct Case {
        const char* name;
        QByteArray line;
        bool recorded;
        QStringList attached;  // file names on the wire
        bool lineTaken;        // the line left the text
        QString note;          // part of the log line, empty for none
    };
    // A file the composer recorded may come from outside the folder; ".." and links are judged by
    // where they lead; a folder or device counts as not found; a blank in front or text after the
    // quote leaves the line as plain text.
    const Case cases[] = {
        {"inside", Line(In("report.pdf")), false, {"report.pdf"}, true, {}},
        {"outside", Line(Out("id_key")), false, {}, true, "outside the attachment folder"},
        {"outside, recorded", Line(Out("id_key")), true, {"id_key"}, true, {}},
        {"link out of the folder", Line(In("link-out.pdf")), false, {}, true, "outside the attachment folder"},
        {"dot-dot out of the folder", Line(In("../Private/id_key")), false, {}, true, "outside the attachment folder"},
        {"missing", Line(In("gone.pdf")), false, {}, true, "not found"},
        {"a folder", Line(In("sub")), false, {}, true, "not found"},
        {"a device", Line(QStringLiteral("/dev/zero")), false, {}, true, "not found"},
        {"blank in front: text", " " + Line(In("report.pdf")), false, {}, false, {}},
        {"text after the quote", Line(In("report.pdf")).chopped(2) + " x\r\n", false, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttachmentPolicy used = policy;
        if (c.recorded)
            used.recordedByComposer = [&](const QString& path) { return path == Out("id_key"); };
        PreparedMessage prepared = PrepareQueued(Stored({}, "Hello.\r\n" + c.line), {}, used);
        QStringList names;
        for (const TmsAttItem& item : prepared.send.Attachments)
            names << FileNamePart(item.FileName);
        EXPECT_EQ(names, c.attached);
        // A taken line leaves the wire body, while the filed copy always keeps it.
        EXPECT_EQ(!prepared.send.Body.join(u'\n').contains(QStringLiteral("Attachment Converted")), c.lineTaken);
        EXPECT_TRUE(prepared.copy.Body.join(u'\n').contains(QStringLiteral("Attachment Converted")));
        // Contains with an empty note is always true, so the next check makes sure there are no
        // notes at all in those cases.
        EXPECT_EQ(prepared.notes.join(QString()).contains(c.note), true);
        EXPECT_EQ(prepared.notes.isEmpty(), c.note.isEmpty());
        // Every taken line is listed in attachments, even when its file was refused.
        EXPECT_EQ(prepared.attachments.size(), c.lineTaken ? 1 : 0);
    }
}

}  // namespace
}  // namespace kiv
