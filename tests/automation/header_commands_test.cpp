/*
 * Tests of the script's header and recipient commands on messages named by %-variables. Each
 * command is run by name through the fixture's Do, and results come back through Var as lines
 * ending in CRLF. Restart gives a fresh run between cases, and SyntaxText returns the syntax error
 * a command raises.
 */
#include "message_command_test.h"

namespace kiv {
namespace {

using HeaderCommandsTest = test::MessageCommandTest;

// "X-Flag" and "X-Flag:" name the same field, and adding never replaces, so two identical lines
// result. readheader still gives a single value.
TEST_F(HeaderCommandsTest, ANameSetTwiceWithAndWithoutItsColonGivesTwoLines)
{
    Do("setheader", {"%m", "X-Flag", "yes"});
    Do("addheader", {"%m", "X-Flag:", "yes"});
    Do("readallheaders", {"$all", "%m"});
    EXPECT_EQ(Var("$all").count("X-Flag: yes\r\n"), 2);
    Do("readheader", {"$v", "X-Flag", "%m"});
    EXPECT_EQ(Var("$v"), "yes\r\n");
}

TEST_F(HeaderCommandsTest, FieldsOfTheMessageAreSetAndReadBack)
{
    // Priority maps to a number: "2" reads 1, "Lowest" 5, and an unknown word 3. An empty
    // Return-Receipt reads 1. From reads as the bare address. A backslash-n sequence or a bare
    // carriage return cuts the value there, so no second header line is made.
    const struct {
        const char* header;
        const char* value;
        const char* read;
    } cases[] = {
        {"Priority", "2", "1\r\n"},
        {"priority:", "Lowest", "5\r\n"},
        {"Priority", "urgent", "3\r\n"},
        {"Return-Receipt", "off", "0\r\n"},
        {"Return-Receipt", "", "1\r\n"},
        {"Subject", "Hello\\nBcc: evil@example.com", "Hello\r\n"},
        {"Content-Type", "text/html", "text/html\r\n"},
        {"From", "\"Ann Smith\" <ann@example.com>", "ann@example.com\r\n"},
        {"X-Note", "one\rtwo", "one\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        // A fresh run per case, so each case's message starts new.
        Restart();
        Do("assignbody", {"%m", "text"});  // a message without a text is always plain text
        Do("setheader", {"%m", c.header, c.value});
        Do("readheader", {"$v", c.header, "%m"});
        EXPECT_EQ(Var("$v"), QString::fromUtf8(c.read));
    }
    // This looks at the message of the last case only, the X-Note one.
    Do("readallheaders", {"$all", "%m"});
    EXPECT_FALSE(Var("$all").contains("two"));
}

// setheader keeps only the first line of the list, with its display name, while addto adds every
// line and readto returns bare addresses.
TEST_F(HeaderCommandsTest, SetHeaderTakesOneRecipientWhereAddToTakesEveryLine)
{
    run->DirectSet("$list", "\"Ann\" <ann@example.com>\r\nbob@example.com\r\n");
    Do("setheader", {"%one", "To", "$list"});
    Do("addto", {"%all", "$list"});
    Do("readto", {"$one", "%one"});
    Do("readto", {"$all", "%all"});
    EXPECT_EQ(Var("$one"), "\"Ann\" <ann@example.com>\r\n");
    EXPECT_EQ(Var("$all"), "ann@example.com\r\nbob@example.com\r\n");
}

// The same named address comes back bare from From but keeps its display name in To.
TEST_F(HeaderCommandsTest, ReadingFromGivesTheBareAddressAndToTheNamedOne)
{
    run->DirectSet("$to", "\"Bob Jones\" <bob@example.com>");
    Do("setheader", {"%m", "From", "Ann <ann@example.com>"});
    Do("addto", {"%m", "$to"});
    Do("readheader", {"$from", "From", "%m"});
    Do("readheader", {"$to", "To", "%m"});
    EXPECT_EQ(Var("$from"), "ann@example.com\r\n");
    EXPECT_EQ(Var("$to"), "\"Bob Jones\" <bob@example.com>\r\n");
}

TEST_F(HeaderCommandsTest, RecipientListsAreAddedReadAndCleared)
{
    // The command names are built from "add", "read" or "clear" plus the lower-cased list name.
    // The blank line in the input is dropped, and a bare LF comes back as CRLF.
    const char* lists[] = {"To", "CC", "BCC"};
    for (const char* list : lists) {
        SCOPED_TRACE(list);
        const QString name = QString::fromLatin1(list).toLower();
        Do("add" + name, {"%m", "a@example.com\n\nb@example.com"});
        Do("read" + name, {"$v", "%m"});
        EXPECT_EQ(Var("$v"), "a@example.com\r\nb@example.com\r\n");
        Do("clear" + name, {"%m"});
        Do("read" + name, {"$v", "%m"});
        EXPECT_EQ(Var("$v"), "");
    }
}

// The name is matched trimmed and without regard to case. Only the first X-List line goes, with
// its tab-led continuation; the later one stays.
TEST_F(HeaderCommandsTest, DeleteHeaderRemovesTheFirstLineOfTheNameWithItsContinuation)
{
    TmsMessage& message = run->CreateMsg("%m");
    message.Headers << "X-List: one" << "\ttwo" << "X-List: three";
    Do("deleteheader", {" x-list ", "%m"});
    Do("readallheaders", {"$all", "%m"});
    EXPECT_FALSE(Var("$all").contains("one"));
    EXPECT_FALSE(Var("$all").contains("two"));
    EXPECT_TRUE(Var("$all").contains("X-List: three\r\n"));
}

// Refused: a space, an inner colon, a lone or doubled colon, the empty name, non-ASCII letters,
// and a backslash sequence. Only the 21-character prefix of the error is compared.
TEST_F(HeaderCommandsTest, NamesThatAreNoFieldNameAreRefused)
{
    const char* names[] = {"X Flag", "X:Flag", ":", "", "X-Fl\xc3\xa4g", "X-Flag::", "Bcc:\\nX"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SyntaxText("setheader", {"%m", QString::fromUtf8(name), "v"}).left(21), "Invalid header name: ");
    }
    Do("readallheaders", {"$all", "%m"});
    // No refused name added a header.
    EXPECT_EQ(Var("$all").count("\r\n"), 2);  // the Date and Status lines of a new message
}

}  // namespace
}  // namespace kiv
