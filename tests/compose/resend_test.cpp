/*
 * Checks ReplySubject and ForwardSubject, then PlanResend. PlanResend turns a stored message into
 * a plan for the composer: recipients, subject, account, editor kind, starting text, cursor place
 * and attachments. The fixture holds two accounts with Home as default, a temporary attachment
 * folder with one file inside and one outside, and a message from Bob on the Work account. Each
 * test picks a mode and may change settings or the source before planning.
 */
#include "compose/reply_subject.h"
#include "compose/resend.h"

#include "compose/compose_test_support.h"

#include <gtest/gtest.h>

#include <QDir>

namespace kiv {
namespace {

TEST(ReplySubjectTest, PrefixesAndCounters)
{
    // A Re[n] counter goes up by one, keeping any text after the digits, and the prefix is
    // rewritten as Re. A Re: in any letter case is kept. A zero, a non-number or an unclosed
    // bracket counts as no counter and gets Re: in front.
    const std::pair<const char*, const char*> replies[] = {
        {"Re[2]: a", "Re[3]: a"}, {"", "Re: Your mail"}, {"RE: x", "RE: x"}, {"re: x", "re: x"},
        {"a", "Re: a"},           {"RE[9x]: a", "Re[10x]: a"}, {"Re[0]: a", "Re: Re[0]: a"},
        {"Re[abc]: a", "Re: Re[abc]: a"}, {"Re[", "Re: Re["}, {"Re[99]", "Re[100]"},
    };
    for (const auto& [subject, expected] : replies)
        EXPECT_EQ(ReplySubject(QString::fromUtf8(subject)), QString::fromUtf8(expected)) << subject;

    // Forward subjects are trimmed, an existing Fwd: in any case is kept, and anything else, Re:
    // included, gets Fwd: in front.
    const std::pair<const char*, const char*> forwards[] = {
        {"Fwd: a", "Fwd: a"}, {"", "Forwarded message"}, {"  a  ", "Fwd: a"}, {"FWD: x ", "FWD: x"},
        {"Re: a", "Fwd: Re: a"},
    };
    for (const auto& [subject, expected] : forwards)
        EXPECT_EQ(ForwardSubject(QString::fromUtf8(subject)), QString::fromUtf8(expected)) << subject;
}

class ResendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Account home;
        home.name = QStringLiteral("Home");
        home.email = QStringLiteral("me@home.example");
        context_.accounts = test::AccountsOf({test::WorkAccount(), home});
        context_.defaultAccount = QStringLiteral("Home");
        context_.placeholders = test::FixedContext(dir_.path());
        context_.settings.colourQuoted = false;
        context_.settings.replyHeader = {QStringLiteral("On %sent%, %sender% wrote:")};
        context_.settings.forwardHeader = {QStringLiteral("--- Forwarded from %from% ---")};
        context_.settings.bounceHeader = {QStringLiteral("Bounced from %sender%")};
        context_.attachments.folder = dir_.filePath(QStringLiteral("Attach"));
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Attach")));
        inside_ = dir_.filePath(QStringLiteral("Attach/report.pdf"));
        outside_ = dir_.filePath(QStringLiteral("key.pem"));
        ASSERT_TRUE(test::WriteFile(inside_, "pdf"));
        ASSERT_TRUE(test::WriteFile(outside_, "secret"));

        source_.headers = {QStringLiteral("From: Bob <bob@x.example>"),
                           QStringLiteral("To: ann@example.org, Carol <Carol@X.example>,"),
                           QStringLiteral(" bob@x.example"),
                           QStringLiteral("Cc: dave@x.example, ANN@example.ORG"),
                           QStringLiteral("Subject: Plans"),
                           QStringLiteral("Date: Mon, 4 Mar 2024 10:00:00 +0100"),
                           QStringLiteral("Message-ID: <1@x.example>"),
                           QStringLiteral("X-Account: Work")};
        source_.body = {QStringLiteral("Hello"), QStringLiteral(">earlier")};
        // One file inside the attachment folder and one outside it, to see which ones a plan
        // carries along.
        source_.attachments = {inside_, outside_};
    }

