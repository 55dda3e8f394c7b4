/*
 * Checks how TmsMessage::LoadFromBytes turns raw mail bytes into body lines, attachments, a
 * charset, headers and decode notes. Tests write their input with LF line ends, and the Decoded
 * helper converts it to CRLF with test::Crlf unless told not to. Decoded then loads the bytes into
 * a message built on test::FixedContext and turns the attachment list into "file name, space,
 * content type" strings, so a whole part list is compared in one assertion. Table-driven tests
 * loop over cases and tag each failure with the case's name or raw text. The last tests feed
 * oversized, deeply nested, unclosed or malformed input and expect a stored message with notes.
 */
#include "mime/decoder.h"
#include "mime/message.h"
#include "test_context.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

// Decodes one raw message at construction. The message member is initialized before the
// constructor body runs, so LoadFromBytes always acts on a constructed TmsMessage.
struct Decoded {
    TmsMessage message{test::FixedContext()};
    // crlf defaults to true so tests can write readable LF text; passing false checks the decoder
    // on bare LF input as it stands.
    explicit Decoded(const QByteArray& raw, bool crlf = true) { message.LoadFromBytes(crlf ? test::Crlf(raw) : raw); }
    // Flattens each attachment into one string, e.g. an attachment report.pdf of type
    // application/pdf becomes "report.pdf application/pdf", so both the order and both fields are
    // checked by one comparison.
    QStringList names() const
    {
        QStringList list;
        for (const TmsAttItem& item : message.Attachments)
            list << item.FileName + " " + item.ContentType;
        return list;
    }
};

// A uuencoded block inside a plain message is cut out of the body. The lines before and after it
// stay as body lines, the block becomes one attachment named by its begin line, and the message
// encoding is reported as meUU.
TEST(DecoderTest, PlainMessageWithUuencodedFileKeepsTextAround)
{
    const Decoded d("From: a@x.org\nSubject: uu\n\nbefore\nbegin 644 cat.txt\n#8V%T\n`\nend\nafter\n");
    EXPECT_EQ(d.message.Body, QStringList({"before", "after"}));
    EXPECT_EQ(d.message.Encoding, TmsMsgEncoding::meUU);
    ASSERT_EQ(d.message.Attachments.Count(), 1);
    EXPECT_EQ(d.message.Attachments.Items(0).FileName, "cat.txt");
    EXPECT_EQ(d.message.Attachments.Items(0).Data, "cat");
}

