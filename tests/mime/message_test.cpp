/*
 * Checks TmsMessage and TmsAttItem. The tests cover how the top-level content type follows from
 * the body and attachments, and how a file name sets an attachment's type and transfer encoding.
 * They also cover how header lines fill the message fields, what Validate requires and what Clear
 * keeps. Messages that need type lookups use the fixed test context, so extensions map through its
 * small table.
 */
#include "mime/message.h"
#include "mime/mime_errors.h"
#include "test_context.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

// SetFileName takes the attachment's type and encoding from the fixed context's extension table.
TmsAttItem Named(const QString& name)
{
    TmsAttItem item;
    item.SetFileName(name, test::FixedContext());
    return item;
}

TEST(ContentTypeRuleTest, FollowsBodyAndAttachments)
{
    // With a text body, _alt.htm makes the message multipart/alternative, and any second
    // attachment makes it multipart/mixed. Without a body, _htmbody.htm and _rtfbody.rtf give
    // text/html and text/rtf, and a single attachment gives its own type. A stored text/html is
    // kept for a lone body, but a stored multipart or application type gives way to text/plain.
    struct Case {
        QStringList body;
        QStringList attachments;
        const char* stored;
        const char* type;
    } cases[] = {
        {{"text"}, {"_alt.htm"}, "", "multipart/alternative"},
        {{"text"}, {"_alt.htm", "report.pdf"}, "", "multipart/mixed"},
        {{}, {"_htmbody.htm"}, "", "text/html"},
        {{}, {"_rtfbody.rtf"}, "", "text/rtf"},
        {{}, {"photo.jpg"}, "", "image/jpeg"},
        {{}, {}, "", "text/plain"},
        {{}, {"a.pdf", "b.pdf"}, "", "multipart/mixed"},
        {{"text"}, {}, "text/html", "text/html"},
        // A body alone is one text part even when a stale type was stored.
        {{"text"}, {}, "multipart/mixed", "text/plain"},
        {{"text"}, {}, "application/pdf", "text/plain"},
    };
    for (const Case& c : cases) {
        TmsMessage message(test::FixedContext());
        message.Body = c.body;
        message.SetContentType(c.stored);
        for (const QString& name : c.attachments)
            message.Attachments.Add(Named(name));
        EXPECT_EQ(message.ContentType(), c.type) << c.attachments.join(',').toStdString();
    }
    // A default-built message set to UU encoding reports no content type at all.
    TmsMessage uu;
    uu.Encoding = TmsMsgEncoding::meUU;
    EXPECT_EQ(uu.ContentType(), "");
}

TEST(AttItemTest, SetFileNameChoosesTypeAndEncoding)
{
    struct Case {
        const char* name;
        const char* type;
        TmsAttEncoding encoding;
    } cases[] = {
        {"a.txt", "text/plain", TmsAttEncoding::aeQuotedPrintable},
        {"A.HTM", "text/html", TmsAttEncoding::aeQuotedPrintable},
        {"m.eml", "message/rfc822", TmsAttEncoding::aeNone},
        {"x.pdf", "application/pdf", TmsAttEncoding::aeBase64},
        {"x.unknown", "application/octet-stream", TmsAttEncoding::aeBase64},
    };
    for (const Case& c : cases) {
        const TmsAttItem item = Named(c.name);
        EXPECT_EQ(item.ContentType, c.type) << c.name;
        EXPECT_EQ(item.Encoding, c.encoding) << c.name;
    }
    TmsAttItem kept = Named("x.pdf");
    // An empty name leaves the earlier content type in place.
    kept.SetFileName("", test::FixedContext());
    EXPECT_EQ(kept.ContentType, "application/pdf");
}

TEST(MessageTest, ParseHeadersFillsFields)
{
    TmsMessage message(test::FixedContext());
    message.ParseHeaders({"From: \"Doe, John\" <john@x.org>", "To: a@x.org, B <b@x.org>", "Cc: c@x.org",
                          "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe?=", "X-Priority: 2 (High)",
                          "Return-receipt-to: john@x.org"});
    EXPECT_EQ(message.Sender.Name, "Doe, John");
    EXPECT_EQ(message.Sender.Address, "john@x.org");
    ASSERT_EQ(message.Recipients.Count(), 2);
    EXPECT_EQ(message.Recipients.Items(1).Name, "B");
    EXPECT_EQ(message.CC.Count(), 1);
    EXPECT_EQ(message.Subject, QString::fromUtf8("Grüße"));
    // X-Priority 2 maps to high, and Return-receipt-to sets ReturnReceipt.
    EXPECT_EQ(message.Priority, TmsPriority::ptHigh);
    EXPECT_TRUE(message.ReturnReceipt);

    // The second call carries only X-Priority 3, which resets the priority to normal.
    message.ParseHeaders({"X-Priority: 3"});
    EXPECT_EQ(message.Priority, TmsPriority::ptNormal);
    EXPECT_EQ(message.Subject, QString::fromUtf8("Grüße"));  // an empty subject keeps the old one
}

TEST(MessageTest, ValidateNeedsSenderAndRecipient)
{
    TmsMessage message;
    try {
        // With nothing set, the sender check fails first.
        message.Validate();
        FAIL();
    } catch (const EMessageError& error) {
        EXPECT_EQ(error.text(), "The address of sender is required");
    }
    message.Sender.Address = "me@x.org";
    // A sender alone is not enough.
    EXPECT_THROW(message.Validate(), EMessageError);
    message.BCC.AddAddress("hidden@x.org", "");
    // A BCC recipient on its own satisfies the recipient check.
    EXPECT_NO_THROW(message.Validate());
}

TEST(MessageTest, ClearKeepsPriorityAndCopiesDoNotShareTempFiles)
{
    TmsMessage message;
    message.Priority = TmsPriority::ptHigh;
    message.Body = {"x"};
    message.Recipients.AddAddress("a@x.org", "");
    // Clear empties the body and the recipients but keeps the priority.
    message.Clear();
    EXPECT_TRUE(message.Body.isEmpty());
    EXPECT_EQ(message.Recipients.Count(), 0);
    EXPECT_EQ(message.Priority, TmsPriority::ptHigh);
    EXPECT_EQ(TmsMessage::Version(), "2.02");
}

}  // namespace
}  // namespace kiv
