/*
 * Checks how a composed message becomes its stored and sendable forms. StoreComposed writes a
 * queued message to out.mbx or a draft to draft.mbx through a MailStore kept in a temporary
 * folder, SetStoredStatus marks the Status header, and LoadForEditing reads a stored message back
 * into ComposeFields. PrepareQueued, limited by an AttachmentPolicy built from the
 * QueuedAttachments record, rebuilds a queued message for sending, while PrepareSendNow builds the
 * message and its copy straight from the fields.
 */
#include "compose/compose_actions.h"
#include "compose/edit_stored.h"
#include "compose/queued_attachments.h"

#include "compose_fixture.h"
#include "store/mail_store.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kiv {
namespace {

using test::FixtureContext;
using test::FixtureFields;

// A store interface that never prompts: it gives no password, a default attachment answer, ignores
// errors and always lets progress go on.
class NoUi : public StoreUi {
public:
    std::optional<QString> AskPassword(const QString&) override { return std::nullopt; }
    AttachmentAnswer AskDeleteAttachment(const QString&) override { return {}; }
    void ShowError(const QString&) override {}
    bool ShowProgress(const QString&, qint64, qint64) override { return true; }
};

class ComposeActionsTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so folder exists before the lambda asks it for
    // paths, and settings and ui exist before store is handed them.
    ComposeActionsTest()
        : settings([this] {
              StoreSettings s;
              s.mailFolder = folder.filePath(QStringLiteral("mail"));
              s.attachmentFolder = folder.filePath(QStringLiteral("attach"));
              return s;
          }()),
          store(settings, &ui)
    {
        // Each test starts from existing, empty mail and attachment folders.
        QDir().mkpath(settings.mailFolder);
        QDir().mkpath(settings.attachmentFolder);
    }

    // A mailbox that was never written reads as empty, which DraftAllowsAnEmptyTo relies on for
    // out.mbx.
    QByteArray Mailbox(const QString& file) const
    {
        QFile mbx(settings.mailFolder + u'/' + file);
        return mbx.open(QIODevice::ReadOnly) ? mbx.readAll() : QByteArray();
    }

    // Writes the file at the top of the temporary folder, outside mail and attach, and returns its
    // path.
    QString File(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        test::WriteFile(path, bytes);
        return path;
    }

    QTemporaryDir folder;
    StoreSettings settings;
    NoUi ui;
    MailStore store;
};

TEST_F(ComposeActionsTest, QueuedMessageInItsStoredForm)
{
    ComposeFields fields = FixtureFields();
    // After the replace below, the field separates seven addresses with commas, a semicolon and a
    // newline. The stored form lists them comma-separated in two X-Bcc headers, five then two, and
    // each attachment becomes an Attachment Converted line after the body.
    fields.bcc = QStringLiteral("b1@x.test, b2@x.test; b3@x.test\nb4@x.test b5@x.test,b6@x.test,b7@x.test");
    fields.bcc.replace(QStringLiteral(" b5"), QStringLiteral(",b5"));
    fields.attachments = {QStringLiteral("/data/report.pdf"), QStringLiteral("/data/photo.jpg")};
    const ComposeOutcome outcome = StoreComposed(fields, FixtureContext(), store, StoreKind::Queue);
    ASSERT_TRUE(outcome.ok) << qPrintable(outcome.notice);
    EXPECT_EQ(Mailbox(QStringLiteral("out.mbx")),
              QByteArray("From ann@example.test Tue, 5 Mar 2002 09:07:03 +0100\r\n"
                         "From:     Ann A Example <ann@example.test>\r\n"
                         "To:        <bob@example.test>\r\n"
                         "Status: RQ\r\n"
                         "X-Mailer: KivMail 1.1.1.1\r\n"
                         "Date: Tue, 5 Mar 2002 09:07:03 +0100\r\n"
                         "X-URL: https://kivmail.org/\r\n"
                         "X-Bcc: b1@x.test,b2@x.test,b3@x.test,b4@x.test,b5@x.test\r\n"
                         "X-Bcc: b6@x.test,b7@x.test\r\n"
                         "X-Account: Main\r\n"
                         "X-SMTP: smtp.example.test\r\n"
                         "X-Sig-Local: -1\r\n"
                         "Subject: Hello\r\n"
                         "Mime-Version: 1.0\r\n"
                         "Content-Type: text/plain; charset=\"utf-8\"\r\n"
                         "Content-Transfer-Encoding: 8bit\r\n"
                         "\r\n"
                         "Hi Bob,\r\n"
                         "see you.\r\n"
                         "Attachment Converted: \"/data/report.pdf\"\r\n"
                         "Attachment Converted: \"/data/photo.jpg\"\r\n"));
}

