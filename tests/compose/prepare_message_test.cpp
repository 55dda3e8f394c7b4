/*
 * Checks PrepareMessage, which turns compose fields and a context of accounts and program settings
 * into a message. It also yields the SMTP server, a refusal notice and a count of signature lines.
 * Fields and context come from the shared fixture. Each test changes a few fields and then
 * inspects headers, recipients, body lines, attachments or the saved bytes. The refusal table
 * checks that ok is true just when the notice is empty.
 */
#include "compose/prepare_message.h"

#include "compose_fixture.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

using test::FixtureContext;
using test::FixtureFields;

// Keeps the text before the first colon of each header line, so the order of header names can be
// compared apart from their values.
QStringList HeaderNames(const TmsHeaders& headers)
{
    QStringList names;
    for (const QString& line : headers)
        names.append(line.section(u':', 0, 0));
    return names;
}

TEST(PrepareMessageTest, HeaderLinesInTheirOrder)
{
    ComposeFields fields = test::FullFields();
    // The blanks around the custom name are trimmed in the header.
    fields.customName = QStringLiteral(" X-Project ");
    fields.customValue = QStringLiteral("Kiv");
    fields.inReplyTo = QStringLiteral("<id@x>");
    fields.priority = TmsPriority::ptHigh;
    const PreparedCompose prepared = PrepareMessage(fields, FixtureContext(), false);
    ASSERT_TRUE(prepared.ok) << qPrintable(prepared.notice);
    const TmsMessage& m = prepared.message;
    EXPECT_EQ(HeaderNames(m.Headers), (QStringList{"Status", "X-Mailer", "Date", "X-URL", "Reply-To", "X-Project",
                                                    "X-Bcc", "X-Account", "In-Reply-To", "X-SMTP"}));
    EXPECT_EQ(m.Headers.join(u'|'),
              QStringLiteral("Status: R|X-Mailer: KivMail 1.1.1.1|Date: Tue, 5 Mar 2002 09:07:03 +0100|"
                             "X-URL: https://kivmail.org/|Reply-To: r@x.test|X-Project: Kiv|X-Bcc: b1@x.test,b2@x.test|"
                             "X-Account: Main|In-Reply-To: <id@x>|X-SMTP: smtp.example.test"));
    ASSERT_EQ(m.Recipients.Count(), 2);
    EXPECT_EQ(m.Recipients.Items(0).Address, QStringLiteral("j@x.test"));
    // The comma inside the display name does not split this recipient in two.
    EXPECT_EQ(m.Recipients.Items(0).Name, QStringLiteral("Doe, John"));
    EXPECT_EQ(m.CC.Items(0).Address, QStringLiteral("c@x.test"));
    EXPECT_EQ(m.BCC.Count(), 0);
    EXPECT_EQ(m.Sender.Name, QStringLiteral("Ann A Example"));
    EXPECT_EQ(m.Sender.Address, QStringLiteral("ann@example.test"));
    EXPECT_EQ(m.Priority, TmsPriority::ptHigh);
    EXPECT_EQ(prepared.server, QStringLiteral("smtp.example.test"));
}

