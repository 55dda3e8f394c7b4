/*
 * Tests the body commands on a message variable %m through the MessageCommandTest fixture:
 * assigning, reading as text or raw, clearing, and appending the current account's signature file.
 */
#include "message_command_test.h"

namespace kiv {
namespace {

using BodyCommandsTest = test::MessageCommandTest;

TEST_F(BodyCommandsTest, BodiesAreAssignedReadAndCleared)
{
    Do("assignbody", {"%m", "one\rtwo\n\nthree"});
    Do("readbody", {"$body", "%m"});
    // Lone CR, lone LF and the blank line all become CR LF line ends, and a CR LF is added after
    // the last line.
    EXPECT_EQ(Var("$body"), "one\r\ntwo\r\n\r\nthree\r\n");
    Do("clearbody", {"%m"});
    Do("readrawbody", {"$body", "%m"});
    EXPECT_EQ(Var("$body"), "");
}

TEST_F(BodyCommandsTest, AnHtmlBodyIsReadAsTextUnlessReadRaw)
{
    Do("assignbody", {"%m", "<p>Hello <b>you</b></p>"});
    // The content type is matched without regard to case; readbody then gives the HTML as text
    // with its tags removed.
    Do("setheader", {"%m", "Content-Type", "Text/HTML; charset=utf-8"});
    Do("readbody", {"$text", "%m"});
    Do("readrawbody", {"$raw", "%m"});
    EXPECT_TRUE(Var("$text").contains("Hello you"));
    EXPECT_FALSE(Var("$text").contains(u'<'));
    EXPECT_EQ(Var("$raw"), "<p>Hello <b>you</b></p>\r\n");
}

TEST_F(BodyCommandsTest, AppendSignatureAddsTheAccountsSignatureFile)
{
    Write("accounts.ini", "[Main]\r\nName=Ann Smith\r\nSig=Work\r\n[Other]\r\nSig=../accounts\r\n");
    Write("sig/Work.txt", "-- \r\n%fullname%\r\n");
    Do("assignbody", {"%m", "Text"});
    Do("appendsignature", {"%m"});
    Do("readrawbody", {"$body", "%m"});
    // The signature comes from sig/<Sig>.txt with %fullname% replaced by the account's Name, and
    // it follows the body on a new line.
    EXPECT_EQ(Var("$body"), "Text\r\n-- \r\nAnn Smith\r\n");

    Do("setaccount", {"Other"});
    Do("appendsignature", {"%m"});
    // The Other account's signature name leads to no signature file, which sets error 1025 and
    // this message in $ErrorResult.
    EXPECT_EQ(ErrorCode(), "1025");
    EXPECT_EQ(Var("$ErrorResult"), "Signature file not found");
}

}  // namespace
}  // namespace kiv