    QTemporaryDir dir_;
    ResendContext context_;
    ResendSource source_;
    QString inside_;
    QString outside_;
};

TEST_F(ResendTest, ReplyQuotesUnderTheHeaderLineAndAnswersTheSender)
{
    const ResendPlan plan = PlanResend(source_, ResendMode::Reply, context_);
    EXPECT_EQ(plan.listMark, u'W');
    EXPECT_EQ(plan.to, QStringList{QStringLiteral("bob@x.example")});
    EXPECT_TRUE(plan.cc.isEmpty());
    EXPECT_EQ(plan.subject, QStringLiteral("Re: Plans"));
    EXPECT_EQ(plan.inReplyTo, QStringLiteral("<1@x.example>"));
    EXPECT_EQ(plan.sender, QStringLiteral("Bob"));
    EXPECT_EQ(plan.from, QStringLiteral("bob@x.example"));
    EXPECT_EQ(plan.sent, QStringLiteral("Mon, 4 Mar 2024 10:00:00 +0100"));
    EXPECT_EQ(plan.account, QStringLiteral("Work"));
    EXPECT_EQ(plan.editor, ResendPlan::Editor::Plain);
    // The header line is expanded with %sent% and %sender%, and every body line is quoted one
    // level deeper beneath it.
    EXPECT_EQ(plan.text, QStringLiteral("On Mon, 4 Mar 2024 10:00:00 +0100, Bob wrote:\n>Hello\n>>earlier"));
    EXPECT_EQ(plan.quoteMarker, QStringLiteral(">"));
    EXPECT_EQ(plan.cursor, CursorPlace::End);
    EXPECT_TRUE(plan.attach.isEmpty());
}

TEST_F(ResendTest, ReplyGoesToReplyToAndWithoutQuotingLeavesTheEditorEmpty)
{
    // The Reply-To address wins over From.
    source_.headers.append(QStringLiteral("Reply-To: List <list@x.example>"));
    context_.settings.quoteReplies = false;
    const ResendPlan plan = PlanResend(source_, ResendMode::Reply, context_);
    EXPECT_EQ(plan.to, QStringList{QStringLiteral("list@x.example")});
    EXPECT_EQ(plan.editor, ResendPlan::Editor::Empty);
    EXPECT_EQ(plan.cursor, CursorPlace::Unchanged);
}

TEST_F(ResendTest, ReplyToAllLeavesOutTheOwnAddress)
{
    const ResendPlan plan = PlanResend(source_, ResendMode::ReplyAll, context_);
    EXPECT_EQ(plan.to, (QStringList{QStringLiteral("bob@x.example"), QStringLiteral("carol@x.example")}));
    EXPECT_EQ(plan.cc, QStringList{QStringLiteral("dave@x.example")});
    EXPECT_EQ(plan.subject, QStringLiteral("Re: Plans"));

    // Without the message's account the default account's address is the own one.
    source_.headers.removeLast();
    source_.headers.append(QStringLiteral("Cc: me@home.example"));
    const ResendPlan fallback = PlanResend(source_, ResendMode::ReplyAll, context_);
    EXPECT_EQ(fallback.to, (QStringList{QStringLiteral("bob@x.example"), QStringLiteral("ann@example.org"),
                                        QStringLiteral("carol@x.example")}));
    EXPECT_EQ(fallback.cc, (QStringList{QStringLiteral("dave@x.example"), QStringLiteral("ann@example.org")}));
}