TEST(PrepareMessageTest, RefusalsAndTheirTexts)
{
    // Each case edits a fresh fixture and expects the given notice; an empty notice means the
    // message was prepared. A To holding only whitespace is refused unless a draft is saved. A
    // server from the program options stands in for an account without one. Custom header names
    // are refused for a colon, blank, line break or non-ASCII letter, and for reserved names in
    // any letter case.
    const struct {
        const char* what;
        std::function<void(ComposeFields&, PrepareContext&)> change;
        bool draft;
        const char* notice;
    } cases[] = {
        {"empty To", [](ComposeFields& f, PrepareContext&) { f.to = QStringLiteral(" \r\n"); }, false,
         "\"To\" field is empty.\rPlease enter an e-mail address."},
        {"draft with empty To", [](ComposeFields& f, PrepareContext&) { f.to.clear(); }, true, ""},
        {"no server anywhere", [](ComposeFields& f, PrepareContext&) { f.account = QStringLiteral("Bare"); }, false,
         "SMTP server is not entered neither in\nAccounts Setup nor Program Options!"},
        {"program server", [](ComposeFields& f, PrepareContext& c) {
             f.account = QStringLiteral("Bare");
             c.programSmtp = QStringLiteral("relay.test");
         }, false, ""},
        {"custom name with colon", [](ComposeFields& f, PrepareContext&) { f.customName = QStringLiteral("Bcc:x"); },
         false, "\"Bcc:x\" cannot be used as a header name."},
        {"custom name with blank", [](ComposeFields& f, PrepareContext&) { f.customName = QStringLiteral("X Y"); },
         false, "\"X Y\" cannot be used as a header name."},
        {"custom name with line break", [](ComposeFields& f, PrepareContext&) { f.customName = QStringLiteral("X\r\nBcc"); },
         false, "\"X  Bcc\" cannot be used as a header name."},
        {"custom name not ASCII", [](ComposeFields& f, PrepareContext&) { f.customName = QStringLiteral("X-\u00e9"); },
         false, "\"X-\u00e9\" cannot be used as a header name."},
        {"private X-SMTP", [](ComposeFields& f, PrepareContext&) { f.customName = QStringLiteral("x-smtp"); }, false,
         "\"x-smtp\" cannot be used as a header name."},
        {"private Status", [](ComposeFields& f, PrepareContext&) { f.customName = QStringLiteral("STATUS"); }, false,
         "\"STATUS\" cannot be used as a header name."},
        {"private X-UIDL", [](ComposeFields& f, PrepareContext&) { f.customName = QStringLiteral("X-UIDL"); }, false,
         "\"X-UIDL\" cannot be used as a header name."},
    };
    for (const auto& c : cases) {
        ComposeFields fields = FixtureFields();
        PrepareContext context = FixtureContext();
        c.change(fields, context);
        const PreparedCompose prepared = PrepareMessage(fields, context, c.draft);
        EXPECT_EQ(prepared.ok, QString::fromUtf8(c.notice).isEmpty()) << c.what;
        EXPECT_EQ(prepared.notice, QString::fromUtf8(c.notice)) << c.what;
    }
}

TEST(PrepareMessageTest, NoFieldPutsALineBreakIntoTheHeaders)
{
    ComposeFields fields = FixtureFields();
    // Mixes CRLF, lone CR and lone LF breaks, each followed by text shaped like a header line.
    const QString evil = QStringLiteral("a\r\nBcc: evil@x\rX-Evil: 1\nTo: e@x");
    fields.subject = evil;
    fields.replyTo = evil;
    fields.customName = QStringLiteral("X-Note");
    fields.customValue = evil;
    fields.inReplyTo = evil;
    fields.account = QStringLiteral("Main\r\nX-Evil: 2");
    fields.fixedSender = QStringLiteral("bounce@x\r\nX-Evil: 3");
    PrepareContext context = FixtureContext();
    // Returns the Main account for any name, so an account name holding a line break still finds a
    // server and preparation succeeds.
    context.accounts = [](const QString&) { return test::FixtureAccount(QStringLiteral("Main")); };
    PreparedCompose prepared = PrepareMessage(fields, context, false);
    ASSERT_TRUE(prepared.ok);
    const QByteArray wire = prepared.message.SaveToBytes();
    // Keeps the header block through the CRLF of its last line. The loop then checks that no line
    // starts an injected header and that no CR appears except as a line ending.
    const QByteArray head = wire.left(wire.indexOf("\r\n\r\n") + 2);
    for (const QByteArray& line : head.split('\n')) {
        EXPECT_FALSE(line.startsWith("Bcc") || line.startsWith("X-Evil") || line.startsWith("To: e@x")) << line.data();
        EXPECT_FALSE(line.chopped(line.endsWith('\r') ? 1 : 0).contains('\r')) << line.data();
    }
    // Each CR and LF became a space, so the CRLF shows as two spaces.
    EXPECT_EQ(prepared.message.Subject, QStringLiteral("a  Bcc: evil@x X-Evil: 1 To: e@x"));
}