// Each case gives the expected body lines and the attachments in order. Unnamed parts get
// generated names: alternatives to the body are _alt.N, other parts att.N, and N is the part's
// index in the attachment list. For example, the signature in the deep case is att.3 because three
// attachments precede it. A filename* parameter in UTF-8 percent form yields the decoded name. A
// named text part at top level becomes an attachment, except for the one name value in the case
// after it. A lone dot line stays in the body.
TEST(DecoderTest, StructuresGiveBodyAndPartsInOrder)
{
    struct Case {
        const char* name;
        const char* raw;
        QStringList body;
        QStringList parts;
    } cases[] = {
        {"alternative",
         "Mime-Version: 1.0\nContent-Type: multipart/alternative; boundary=\"b\"\n\n--b\n"
         "Content-Type: text/plain\n\nplain\n--b\nContent-Type: text/html\n\n<p>html</p>\n--b--\n",
         {"plain"}, {"_alt.0 text/html"}},
        {"mixed with alternative first",
         "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=o\n\npreamble\n--o\n"
         "Content-Type: multipart/alternative; boundary=i\n\n--i\nContent-Type: text/plain\n\nplain\n"
         "--i\nContent-Type: text/html\n\n<p>html</p>\n--i--\n--o\n"
         "Content-Type: application/pdf; name=\"report.pdf\"\nContent-Transfer-Encoding: base64\n\nJVBERg==\n--o--\n",
         {"plain"}, {"_alt.0 text/html", "report.pdf application/pdf"}},
        {"deep nesting and a signature",
         "MIME-Version: 1.0\nContent-Type: multipart/signed; boundary=s\n\n--s\n"
         "Content-Type: multipart/mixed; boundary=m\n\n--m\n"
         "Content-Type: multipart/related; boundary=r\n\n--r\n"
         "Content-Type: multipart/alternative; boundary=a\n\n--a\nContent-Type: text/plain\n\nplain\n"
         "--a\nContent-Type: text/html\n\n<img src=cid:x>\n--a--\n--r\nContent-Type: image/jpeg\n"
         "Content-Transfer-Encoding: base64\n\n/9j/\n--r--\n--m\nContent-Type: application/pdf\n"
         "Content-Disposition: attachment; filename*=UTF-8''%E2%82%AC.pdf\nContent-Transfer-Encoding: base64\n\nJVBERg==\n"
         "--m--\n--s\nContent-Type: application/pgp-signature\n\nsig\n--s--\n",
         {"plain"},
         {"_alt.0 text/html", "_alt.1 image/jpeg", QString::fromUtf8("€.pdf application/pdf"),
          "att.3 application/pgp-signature"}},
        {"base64 text first",
         "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
         "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\nQ2Fmw6kK\n--b--\n",
         {QString::fromUtf8("Café")}, {}},
        {"embedded message",
         "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nsee below\n"
         "--b\nContent-Type: message/rfc822\n\nSubject: inner\n\ninner text\n--b--\n",
         {"see below"}, {"att.0 message/rfc822"}},
        {"named text at top level",
         "MIME-Version: 1.0\nContent-Type: text/plain; name=\"notes.txt\"\n\nsome notes\n",
         {}, {"notes.txt text/plain"}},
        {"cc:Mail name stays text",
         "MIME-Version: 1.0\nContent-Type: text/plain; name=\"cc:Mail\"\n\nsome notes\n",
         {"some notes"}, {}},
        {"inner alternative reusing the outer boundary",
         "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
         "Content-Type: multipart/alternative; boundary=b\n\n--b\nContent-Type: text/plain\n\nplain\n"
         "--b\nContent-Type: text/html\n\n<p>html</p>\n--b--\n--b\nContent-Type: text/plain\n\nmore\n"
         "--b\nContent-Type: image/png; name=p.png\nContent-Transfer-Encoding: base64\n\niVBORw==\n--b--\n",
         {"plain"}, {"_alt.0 text/html", "att.1 text/plain", "p.png image/png"}},
        {"alternatives reusing the boundary of the mixed part around them",
         "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=o\n\n--o\n"
         "Content-Type: multipart/mixed; boundary=i\n\n"
         "--i\nContent-Type: multipart/alternative; boundary=i\n\n--i\nContent-Type: text/plain\n\none\n--i--\n"
         "--i\nContent-Type: multipart/alternative; boundary=i\n\n--i\nContent-Type: text/plain\n\ntwo\n--i--\n"
         "--i\nContent-Type: multipart/alternative; boundary=i\n\n--i\nContent-Type: text/plain\n\nsix\n--i--\n"
         "--i\nContent-Type: application/pdf; name=1.pdf\n\n1\n--i\nContent-Type: application/pdf; name=2.pdf\n\n2\n"
         "--i\nContent-Type: application/pdf; name=3.pdf\n\n3\n--i\nContent-Type: application/pdf; name=4.pdf\n\n4\n"
         "--i\nContent-Type: application/pdf; name=5.pdf\n\n5\n--i\nContent-Type: application/pdf; name=6.pdf\n\n6\n"
         "--i--\n--o--\n",
         {"one"},
         {"_alt.0 text/plain", "_alt.1 text/plain", "1.pdf application/pdf", "2.pdf application/pdf",
          "3.pdf application/pdf", "4.pdf application/pdf", "5.pdf application/pdf", "6.pdf application/pdf"}},
        {"digest parts without a type are messages",
         "MIME-Version: 1.0\nContent-Type: multipart/digest; boundary=d\n\n--d\n\nSubject: first\n\none\n"
         "--d\nContent-Type: text/plain\n\ntyped\n--d--\n",
         {}, {"att.0 message/rfc822", "att.1 text/plain"}},
        {"dots are left to the transport",
         "Subject: dots\n\nline\n.\n", {"line", "."}, {}},
    };
    // Each case is decoded fresh. EXPECT_EQ does not stop the loop, so the streamed name tells
    // which case failed.
    for (const Case& c : cases) {
        const Decoded d(c.raw);
        EXPECT_EQ(d.message.Body, c.body) << c.name;
        EXPECT_EQ(d.names(), c.parts) << c.name;
    }
}