TEST_F(ComposeActionsTest, DraftAllowsAnEmptyTo)
{
    ComposeFields fields = FixtureFields();
    fields.to.clear();
    fields.signature = QStringLiteral("Ann");
    fields.signatureOn = true;
    // A draft is stored even with no To. It is marked RP, with X-Sig-Local 1 for the signature
    // turned on, against -1 in the queued case above. Queuing the same fields is refused with a
    // notice whose two sentences are split by a bare CR.
    ASSERT_TRUE(StoreComposed(fields, FixtureContext(), store, StoreKind::Draft).ok);
    const QByteArray draft = Mailbox(QStringLiteral("draft.mbx"));
    EXPECT_TRUE(draft.contains("\r\nStatus: RP\r\n")) << draft.data();
    EXPECT_TRUE(draft.contains("\r\nX-Sig-Local: 1\r\n")) << draft.data();
    EXPECT_TRUE(Mailbox(QStringLiteral("out.mbx")).isEmpty());
    EXPECT_EQ(StoreComposed(fields, FixtureContext(), store, StoreKind::Queue).notice,
              QStringLiteral("\"To\" field is empty.\rPlease enter an e-mail address."));
}

TEST(StoredStatusTest, LetterAddedOnce)
{
    const struct {
        const char* before;
        StoreKind kind;
        const char* after;
    } cases[] = {
        {"R", StoreKind::Queue, "RQ"},
        {"RQ", StoreKind::Queue, "RQ"},
        {"rq", StoreKind::Queue, "rq"},
        {"R", StoreKind::Draft, "RP"},
        {"RP", StoreKind::Draft, "RP"},
        {"RQ", StoreKind::Draft, "RQP"},
    };
    // Q is added for the queue and P for a draft only when that letter is missing, and a
    // lower-case letter counts as present, so rq stays rq. The headers around Status keep their
    // places.
    for (const auto& c : cases) {
        TmsMessage message;
        message.Headers << QStringLiteral("X-A: 1") << QStringLiteral("Status: ") + QLatin1String(c.before)
                        << QStringLiteral("X-B: 2");
        SetStoredStatus(message, c.kind);
        EXPECT_EQ(message.Headers, (QStringList{"X-A: 1", QStringLiteral("Status: ") + QLatin1String(c.after), "X-B: 2"}))
            << c.before;
    }
}

TEST_F(ComposeActionsTest, EditingReadsTheStoredFormBack)
{
    ComposeFields fields = test::FullFields();
    fields.signature = QStringLiteral("--\nAnn");
    fields.signatureOn = true;
    fields.priority = TmsPriority::ptLow;
    fields.attachments = {QStringLiteral("/data/a b.pdf")};
    ASSERT_TRUE(StoreComposed(fields, FixtureContext(), store, StoreKind::Queue).ok);
    // Reading back undoes the stored form: To is joined with ", ", and Bcc returns to its field.
    // CR LF in the body becomes LF, the signature is split off again, and the priority and
    // attachment list survive.
    const EditedMessage edited = LoadForEditing(Mailbox(QStringLiteral("out.mbx")));
    EXPECT_TRUE(edited.wasQueued);
    EXPECT_FALSE(edited.wasDraft);
    const ComposeFields& back = edited.fields;
    EXPECT_EQ(back.to, QStringLiteral("\"Doe, John\" <j@x.test>, k@x.test"));
    EXPECT_EQ(back.cc, QStringLiteral("c@x.test"));
    EXPECT_EQ(back.bcc, QStringLiteral("b1@x.test, b2@x.test"));
    EXPECT_EQ(back.subject, fields.subject);
    EXPECT_EQ(back.replyTo, QStringLiteral("r@x.test"));
    EXPECT_EQ(back.account, QStringLiteral("Main"));
    EXPECT_EQ(back.plainText, QStringLiteral("Hi Bob,\nsee you."));
    EXPECT_TRUE(back.signatureOn);
    EXPECT_EQ(back.signature, QStringLiteral("--\nAnn"));
    EXPECT_EQ(back.attachments, fields.attachments);
    EXPECT_EQ(back.priority, TmsPriority::ptLow);
}

TEST_F(ComposeActionsTest, EditingKeepsTheStyledForms)
{
    const struct {
        bool includePlainVersion;
        const char* plainText;
    } cases[] = {{true, "Hi Bob,\nsee you."}, {false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.includePlainVersion);
        // The draft file is removed each round, so LoadForEditing reads only the draft this case
        // stored.
        QFile::remove(settings.mailFolder + QStringLiteral("/draft.mbx"));
        ComposeFields fields = FixtureFields();
        fields.styled = true;
        fields.includePlainVersion = c.includePlainVersion;
        fields.html = QStringLiteral("<html><body>\n<p>Hi <b>Bob</b></p></body></html>");
        ASSERT_TRUE(StoreComposed(fields, FixtureContext(), store, StoreKind::Draft).ok);
        const EditedMessage edited = LoadForEditing(Mailbox(QStringLiteral("draft.mbx")));
        EXPECT_TRUE(edited.wasDraft);
        EXPECT_TRUE(edited.fields.styled);
        EXPECT_EQ(edited.fields.includePlainVersion, c.includePlainVersion);
        // Without the plain version the plain text comes back empty, while the HTML body is kept
        // in both cases.
        EXPECT_EQ(edited.fields.plainText, QString::fromUtf8(c.plainText));
        EXPECT_TRUE(edited.fields.html.contains(QStringLiteral("<p>Hi <b>Bob</b></p>"))) << qPrintable(edited.fields.html);
    }
}