TEST_F(ResendTest, ForwardAttachesOnlyFilesOfTheAttachmentFolder)
{
    const ResendPlan plan = PlanResend(source_, ResendMode::Forward, context_);
    EXPECT_EQ(plan.listMark, u'F');
    EXPECT_TRUE(plan.to.isEmpty());
    EXPECT_EQ(plan.subject, QStringLiteral("Fwd: Plans"));
    EXPECT_TRUE(plan.inReplyTo.isEmpty());
    EXPECT_EQ(plan.text, QStringLiteral("--- Forwarded from bob@x.example ---\n>Hello\n>>earlier"));
    EXPECT_EQ(plan.attach, QStringList{inside_});
    // key.pem lies outside the attachment folder, so it is reported as dropped instead of being
    // attached.
    EXPECT_EQ(plan.droppedAttachments, QStringList{outside_});
}

TEST_F(ResendTest, BounceKeepsSubjectSenderAttachmentsAndHtml)
{
    source_.isHtml = true;
    source_.body = {QStringLiteral("<html><body>"), QStringLiteral("<p>Hi</p></body></html>")};
    source_.headers[0] = QStringLiteral("From: Bob & Co <bob@x.example>");
    context_.settings.useBounceHeader = true;
    const ResendPlan plan = PlanResend(source_, ResendMode::Bounce, context_);
    EXPECT_EQ(plan.listMark, u'B');
    EXPECT_EQ(plan.subject, QStringLiteral("Plans"));
    EXPECT_EQ(plan.fixedSender, QStringLiteral("bob@x.example"));
    EXPECT_TRUE(plan.to.isEmpty());
    EXPECT_EQ(plan.attach, QStringList{inside_});
    EXPECT_EQ(plan.editor, ResendPlan::Editor::Html);
    // The bounce header is HTML-escaped and joined to the body with a <br> line, while the subject
    // stays unchanged and the original address becomes the fixed sender.
    EXPECT_EQ(plan.text, QStringLiteral("Bounced from Bob &#38;&nbsp;Co<br>\n<html><body>\n<p>Hi</p></body></html>"));
    EXPECT_TRUE(plan.quoteMarker.isEmpty());
}

TEST_F(ResendTest, HtmlReplyQuotesItsTextForm)
{
    source_.isHtml = true;
    source_.body = {QStringLiteral("<html><body><p>Hello &amp; bye</p></body></html>")};
    context_.settings.useReplyHeader = false;
    const ResendPlan plan = PlanResend(source_, ResendMode::Reply, context_);
    EXPECT_EQ(plan.editor, ResendPlan::Editor::Plain);
    // The HTML is reduced to text with entities decoded before quoting; without the quote
    // character, the original HTML goes to an HTML editor unchanged.
    EXPECT_EQ(plan.text, QStringLiteral(">Hello & bye "));

    context_.settings.useQuoteChar = false;
    const ResendPlan unquoted = PlanResend(source_, ResendMode::Reply, context_);
    EXPECT_EQ(unquoted.editor, ResendPlan::Editor::Html);
    EXPECT_EQ(unquoted.text, source_.body.first());
}

TEST_F(ResendTest, ColouredQuoteUsesTheComposerColoursAndTheSelection)
{
    context_.settings.colourQuoted = true;
    context_.settings.cursorBelow = false;
    context_.settings.useReplyHeader = false;
    context_.textRgb = 0xf0f0f0;
    // The view selection is quoted instead of the body. With cursor below off, the quote has room
    // above it and the cursor goes to the start.
    source_.viewSelection = QStringLiteral("picked\n>line");
    const ResendPlan plan = PlanResend(source_, ResendMode::Reply, context_);
    EXPECT_EQ(plan.editor, ResendPlan::Editor::Html);
    EXPECT_EQ(plan.text, QStringLiteral("<html><body><font size=\"+0\" color=\"#f0f0f0\">\n<br><br>\n"
                                        "<font color=\"#000080\">&#62;picked</font><br>\n"
                                        "<font color=\"#800000\">&#62;&#62;line</font><br>\n"
                                        "<br></font></body></html>"));
    EXPECT_EQ(plan.cursor, CursorPlace::Start);
}

}  // namespace
}  // namespace kiv
