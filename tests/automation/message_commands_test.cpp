/*
 * Calls the message and account commands directly through the MessageCommandTest fixture, one
 * command word and parameter list at a time. The tests cover syntax-error texts, Status letter
 * handling, and SaveMessage's replace and append modes, including saving into a mailbox the store
 * has open. They also check that files outside the mail and attachment folders are refused, how
 * messages are read from files, and what gets passed to the host for printing and editing. Error
 * results are read back from the #ErrorResult and $ErrorResult variables.
 */
#include "message_command_test.h"

#include <QFileInfo>

namespace kiv {
namespace {

using MessageCommandsTest = test::MessageCommandTest;

// A few texts name a different command than the word called: addheader reports SetHeader and
// readrawbody reports ReadBody. The prefix on each parameter marks its kind: % for a message, $
// for a string.
TEST_F(MessageCommandsTest, SyntaxErrorsNameTheCommandAndTheParameter)
{
    const struct {
        const char* word;
        QStringList params;
        const char* text;
    } cases[] = {
        {"createmessage", {"$m"}, "Parameter for CreateMessage has to be a message variable (%var)"},
        {"savemessage", {"%m"}, "SaveMessage needs 2 parameters"},
        {"sendmessage", {"%a", "%b"}, "SendMessage needs 1 parameter"},
        {"setheader", {"%m", "a"}, "SetHeader needs 3 parameters"},
        {"addheader", {"m", "a", "b"}, "First parameter for SetHeader has to be a message variable (%var)"},
        {"readheader", {"$v", "From", "$m"}, "Third parameter for ReadHeader has to be a message variable (%var)"},
        {"readheader", {"%v", "From", "%m"}, "First parameter for ReadHeader has to be a string variable ($var)"},
        {"deleteheader", {"From", "$m"}, "Second parameter for DeleteHeader has to be a message variable (%var)"},
        {"readattached", {"$v", "m"}, "Second parameter for ReadAttached has to be a message variable (%var)"},
        {"readrawbody", {"$v"}, "ReadBody needs 2 parameters"},
        {"readrawbody", {"$v", "$m"}, "Second parameter for ReadBody has to be a message variable (%var)"},
        {"readto", {"%m", "%m"}, "First parameter for ReadTo has to be a string variable ($var)"},
        {"readbcc", {"$v", "#m"}, "Second parameter for ReadBCC has to be a message variable (%var)"},
        {"clearto", {"%m", "x"}, "ClearTo needs only 1 parameter"},
        {"clearcc", {"$m"}, "First parameter for ClearCC has to be a message variable (%var)"},
        {"editmessage", {}, "EditMessage needs only 1 parameter"},
        {"appendsignature", {"%a", "%b"}, "AppendSignature needs only 1 parameter"},
        {"addbcc", {"$m", "x"}, "First parameter for AddBCC has to be a message variable (%var)"},
        {"readpassword", {"#p"}, "Parameter for ReadPassword has to be a string variable ($var)"},
        {"readaccount", {}, "ReadAccount needs 1 parameter"},
        {"setfullname", {"a", "b"}, "SetFullname needs 1 parameter"},
        {"setencryptionpassword", {}, "SetEncryptionPassword needs 1 parameter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // The expected text goes through fromUtf8, while the command word is Latin-1.
        EXPECT_EQ(SyntaxText(QString::fromLatin1(c.word), c.params), QString::fromUtf8(c.text));
    }
}

TEST_F(MessageCommandsTest, StatusLettersMarkDeletionAndEncryption)
{
    const struct {
        const char* word;
        const char* before;
        const char* after;
    } cases[] = {
        {"deletemessage", "U", "UD"},
        {"deletemessage", "dRd", "RD"},
        {"encryptmessage", "U", "UX"},
        {"encryptmessage", "Rx", "Rx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        // A new run for each case, so %m starts as a new message every time.
        Restart();
        // Any header works here. It just makes the run create %m before the test reaches into it.
        Do("setheader", {"%m", "X-Before", "1"});
        TmsMessage& message = run->CreateMsg("%m");
        // Removes every Status header a new message carries (scripts show a default "Status: U"),
        // so only the test's value is present.
        message.Headers.removeIf([](const QString& line) { return line.startsWith("Status:"); });
        message.Headers.append(QStringLiteral("Status: ") + c.before);
        Do(c.word, {"%m"});
        Do("readheader", {"$v", "Status", "%m"});
        // A header value read back ends with CRLF.
        EXPECT_EQ(Var("$v"), QString::fromLatin1(c.after) + "\r\n");
        // The command rewrites the one Status header rather than adding a second.
        EXPECT_EQ(message.Headers.filter("Status:").size(), 1);
    }
}

TEST_F(MessageCommandsTest, SaveMessageReplacesTheMailboxUnlessAppending)
{
    // With appendMode on, two saves leave two messages in the mailbox.
    for (const char* subject : {"one", "two"}) {
        Do("setheader", {"%m", "Subject", subject});
        run->appendMode = true;
        Do("savemessage", {"%m", "archive"});
    }
    EXPECT_EQ(Read("mail/archive.mbx").count("\nSubject: "), 2);

    Do("setheader", {"%m", "Subject", "three"});
    // With appendMode off, the save replaces the file's contents, leaving only the third message.
    run->appendMode = false;
    Do("savemessage", {"%m", "archive"});
    const QByteArray mailbox = Read("mail/archive.mbx");
    EXPECT_EQ(mailbox.count("\nSubject: "), 1);
    EXPECT_TRUE(mailbox.contains("\nSubject: three\r\n"));
    EXPECT_EQ(ErrorCode(), "");

    // Opens the saved file with a fresh store, which must index exactly one message.
    const std::unique_ptr<MailStore> store = MakeStore();
    ASSERT_TRUE(store->Open("archive", false));
    ASSERT_EQ(store->entries().size(), 1u);
}

TEST_F(MessageCommandsTest, SaveMessageIntoTheOpenMailboxKeepsItsIndex)
{
    const std::unique_ptr<MailStore> store = MakeStore();
    // The run picks up the store only when created, so Restart follows the assignment.
    environment.store = store.get();
    Restart();
    Do("setheader", {"%m", "Subject", "old"});
    Do("savemessage", {"%m", "Box"});
    ASSERT_TRUE(store->Open("Box", false));
    Do("setheader", {"%m", "Subject", "new"});
    // "box.mbx" is treated as the same mailbox as "Box": the open store ends up indexing the
    // single new message.
    Do("savemessage", {"%m", "box.mbx"});
    ASSERT_EQ(store->entries().size(), 1u);
    EXPECT_TRUE(store->ReadMessage(0)->contains("Subject: new\r\n"));
}

TEST_F(MessageCommandsTest, SaveMessageOutsideTheMailFolderFails)
{
    // An absolute path elsewhere and a relative "../" name are both refused. The reported path
    // keeps the ".." unresolved and has ".mbx" added.
    const struct {
        QString name;
        QString path;
    } cases[] = {
        {Path("elsewhere"), Path("elsewhere.mbx")},
        {"../up", Path("mail/../up.mbx")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        Do("savemessage", {"%m", c.name});
        EXPECT_EQ(ErrorCode(), "1010");
        EXPECT_EQ(Var("$ErrorResult"), "Could not save to file: \"" + c.path + "\"");
        // The refused save creates no file.
        EXPECT_FALSE(QFileInfo::exists(c.path));
    }
}

TEST_F(MessageCommandsTest, OpenMessageReadsOneMessageFile)
{
    // Blank lines lead the file, then a "From " separator line. A body line starting with "From "
    // comes back quoted with ">".
    Write("mail/one.mbx", "\r\n\r\nFrom ann@example.com Tue, 5 Mar 2002 09:07:03 +0100\r\n"
                          "From: ann@example.com\r\nSubject: Hi\r\nX-Bcc: b@example.com, c@example.com\r\n\r\n"
                          "From here on\r\n");
    Do("openmessage", {"%m", "one"});
    Do("readrawbody", {"$body", "%m"});
    Do("readbcc", {"$bcc", "%m"});
    Do("readallheaders", {"$headers", "%m"});
    EXPECT_EQ(Var("$body"), ">From here on\r\n");
    // The X-Bcc header is split into one address per line.
    EXPECT_EQ(Var("$bcc"), "b@example.com\r\nc@example.com\r\n");
    // The listed headers leave out X-Bcc and add no Date or Status.
    EXPECT_EQ(Var("$headers"), "From: ann@example.com\r\nSubject: Hi\r\n");
    EXPECT_EQ(ErrorCode(), "");

    // A name with an extension gets no ".mbx" and is looked for in the mail folder, giving error
    // 1025.
    Do("openmessage", {"%n", "missing.txt"});
    EXPECT_EQ(ErrorCode(), "1025");
    EXPECT_EQ(Var("$ErrorResult"), "File not found: \"" + Path("mail/missing.txt") + "\"");
}

TEST_F(MessageCommandsTest, ReadAttachedGivesOnlyFilesOfTheAttachmentFolder)
{
    Write("attach/a.txt", "a");
    const QString inside = Path("attach/a.txt");
    const QString missing = Path("attach/gone.pdf");
    TmsMessage& message = run->CreateMsg("%m");
    // The lines name a real file twice, a file missing from the folder, a system path, and a path
    // that climbs out of the folder with "..". Text lines and blank lines sit between them.
    message.Body = BodyLines::FromText(QStringLiteral("Attachment Converted: \"%1\"\n"
                                                      "text\n"
                                                      "Attachment Converted: \"%1\"\n"
                                                      "Attachment Converted: \"/etc/passwd\"\n"
                                                      "Attachment Converted: \"%2/../../secret\"\n"
                                                      "Attachment Converted: \"%3\"\n\n  \n")
                                           .arg(inside, Path("attach"), missing));
    Do("readattached", {"$files", "%m"});
    // Only paths inside the attachment folder are kept, each once. A missing file still counts,
    // and it comes first here.
    EXPECT_EQ(Var("$files"), missing + "\r\n" + inside + "\r\n");
}

TEST_F(MessageCommandsTest, AttachFileAddsABase64Attachment)
{
    Write("attach/a.txt", "text");
    Do("attachfile", {"%m", Path("attach/a.txt")});
    // A bare name is resolved against the mail folder. The missing file sets the error and adds no
    // attachment.
    Do("attachfile", {"%m", "nothing.bin"});
    EXPECT_EQ(Var("$ErrorResult"), "File not found: \"" + Path("mail/nothing.bin") + "\"");
    const TmsMessage& message = *run->FindMsg("%m");
    ASSERT_EQ(message.Attachments.Count(), 1);
    EXPECT_EQ(message.Attachments.Items(0).SourcePath, Path("attach/a.txt"));
    EXPECT_EQ(message.Attachments.Items(0).Encoding, TmsAttEncoding::aeBase64);
}

TEST_F(MessageCommandsTest, AttachFileKeepsPathsFromAttachmentLinesToTheAttachmentFolder)
{
    Write("secret", "key");
    // Marks the path as one taken from an attachment line. Attaching it is then refused with 1025
    // because it lies outside the attachment folder, even though the file exists.
    run->attachmentPaths.Note(Path("secret"));
    Do("attachfile", {"%m", Path("secret")});
    EXPECT_EQ(ErrorCode(), "1025");
    EXPECT_EQ(run->CreateMsg("%m").Attachments.Count(), 0);
}

TEST_F(MessageCommandsTest, PrintAndEditGoToTheDesktop)
{
    Do("setheader", {"%m", "Subject", "page"});
    Do("assignbody", {"%m", "<html><body>Hi<br>there</body></html>"});
    Do("setheader", {"%m", "Content-Type", "text/html"});
    Do("printmessage", {"%m"});
    Do("editmessage", {"%m"});
    // The host records both calls in order.
    EXPECT_EQ(host.calls, QStringList({"PrintMessage", "EditMessage"}));
    ASSERT_EQ(host.edited.size(), 1u);
    EXPECT_EQ(host.edited[0].Subject, "page");
    // The copy given for editing has its HTML tags removed from the body, while the printed copy
    // keeps the raw HTML line.
    EXPECT_FALSE(host.edited[0].Body.join(u'\n').contains(u'<'));
    EXPECT_EQ(host.printed[0].Body.first(), "<html><body>Hi<br>there</body></html>");
}

}  // namespace
}  // namespace kiv