// Body text comes out as Unicode, and CharSet reports a family rather than the exact charset.
// koi8-r, Latin-1, a charset the decoder does not know and a part with no charset parameter all
// report csISO8859. Only an explicit utf-8 gives csUTF8. In the no-charset case the UTF-8 bytes
// are still expected to read as "café".
TEST(DecoderTest, BodyTextInItsCharset)
{
    struct Case {
        QByteArray raw;
        const char* body;
        TmsCharSet charset;
    } cases[] = {
        {"MIME-Version: 1.0\nContent-Type: text/plain; charset=koi8-r\nContent-Transfer-Encoding: quoted-printable\n\n"
         "=F0=D2=C9=D7=C5=D4\n",
         "Привет", TmsCharSet::csISO8859},
        {"MIME-Version: 1.0\nContent-Type: text/plain; charset=\"iso-8859-1\"\nContent-Transfer-Encoding: 8bit\n\ncaf\xe9\n",
         "café", TmsCharSet::csISO8859},
        {"MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n\ncaf\xc3\xa9\n", "café", TmsCharSet::csUTF8},
        {"MIME-Version: 1.0\nContent-Type: text/plain\n\ncaf\xc3\xa9\n", "café", TmsCharSet::csISO8859},
        {"MIME-Version: 1.0\nContent-Type: text/plain; charset=x-unknown\n\ncaf\xe9 \x80\n", "café €", TmsCharSet::csISO8859},
        {"MIME-Version: 1.0\nContent-Type: text/plain; charset=iso-2022-jp\nContent-Transfer-Encoding: 7bit\n\n"
         "\x1b$B$K$[$s\x1b(B\n",
         "にほん", TmsCharSet::csISO2022jp},
    };
    for (const Case& c : cases) {
        const Decoded d(c.raw);
        // Each case expects exactly one body line; fromUtf8 is needed because the expected
        // literals are UTF-8 source text.
        EXPECT_EQ(d.message.Body, QStringList(QString::fromUtf8(c.body))) << c.raw.constData();
        EXPECT_EQ(d.message.CharSet, c.charset) << c.raw.constData();
    }
}

// A single text/html part is not turned into plain text; both the message content type and
// BodyType keep text/html.
TEST(DecoderTest, HtmlOnlyMessageKeepsItsType)
{
    Decoded d("MIME-Version: 1.0\nContent-Type: text/html; charset=utf-8\n\n<p>x</p>\n");
    EXPECT_EQ(d.message.ContentType(), "text/html");
    EXPECT_EQ(d.message.BodyType, "text/html");
}

// A multipart header whose boundary never appears counts as a failure. The body becomes a
// three-line notice, and the loaded bytes are attached unchanged as original.eml with KeepRaw set.
TEST(DecoderTest, MissingBoundaryKeepsTheOriginal)
{
    // The message is loaded by hand rather than through Decoded so the attachment data can be
    // compared with the exact CRLF bytes that were loaded.
    const QByteArray raw = test::Crlf("MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\nno parts here\n");
    TmsMessage message(test::FixedContext());
    message.LoadFromBytes(raw);
    ASSERT_EQ(message.Body.size(), 3);
    EXPECT_EQ(message.Body.at(0), "The following error has been occured while processing the message:");
    EXPECT_EQ(message.Body.at(2), "The original message will be stored as an attachment");
    ASSERT_EQ(message.Attachments.Count(), 1);
    EXPECT_EQ(message.Attachments.Items(0).FileName, "original.eml");
    EXPECT_EQ(message.Attachments.Items(0).ContentType, "message/rfc822");
    EXPECT_EQ(message.Attachments.Items(0).Data, raw);
    EXPECT_TRUE(message.Attachments.Items(0).KeepRaw);
}

