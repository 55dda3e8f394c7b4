/*
 * Runs InitMailTo over a table of mailto texts and checks each field it splits out, plus which
 * field gets focus. The cases show that the scheme is matched in any letter case and past
 * surrounding blanks. Addresses split at commas and blanks, and query names such as CC match in
 * any case. Escapes decode as UTF-8 while '+' stays literal, and an encoded CRLF becomes two
 * blanks in the subject but splits addresses in the To part.
 */
#include "compose/mail_to.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

// Focus goes to To while no To address is given, to the subject while it is empty, and to the
// editor otherwise.
TEST(InitMailToTest, Table)
{
    const struct {
        const char* text;
        QStringList to, cc, bcc;
        const char* subject;
        const char* body;
        MailToFocus focus;
    } cases[] = {
        {"", {}, {}, {}, "", "", MailToFocus::To},
        {" MAILTO:a@x ", {"a@x"}, {}, {}, "", "", MailToFocus::Subject},
        {"mailto:a@x,b@x c@x?subject=Hi%20there&body=Line%0D%0Atwo", {"a@x", "b@x", "c@x"}, {}, {}, "Hi there",
         "Line\r\ntwo", MailToFocus::Editor},
        {"mailto:?CC=c@x&bcc=d@x,e@x&subject=a+b", {}, {"c@x"}, {"d@x", "e@x"}, "a+b", "", MailToFocus::To},
        {"mailto:%22Doe,%20J%22%20%3Cj@x%3E", {"\"Doe, J\"", "<j@x>"}, {}, {}, "", "", MailToFocus::Subject},
        {"mailto:a@x?subject=x%0D%0ABcc:%20evil@x", {"a@x"}, {}, {}, "x  Bcc: evil@x", "", MailToFocus::Editor},
        {"mailto:a@x%0D%0Abcc:evil@x", {"a@x", "bcc:evil@x"}, {}, {}, "", "", MailToFocus::Subject},
        {"mailto:a@x?subject=%C3%A9t%C3%A9&body=%E2%82%AC", {"a@x"}, {}, {}, "\u00e9t\u00e9", "\u20ac",
         MailToFocus::Editor},
    };
    for (const auto& c : cases) {
        const MailToFields fields = InitMailTo(QString::fromUtf8(c.text));
        EXPECT_EQ(fields.to, c.to) << c.text;
        EXPECT_EQ(fields.cc, c.cc) << c.text;
        EXPECT_EQ(fields.bcc, c.bcc) << c.text;
        EXPECT_EQ(fields.subject, QString::fromUtf8(c.subject)) << c.text;
        EXPECT_EQ(fields.body, QString::fromUtf8(c.body)) << c.text;
        EXPECT_EQ(fields.focus, c.focus) << c.text;
    }
}

}  // namespace
}  // namespace kiv