TEST(PrepareMessageTest, PlainVersionWithSignature)
{
    ComposeFields fields = FixtureFields();
    fields.plainText = QStringLiteral("From x\nFrom: y\r\nfrom z");
    fields.signature = QStringLiteral("--\nFrom Ann");
    fields.signatureOn = true;
    const PreparedCompose prepared = PrepareMessage(fields, FixtureContext(), false);
    // Only lines beginning with exactly "From " gain a ">" mark, the signature's included; "From:"
    // and lowercase "from" are left alone.
    EXPECT_EQ(prepared.message.Body.toStringList(),
              (QStringList{">From x", "From: y", "from z", "--", ">From Ann"}));
    EXPECT_EQ(prepared.signatureLines, 2);
    EXPECT_EQ(prepared.message.Attachments.Count(), 0);
}

// What the editor exports: its closing tags on the line of the last paragraph.
const QString kEditorHtml = QStringLiteral(
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
    "<html><head><meta name=\"qrichtext\" content=\"1\" /></head><body style=\" font-size:10pt;\">\n"
    "<p>See http://a.test/x. and <a href=\"https://b.test\">https://b.test</a></p>\n"
    "From here\n"
    "<p>ftp://c.test news://d.test www.e.test f@g.test</p></body></html>");

TEST(PrepareMessageTest, StyledVersionKeepsEveryParagraph)
{
    ComposeFields fields = FixtureFields();
    fields.styled = true;
    fields.html = kEditorHtml;
    fields.signature = QStringLiteral("Ann <A>");
    fields.signatureOn = true;
    fields.signatureLook.fontFamily = QStringLiteral("Serif");
    fields.signatureLook.fontDiffers = true;
    fields.signatureLook.colourHex = QStringLiteral("ff0000");
    fields.signatureLook.colourDiffers = true;
    fields.signatureLook.italic = true;
    const PreparedCompose prepared = PrepareMessage(fields, FixtureContext(), false);
    ASSERT_TRUE(prepared.ok);
    const TmsMessage& m = prepared.message;
    EXPECT_EQ(m.Attachments.Count(), 0);
    // Bare http and news URLs become links, with the trailing full stop left outside. The existing
    // link is not wrapped again, and ftp, www and e-mail forms stay plain. The loose line "From
    // here" gains a leading blank. The signature goes before the closing tags with its own font,
    // colour and italics, and its angle brackets are escaped.
    EXPECT_EQ(m.Body.toStringList().join(u'\n').toStdString(),
              std::string(
                  "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
                  "<html><head><meta name=\"qrichtext\" content=\"1\" /></head><body style=\" font-size:10pt;\">\n"
                  "<p>See <a href=\"http://a.test/x\">http://a.test/x</a>. and <a href=\"https://b.test\">https://b.test</a></p>\n"
                  " From here\n"
                  "<p>ftp://c.test <a href=\"news://d.test\">news://d.test</a> www.e.test f@g.test</p>\n"
                  "<font face=\"Serif\" color=\"#ff0000\"><i>\n"
                  "Ann &#60;A&#62;<br>\n"
                  "</body></html>"));
    TmsMessage copy = m;
    EXPECT_EQ(copy.ContentType(), QStringLiteral("text/html"));
}

TEST(PrepareMessageTest, StyledWithPlainVersionCarriesTheHtmlFirst)
{
    ComposeFields fields = FixtureFields();
    fields.styled = true;
    fields.includePlainVersion = true;
    fields.html = QStringLiteral("<html><body><p>Hi</p></body></html>");
    PreparedCompose prepared = PrepareMessage(fields, FixtureContext(), false);
    TmsMessage& m = prepared.message;
    // With a plain version, the HTML moves into the _alt.htm attachment with a CRLF before its
    // closing tags. The body holds the plain text, and the type becomes multipart/alternative.
    ASSERT_EQ(m.Attachments.Count(), 1);
    EXPECT_EQ(m.Attachments.Items(0).FileName, QStringLiteral("_alt.htm"));
    EXPECT_EQ(m.Attachments.Items(0).Data, QByteArray("<html><body><p>Hi</p>\r\n</body></html>"));
    EXPECT_EQ(m.Body.toStringList(), (QStringList{"Hi Bob,", "see you."}));
    EXPECT_EQ(m.ContentType(), QStringLiteral("multipart/alternative"));
}

}  // namespace
}  // namespace kiv