// With bare LF the empty line between "one" and "two" stays an empty body line, while the final
// line end adds no trailing empty line.
TEST(DecoderTest, LfOnlyTextKeepsBlankLines)
{
    const Decoded d("Subject: x\n\none\n\ntwo\n", false);
    EXPECT_EQ(d.message.Body, QStringList({"one", "", "two"}));
}

// The encoded word carries a CR and an LF. After decoding, each control character becomes a space,
// so the name reads "Eve", two spaces, "Bcc: x" on one line, and the 0x01 in the subject becomes a
// single space.
TEST(DecoderTest, HeadersFromOutsideLoseControlCharacters)
{
    const Decoded d("From: =?utf-8?q?Eve=0D=0ABcc=3A_x?= <eve@x.org>\nSubject: a\x01z\n\nbody\n");
    EXPECT_EQ(d.message.Sender.Name, "Eve  Bcc: x");
    EXPECT_EQ(d.message.Subject, "a z");
}

// Past the part limit the rest of the message is kept as it was sent, in one attachment.
TEST(DecoderTest, PartsPastTheLimitAreKeptRawInOneAttachment)
{
    // head precedes the repeated parts, and restHead is what the kept attachment is expected to
    // begin with. In the multipart case that is the top-level header block in CRLF form, so the
    // remainder is stored as rest.eml. The uuencode case has no such header and is stored as
    // rest.txt.
    struct Case {
        QByteArray head;
        QByteArray part;
        QByteArray tail;
        const char* name;
        QByteArray restHead;
    } cases[] = {
        {"MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n", "--b\nContent-Type: image/png\n\nx\n",
         "--b--\n", "rest.eml", "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"},
        {"Subject: uu\n\n", "begin 644 a.txt\n!80``\n`\nend\n", "", "rest.txt", ""},
    };
    for (const Case& c : cases) {
        // The expected remainder is the two extra parts plus the tail. It is built in CRLF form
        // because Decoded converts the input and the data is compared byte for byte.
        const QByteArray rest = test::Crlf(c.part.repeated(2) + c.tail);
        const Decoded d(c.head + c.part.repeated(kMaxDecodedParts) + c.part.repeated(2) + c.tail);
        // kMaxDecodedParts parts are decoded normally, and the two extra parts and the tail all go
        // into one more attachment at index kMaxDecodedParts.
        ASSERT_EQ(d.message.Attachments.Count(), kMaxDecodedParts + 1) << c.name;
        const TmsAttItem& kept = d.message.Attachments.Items(kMaxDecodedParts);
        EXPECT_EQ(kept.FileName, c.name);
        EXPECT_TRUE(kept.KeepRaw);
        EXPECT_EQ(kept.Data, c.restHead + rest);
        // A single note is expected, however many parts lie past the limit.
        EXPECT_EQ(d.message.DecodeNotes.size(), 1);
    }
}

// A header block ends at the first line of blanks and control characters only, and keeps
// at most 128 KiB of lines; the body after it is still found.
TEST(DecoderTest, HeaderBlocksEndAtControlLinesAndAreCapped)
{
    // One header with 10000 continuation lines of 20 bytes each, 200,000 bytes before CRLF
    // conversion, which is larger than the cap stated above.
    const QByteArray folded = "X-Long: start\n" + QByteArray(" folded header line\n").repeated(10000);
    struct Case {
        QByteArray raw;
        QStringList headers;
        QStringList body;
        bool note;
    } cases[] = {
        {"Subject: a\n\x01\nX-After: b\n\ntext\n", {"Subject: a"}, {"X-After: b", "", "text"}, false},
        {"Subject: a\n \t\nX-After: b\n\ntext\n", {"Subject: a"}, {"X-After: b", "", "text"}, false},
        {"Subject: a\n" + folded + "X-After: b\n\ntext\n", {}, {"text"}, true},
        {"MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n" + folded
             + "\ntext\n--b--\n",
         {}, {"text"}, true},
    };
    for (const Case& c : cases) {
        const Decoded d(c.raw);
        // Only the first two cases have a known header list. The capped cases are checked by the
        // size bound below and by the missing X-After line.
        if (!c.headers.isEmpty()) {
            EXPECT_EQ(d.message.Headers, c.headers);
        }
        // Each header line is counted with 2 extra for its CRLF to estimate the stored block size;
        // the lines are ASCII, so characters equal bytes.
        qsizetype bytes = 0;
        for (const QString& line : d.message.Headers)
            bytes += line.size() + 2;
        EXPECT_LE(bytes, kMaxHeaderBlockBytes);
        EXPECT_FALSE(d.message.Headers.contains("X-After: b"));
        EXPECT_EQ(d.message.Body, c.body) << c.raw.left(40).constData();
        EXPECT_EQ(!d.message.DecodeNotes.isEmpty(), c.note) << c.raw.left(40).constData();
    }
}