TEST_F(ComposeActionsTest, TheQueuedSendAttachesTheFilesTheComposerRecorded)
{
    const QString mine = File(QStringLiteral("report.pdf"), "pdf");
    const QString other = File(QStringLiteral("key.pem"), "secret");
    const QString record = folder.filePath(QLatin1String(QueuedAttachments::kFileName));
    ComposeFields fields = FixtureFields();
    // The second entry packs a newline and another path into one name. It is left out of the
    // stored message and reported in leftOut.
    fields.attachments = {mine, mine + QStringLiteral("\n") + other};
    // The record path tells StoreComposed where to note the attachments it stored.
    const ComposeOutcome outcome = StoreComposed(fields, FixtureContext(), store, StoreKind::Queue, {record});
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.leftOut, QStringList{fields.attachments[1]});
    const QueuedAttachments recorded(record);
    // Only paths found in that record pass the policy.
    const AttachmentPolicy policy{settings.attachmentFolder, [&](const QString& path) { return recorded.Contains(path); }};
    QByteArray stored = Mailbox(QStringLiteral("out.mbx"));
    // Inserts an Attachment Converted line for the other file right after the body, as if the
    // stored text had been edited.
    stored.replace("see you.\r\n", "see you.\r\nAttachment Converted: \"" + other.toUtf8() + "\"\r\n");  // forged
    const PreparedMessage queued = PrepareQueued(stored, {}, policy);
    // The inserted path is not in the record, so only the recorded file is attached.
    ASSERT_EQ(queued.send.Attachments.Count(), 1);
    EXPECT_EQ(queued.send.Attachments.Items(0).SourcePath, mine);
    EXPECT_EQ(queued.notes.size(), 1);  // the forged line
    // The record must not be readable by group or others.
    EXPECT_EQ(QFile(record).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST_F(ComposeActionsTest, SendNowAttachesEachFileAsBase64)
{
    ComposeFields fields = FixtureFields();
    fields.bcc = QStringLiteral("hidden@x.test");
    fields.attachments = {File(QStringLiteral("notes.txt"), "text\r\n"), File(QStringLiteral("data.bin"), "\x01\x02")};
    const SendNow ready = PrepareSendNow(fields, FixtureContext());
    ASSERT_TRUE(ready.outcome.ok);
    ASSERT_EQ(ready.message.BCC.Count(), 1);
    // For an immediate send the Bcc address goes into the recipient list and no X-Bcc header is
    // written. X-Attachments counts the two files.
    EXPECT_EQ(ready.message.BCC.Items(0).Address, QStringLiteral("hidden@x.test"));
    EXPECT_EQ(GetHeaderList(ready.message.Headers, QStringLiteral("X-Bcc")), QStringList());
    EXPECT_EQ(GetHeader(ready.message.Headers, QStringLiteral("X-Attachments")), QStringLiteral("2"));
    ASSERT_EQ(ready.message.Attachments.Count(), 2);
    for (const TmsAttItem& item : ready.message.Attachments) {
        EXPECT_EQ(item.Encoding, TmsAttEncoding::aeBase64);
        EXPECT_TRUE(item.Data.isEmpty());  // read while the message is encoded
    }
    // The copy keeps the Bcc recipient but carries no attachments.
    EXPECT_EQ(ready.copy.Attachments.Count(), 0);
    EXPECT_EQ(ready.copy.BCC.Count(), 1);
}

TEST_F(ComposeActionsTest, SendNowStopsAtAFileThatCannotBeRead)
{
    ComposeFields fields = FixtureFields();
    const QString missing = folder.filePath(QStringLiteral("gone.pdf"));
    fields.attachments = {File(QStringLiteral("notes.txt"), "text"), missing};
    const SendNow ready = PrepareSendNow(fields, FixtureContext());
    EXPECT_FALSE(ready.outcome.ok);
    // The readable first file does not save the send: the unreadable one makes the outcome fail,
    // with a message box that starts with that file's path.
    EXPECT_EQ(ready.outcome.messageBox,
              missing + QStringLiteral("\r\nFile could not be attached,\r\nmake sure it is not in use and try again."));
}

}  // namespace
}  // namespace kiv
