/*
 * Checks `sendmessage` on the base fixture's fake host when no server can be reached. Each failure
 * sets error code 1310 and files the message in `mail/out.mbx` with `Status: RS`. The tests read
 * the host's recorded calls and log lines to see which server was tried and how its name was
 * escaped.
 */
#include "message_command_test.h"

namespace kiv {
namespace {

using SendMessageTest = test::MessageCommandTest;

TEST_F(SendMessageTest, WithoutAnyServerTheMessageIsFiledInOut)
{
    Do("setheader", {"%m", "Subject", "nowhere"});
    Do("setheader", {"%m", "From", "ann@example.com"});
    Do("sendmessage", {"%m"});
    EXPECT_EQ(ErrorCode(), "1310");
    EXPECT_EQ(Var("$ErrorResult"), "Sending message failed");
    // The call list must match exactly: with no server configured, the name is empty, which leaves
    // two spaces in both log lines, and DialUp and HangUp bracket the attempt.
    EXPECT_EQ(host.calls, QStringList({"DialUp", "Log: 1 SCRIPT: Sending mail via  SMTP server",
                                       "Log: 2 SCRIPT: Could not connect to  SMTP server<br>", "HangUp", "Log: 0 "}));
    const QByteArray out = Read("mail/out.mbx");
    EXPECT_TRUE(out.startsWith("From ???@??? ")) << out.constData();
    EXPECT_TRUE(out.contains("\r\nStatus: RS\r\n"));
    EXPECT_EQ(out.count("Status:"), 1);
    EXPECT_TRUE(out.contains("Subject: nowhere\r\n"));
}

TEST_F(SendMessageTest, AServerThatCannotBeReachedFailsAndTheLogShowsItEscaped)
{
    // The account's SMTP entry must win over the `<b>ignored</b>` entry in kivmail.ini, and the
    // timeout of 5 keeps the refused connection to port 1 short.
    Write("accounts.ini", "[Main]\r\nSMTP=127.0.0.1:1\r\n");
    Write("kivmail.ini", "[Mail]\r\nSMTP=<b>ignored</b>\r\n[Program]\r\nTimeOut=5\r\n");
    Do("setheader", {"%m", "From", "ann@example.com"});
    Do("addto", {"%m", "bob@example.com"});
    Do("sendmessage", {"%m"});
    EXPECT_EQ(ErrorCode(), "1310");
    EXPECT_TRUE(host.logLines.contains("SCRIPT: Could not connect to 127.0.0.1:1 SMTP server<br>"));
    EXPECT_TRUE(Read("mail/out.mbx").contains("\r\nStatus: RS\r\n"));

    // This account has no SMTP entry, so the send falls back to kivmail.ini's `[Mail] SMTP` rather
    // than `POPServer`, and the log must show that value HTML-escaped.
    Write("accounts.ini", "[Main]\r\nPOPServer=<i>&\r\n");
    Do("sendmessage", {"%m"});
    EXPECT_TRUE(host.logLines.contains("SCRIPT: Sending mail via &lt;b&gt;ignored&lt;/b&gt; SMTP server"));
}

TEST_F(SendMessageTest, TheCopyNamesAttachmentsAndBlindCopiesAndJoinsTheOpenIndex)
{
    const std::unique_ptr<MailStore> store = MakeStore();
    // The run is restarted after `environment.store` is set, so the new run sees the open Out
    // mailbox and the filed copy gets added to its index.
    ASSERT_TRUE(store->Open("Out", false));
    environment.store = store.get();
    Restart();
    Write("attach/report.pdf", "%PDF");
    Write("attach/_alt.htm", "<html>Hi</html>");
    Do("attachfile", {"%m", Path("attach/report.pdf")});
    Do("attachfile", {"%m", Path("attach/_alt.htm")});
    Do("setheader", {"%m", "X-Bcc", "b@example.com, c@example.com"});
    Do("setheader", {"%m", "X-Account", "Main"});
    Do("assignbody", {"%m", "Text"});
    Do("sendmessage", {"%m"});

    const TmsMessage& message = *run->FindMsg("%m");
    // After sending, only `_alt.htm` stays in the attachment list; `report.pdf` is written into
    // the copy as an `Attachment Converted` header instead.
    ASSERT_EQ(message.Attachments.Count(), 1);
    EXPECT_EQ(message.Attachments.Items(0).FileName, Path("attach/_alt.htm"));
    const QByteArray out = Read("mail/out.mbx");
    EXPECT_EQ(out.count("Attachment Converted: "), 1);
    EXPECT_TRUE(out.contains("\r\nAttachment Converted: \"" + Path("attach/report.pdf").toUtf8() + "\"\r\n"));
    // The X-Bcc list is stored with the space after the comma removed, and X-Account is dropped
    // from the filed copy.
    EXPECT_TRUE(out.contains("\r\nX-Bcc: b@example.com,c@example.com\r\n"));
    EXPECT_FALSE(out.contains("X-Account:"));
    ASSERT_EQ(store->entries().size(), 1u);
}

}  // namespace
}  // namespace kiv
