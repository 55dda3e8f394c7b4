/*
 * Checks how TmsMessage::SaveToBytes and SaveToMailboxBytes write a message. It covers header
 * order and alignment, encoded words and folding, the choice of charset and transfer encoding,
 * multipart nesting, attachment parameters and uuencoding. BaseMessage builds a message with a
 * sender, three address lists and a header list with stale, blank and control-only entries. Lines
 * splits the CRLF output so it can be compared line by line. Most tests load the written bytes
 * back with LoadFromBytes to check the round trip.
 */
#include "mime/message.h"
#include "test_context.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kiv {
namespace {

// Of these stored headers, HeaderBlockLayout expects only X-Mailer and Date to be written. The
// subject comes from the Subject field, and the BCC address is set to check that it never appears.
TmsMessage BaseMessage()
{
    TmsMessage message(test::FixedContext());
    message.Sender = {"Doe, John", "john@x.org"};
    message.Recipients.AddAddress("a@x.org", "Ann");
    message.Recipients.AddAddress("b@x.org", "");
    message.CC.AddAddress("c@x.org", QString::fromUtf8("Jürgen"));
    message.BCC.AddAddress("hidden@x.org", "");
    message.Subject = "Hello";
    message.Headers = {"Subject: old", "X-Mailer: KivMail", "", "\x01", " \t", "Content-Type: multipart/mixed; boundary=1",
                       "Content-Type: text/plain", "Date: Tue, 5 Mar 2002 09:07:03 +0100"};
    message.Body = {"Hi,", ".", "bye"};
    return message;
}

// Splitting on CRLF leaves an empty element after the final line end; it is dropped so expected
// lists need not end with "".
QStringList Lines(const QByteArray& raw)
{
    QStringList lines = QString::fromUtf8(raw).split("\r\n");
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// Address header values are padded to the same column, and the second recipient continues on an
// indented line after a comma. A sender name with a comma is quoted, and a non-ASCII name is a B
// encoded word. ptHigh gives X-Priority 1, the receipt address is the sender's, and an ASCII body
// is declared us-ascii.
TEST(EncoderTest, HeaderBlockLayout)
{
    TmsMessage message = BaseMessage();
    message.Priority = TmsPriority::ptHigh;
    message.ReturnReceipt = true;
    const QByteArray raw = message.SaveToBytes();
    const QStringList expected{
        "From:     \"Doe, John\" <john@x.org>",
        "To:       Ann <a@x.org>,",
        "           <b@x.org>",
        "CC:       =?UTF-8?B?SsO8cmdlbg==?= <c@x.org>",
        "Return-Receipt-To: <john@x.org>",
        "X-Priority: 1",
        "X-Mailer: KivMail",
        "Date: Tue, 5 Mar 2002 09:07:03 +0100",
        "Subject: Hello",
        "Mime-Version: 1.0",
        "Content-Type: text/plain; charset=\"us-ascii\"",
        "Content-Transfer-Encoding: quoted-printable",
        "",
        "Hi,",
        ".",  // dots are the transport's business
        "bye",
    };
    EXPECT_EQ(Lines(raw), expected);
    EXPECT_FALSE(raw.contains("hidden"));
    // Saving leaves the body's dot line unchanged in the message itself.
    EXPECT_EQ(message.Body.at(1), ".");
    EXPECT_EQ(message.SaveToBytes(), raw);  // encoding twice gives the same text
}

// Long encoded values fold between encoded words, never right after the header's colon,
// so a reader that does not join continuation lines still finds the first word.
TEST(EncoderTest, FoldsOnlyAfterTheFirstWordOfTheValue)
{
    // Both texts are long enough that their encoded words cannot fit on one line, so each header
    // must fold.
    const QString subject = QString::fromUtf8("Grüße aus München - Besprechung am Montag und Dienstag früh");
    const QString name = QString::fromUtf8("Jürgen Müller-Lüdenscheidt von der Großen Überlandzentrale Süd");
    TmsMessage message(test::FixedContext());
    message.Sender = {name, "j@x.org"};
    message.Recipients.AddAddress("a@x.org", name);
    message.Subject = subject;
    message.Body = {"x"};
    const QByteArray raw = message.SaveToBytes();
    // Only the header block is examined, up to the first empty line.
    const QStringList lines = Lines(raw.left(raw.indexOf("\r\n\r\n")));
    for (const char* label : {"Subject: =?UTF-8?B?", "From:     =?UTF-8?B?", "To:       =?UTF-8?B?"}) {
        // The label is escaped because it contains "?" and "=", and the trailing ".*" lets the
        // match cover the whole line.
        const qsizetype at = lines.indexOf(QRegularExpression(QRegularExpression::escape(label) + ".*"));
        ASSERT_GE(at, 0) << label;
        ASSERT_LT(at + 1, lines.size());
        EXPECT_TRUE(lines.at(at + 1).startsWith(" =?UTF-8?B?")) << label;  // it did fold
    }
    // No line may end in a colon, which would mean a header name was left alone on its line.
    for (const QString& line : lines)
        EXPECT_FALSE(line.trimmed().endsWith(u':')) << line.toStdString();
    TmsMessage decoded(test::FixedContext());
    decoded.LoadFromBytes(raw);
    EXPECT_EQ(decoded.Subject, subject);
    EXPECT_EQ(decoded.Sender.Name, name);
}

// The stored form keeps every body line as one physical UTF-8 line, however long.
TEST(EncoderTest, MailboxFormKeepsBodyLinesWhole)
{
    // A UTF-8 line over 120 characters, and a line with "=3D" that quoted-printable decoding would
    // change; the mailbox form writes 8bit UTF-8, so both come back unchanged.
    const QString converted = QString::fromUtf8("Attachment Converted: \"/x/jé ") + QString(120, u'p') + QStringLiteral(".pdf\"");
    TmsMessage message(test::FixedContext());
    message.Sender = {"", "a@x.org"};
    message.Body = {"text =3D ", converted};
    const QByteArray raw = message.SaveToMailboxBytes();
    EXPECT_TRUE(raw.endsWith("Content-Type: text/plain; charset=\"utf-8\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                             "text =3D \r\n" + converted.toUtf8() + "\r\n"));
    TmsMessage decoded(test::FixedContext());
    decoded.LoadFromBytes(raw);
    EXPECT_EQ(decoded.Body, message.Body);
}

// Normal priority writes no X-Priority. A non-ASCII body is declared utf-8 and written
// quoted-printable, e.g. "Grüße" as "Gr=C3=BC=C3=9Fe". The CR LF in the subject never starts a Bcc
// line and decodes back as two spaces.
TEST(EncoderTest, NormalPriorityAndUtf8Text)
{
    TmsMessage message = BaseMessage();
    message.Subject = QString::fromUtf8("Grüße\r\nBcc: evil@x.org");
    message.Body = {QString::fromUtf8("Grüße")};
    const QStringList lines = Lines(message.SaveToBytes());
    EXPECT_FALSE(lines.join('\n').contains("X-Priority"));
    EXPECT_TRUE(lines.contains("Content-Type: text/plain; charset=\"utf-8\""));
    EXPECT_TRUE(lines.contains("Gr=C3=BC=C3=9Fe"));
    for (const QString& line : lines)
        EXPECT_FALSE(line.startsWith("Bcc:"));

    TmsMessage decoded(test::FixedContext());
    decoded.LoadFromBytes(message.SaveToBytes());
    EXPECT_EQ(decoded.Subject, QString::fromUtf8("Grüße  Bcc: evil@x.org"));
    EXPECT_EQ(decoded.Body, QStringList(QString::fromUtf8("Grüße")));
}

// An attachment named _alt.htm is written as an alternative to the body. Plain text and HTML go
// into a multipart/alternative inside the outer multipart/mixed, and the PDF follows them. The
// quote in the PDF name is escaped with a backslash in both name and filename.
TEST(EncoderTest, NestedAlternativeInsideMixed)
{
    TmsMessage message = BaseMessage();
    message.Body = {"plain"};
    TmsAttItem html;
    html.SetFileName("_alt.htm", test::FixedContext());
    html.Data = "<p>x</p>";
    TmsAttItem pdf;
    pdf.SetFileName("re\"port.pdf", test::FixedContext());
    pdf.Data = QByteArray(57, 'p');
    message.Attachments.Add(html);
    message.Attachments.Add(pdf);
    const QByteArray raw = message.SaveToBytes();
    const QString text = QString::fromUtf8(raw);
    const qsizetype outer = text.indexOf("Content-Type: multipart/mixed; boundary=\"");
    // The inner Content-Type header is searched with two spaces after the colon, as the encoder
    // writes it.
    const qsizetype inner = text.indexOf("Content-Type:  multipart/alternative; boundary=\"");
    const qsizetype plain = text.indexOf("\r\nplain\r\n");
    const qsizetype htmlAt = text.indexOf("Content-Type: text/html");
    const qsizetype pdfAt = text.indexOf("Content-Type: application/pdf; name=\"re\\\"port.pdf\"");
    EXPECT_TRUE(outer >= 0 && outer < inner && inner < plain && plain < htmlAt && htmlAt < pdfAt) << text.toStdString();
    EXPECT_TRUE(text.contains("Content-Disposition: attachment; filename=\"re\\\"port.pdf\""));

    TmsMessage decoded(test::FixedContext());
    decoded.LoadFromBytes(raw);
    EXPECT_EQ(decoded.Body, QStringList({"plain"}));
    ASSERT_EQ(decoded.Attachments.Count(), 2);
    // The HTML comes back with a CRLF added after its last line.
    EXPECT_EQ(decoded.Attachments.Items(0).Data, "<p>x</p>\r\n");
    EXPECT_EQ(decoded.Attachments.Items(1).FileName, "re\"port.pdf");
    EXPECT_EQ(decoded.Attachments.Items(1).Data, QByteArray(57, 'p'));
    EXPECT_TRUE(decoded.DecodeNotes.isEmpty());  // every boundary closed
}

// A leftover multipart type is ignored when there is nothing to attach, so the body alone is
// written as one text/plain part.
TEST(EncoderTest, BodyOnlyAfterConversionIsOneTextPart)
{
    TmsMessage message = BaseMessage();
    message.SetContentType("multipart/mixed");  // left over from the decoded original
    const QByteArray raw = message.SaveToBytes();
    EXPECT_TRUE(raw.contains("Content-Type: text/plain"));
    EXPECT_FALSE(raw.contains("multipart"));

    TmsAttItem alt;
    alt.SetFileName("_alt.0", test::FixedContext());
    alt.ContentType = "text/html";
    alt.Data = "<p>x</p>";
    message.Attachments.Add(alt);
    message.Attachments.Add(alt);
    TmsMessage decoded(test::FixedContext());
    // With only alternatives attached, the saved message decodes as multipart/alternative with
    // both parts.
    decoded.LoadFromBytes(message.SaveToBytes());
    EXPECT_EQ(decoded.ContentType(), "multipart/alternative");
    EXPECT_EQ(decoded.Attachments.Count(), 2);
    EXPECT_TRUE(decoded.DecodeNotes.isEmpty());  // the boundary is closed
}

// A lone attachment with no body is written without a text part. Its non-ASCII name goes into
// name= as an encoded word and into filename* as percent-encoded UTF-8, and image/jpeg is written
// although only the file name was set.
TEST(EncoderTest, SingleAttachmentAndUuencode)
{
    TmsMessage message(test::FixedContext());
    message.Sender.Address = "a@x.org";
    TmsAttItem photo;
    photo.SetFileName(QString::fromUtf8("phötö.jpg"), test::FixedContext());
    photo.Data = "JPEGDATA";
    message.Attachments.Add(photo);
    const QString single = QString::fromUtf8(message.SaveToBytes());
    EXPECT_TRUE(single.contains("Content-Type: image/jpeg; name=\"=?UTF-8?B?"));
    EXPECT_TRUE(single.contains("Content-Disposition: attachment; filename*=UTF-8''ph%C3%B6t%C3%B6.jpg"));
    TmsMessage decoded(test::FixedContext());
    decoded.LoadFromBytes(single.toUtf8());
    ASSERT_EQ(decoded.Attachments.Count(), 1);
    EXPECT_EQ(decoded.Attachments.Items(0).FileName, QString::fromUtf8("phötö.jpg"));
    EXPECT_EQ(decoded.Attachments.Items(0).Data, "JPEGDATA");

    // Switching to meUU writes the attachment as a uuencoded block after the body text, with 600
    // in the begin line.
    message.Encoding = TmsMsgEncoding::meUU;
    message.Body = {"see file"};
    message.Attachments.Items(0).FileName = "cat.bin";
    message.Attachments.Items(0).Data = QByteArray(90, 'z');
    const QStringList lines = Lines(message.SaveToBytes());
    const qsizetype begin = lines.indexOf("begin 600 cat.bin");
    ASSERT_GE(begin, 0);
    // "M" is the length character of a full 45-byte line, and 90 bytes fill two such lines.
    EXPECT_EQ(lines.at(begin + 1).at(0), 'M');
    EXPECT_EQ(lines.at(begin + 3), "``");  // 90 bytes: two full lines, then the count 0 line
    EXPECT_EQ(lines.at(begin + 4), "`");
    EXPECT_EQ(lines.at(begin + 5), "end");
    TmsMessage back(test::FixedContext());
    back.LoadFromBytes(message.SaveToBytes());
    EXPECT_EQ(back.Attachments.Items(0).Data, QByteArray(90, 'z'));
    // The reloaded body keeps the text and gains an empty line where the uuencoded block was.
    EXPECT_EQ(back.Body, QStringList({"see file", ""}));
}

}  // namespace
}  // namespace kiv