// Hostile input ends in a stored message with a note, never in a crash or a hang.
TEST(DecoderTest, HostileInputs)
{
    // 10000 parts far exceed the limit; the expected count is kMaxDecodedParts decoded parts plus
    // one raw remainder.
    QByteArray manyParts = "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n";
    for (int i = 0; i < 10000; ++i)
        manyParts += "--b\nContent-Type: application/octet-stream\n\nx\n";
    manyParts += "--b--\n";
    Decoded many(manyParts);
    EXPECT_EQ(many.message.Attachments.Count(), kMaxDecodedParts + 1);

    // 1000 levels of multipart/mixed, each part opening the next boundary and none ever closed.
    QByteArray deep = "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=d0\n\n";
    for (int i = 1; i <= 1000; ++i)
        deep += "--d" + QByteArray::number(i - 1) + "\nContent-Type: multipart/mixed; boundary=d" + QByteArray::number(i) + "\n\n";
    deep += "--d1000\nContent-Type: text/plain\n\ndeepest\n";
    // The expected result is a single raw attachment and at least one note instead of any decoded
    // inner text.
    Decoded nested(deep);
    ASSERT_EQ(nested.message.Attachments.Count(), 1);
    EXPECT_TRUE(nested.message.Attachments.Items(0).KeepRaw);
    EXPECT_FALSE(nested.message.DecodeNotes.isEmpty());

    // The input ends inside the second part with no closing delimiter. The text part before it is
    // still body, and the cut part is still one attachment with one note.
    Decoded unclosed("MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
                     "Content-Type: text/plain\n\ntext\n--b\nContent-Type: image/png\n\nrest");
    EXPECT_EQ(unclosed.message.Body, QStringList({"text"}));
    EXPECT_EQ(unclosed.message.Attachments.Count(), 1);
    EXPECT_EQ(unclosed.message.DecodeNotes.size(), 1);

    // "****" is not valid base64, so the image part is kept raw with its original text, and one
    // note is recorded.
    Decoded badBase64("MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
                      "Content-Type: text/plain\n\ntext\n--b\nContent-Type: image/png; name=p.png\n"
                      "Content-Transfer-Encoding: base64\n\n****\n--b--\n");
    ASSERT_EQ(badBase64.message.Attachments.Count(), 1);
    EXPECT_TRUE(badBase64.message.Attachments.Items(0).KeepRaw);
    EXPECT_TRUE(badBase64.message.Attachments.Items(0).Data.contains("****"));
    EXPECT_EQ(badBase64.message.DecodeNotes.size(), 1);

    // A malformed uuencoded block falls back to the same three-line notice and original.eml
    // attachment as a missing boundary.
    Decoded badUu("Subject: x\n\nbegin 644 a.bin\n#abc\nend\n");
    EXPECT_EQ(badUu.message.Body.size(), 3);
    EXPECT_EQ(badUu.message.Attachments.Items(0).FileName, "original.eml");

    // A single 20 MiB quoted-printable line is decoded whole into one body line of the same
    // length.
    Decoded huge("MIME-Version: 1.0\nContent-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\n"
                 + QByteArray(20 * 1024 * 1024, 'a') + "\n");
    ASSERT_EQ(huge.message.Body.size(), 1);
    EXPECT_EQ(huge.message.Body.at(0).size(), 20 * 1024 * 1024);
}

}  // namespace
}  // namespace kiv
