/*
 * Tests ProcessCommand, which turns a command link's text and the current mailbox name into a
 * CommandPlan. Each helper builds a plan with just one field set, so a case states only what the
 * command should do. Comparing whole plans also checks that nothing else was set. A second test
 * feeds an argument of a mebibyte with a slash and control characters in it.
 */
#include "view/command_links.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

using C = LinkCommand;

CommandPlan Commands(QList<LinkCommand> commands)
{
    // Every other field stays at its default, so equality with the result also checks that no
    // other action was planned.
    CommandPlan plan;
    plan.commands = std::move(commands);
    return plan;
}

CommandPlan Check(CheckScope scope, const QString& account = {})
{
    CommandPlan plan;
    plan.check = scope;
    plan.checkAccount = account;
    return plan;
}

CommandPlan Options(const QString& page)
{
    CommandPlan plan;
    plan.options = page;
    return plan;
}

CommandPlan Filter(const QString& header, const QString& text, bool outgoing)
{
    CommandPlan plan;
    plan.filter = FilterOffer{header, text, outgoing};
    return plan;
}

CommandPlan Address(const QString& text)
{
    CommandPlan plan;
    plan.address = text;
    return plan;
}

CommandPlan Guide(bool show)
{
    CommandPlan plan;
    plan.showGuideOnStartUp = show;
    return plan;
}

CommandPlan Accounts()
{
    CommandPlan plan;
    plan.accounts = true;
    return plan;
}

// The cases show these rules: prefixes match in any case, with an optional leading slash or menu/,
// and an account name is lower-cased. An unknown or empty options page gives "", while some pages
// map to shortened names. A filter is outgoing only for a mailbox named out, draft or sent in any
// case. A filter with no text uses the header as its text.
TEST(ProcessCommandTest, Table)
{
    struct Case {
        QString command;
        QString mailbox;
        CommandPlan plan;
    } cases[] = {
        // The mail check: all accounts, one account lower-cased, or nothing.
        {"checkmail/Work", "In", Check(CheckScope::One, "work")},
        {"menu/checkmail/Work", "In", Check(CheckScope::One, "work")},
        {"/CheckMail/My Account", "In", Check(CheckScope::One, "my account")},
        {"CheckMail", "In", Check(CheckScope::All)},
        {"/checkmail", "In", Check(CheckScope::All)},
        {"menu/checkmail", "In", Check(CheckScope::All)},
        {"menu/checkmail/", "In", Check(CheckScope::All)},
        {"menu/checkmailx", "In", CommandPlan{}},
        {"menu/checkmail/options", "In", Check(CheckScope::One, "options")},
        // Main window commands; "menu/reply" is not part of "menu/replytoall".
        {"menu/replytoall", "In", Commands({C::ReplyToAll})},
        {"menu/reply", "In", Commands({C::Reply})},
        {"MENU/Reply", "In", Commands({C::Reply})},
        {"menu/newmessage", "In", Commands({C::NewMessage})},
        {"menu/shortheaders", "In", Commands({C::ShortHeaders})},
        {"menu/progress", "In", Commands({C::ShowProgress})},
        {"menu/printing", "In", Commands({C::Print})},
        {"menu/emailsupport", "In", Commands({C::EmailSupport})},
        {"menu/quickguide", "In", Commands({C::QuickGuide})},
        {"menu/next", "In", Commands({C::NextMessage})},
        // The second table.
        {"accounts", "In", Accounts()},
        {"Menu/Accounts", "In", Accounts()},
        {"perform/showguideonstartup", "In", Guide(true)},
        {"perform/HideGuideOnStartUp", "In", Guide(false)},
        {"menu/options", "In", Options("Program")},
        // The options window and its page.
        {"options/colors", "In", Options("Colors")},
        {"OPTIONS/Colors", "In", Options("Colors")},
        {"OPTIONS/Colors/", "In", Options("")},
        {"options", "In", Options("")},
        {"options/nothing", "In", Options("")},
        {"options/settings", "In", Options("Sett")},
        {"options/draganddrop", "In", Options("Drag")},
        {"options/style", "In", Options("Style")},
        {"options/addressbooks", "In", Options("Address books")},
        {"options/addresslookup", "In", Options("Address lookup")},
        // A new assistant: header and text with their case; outgoing in Out, Draft and Sent.
        {"filter/add/Subject/Hello World", "In", Filter("Subject", "Hello World", false)},
        {"filter/add/From/Ann/x", "In", Filter("From", "Ann/x", false)},
        {"filter/add/Subject/x", "sent", Filter("Subject", "x", true)},
        {"filter/add/Subject/x", "DRAFT", Filter("Subject", "x", true)},
        {"filter/add/Subject/x", "Out", Filter("Subject", "x", true)},
        {"filter/add/Subject/x", "Sent Old", Filter("Subject", "x", false)},
        {"filter/add/Word", "In", Filter("Word", "Word", false)},
        {"filter/addWord", "In", Filter("Word", "Word", false)},
        {"filter/remove/x", "In", CommandPlan{}},
        // A new address book entry, its case kept.
        {"address/add/Ann Example <Ann@Mail.Example>", "In", Address("Ann Example <Ann@Mail.Example>")},
        {"Address/Add/", "In", Address("")},
        {"address/remove/x", "In", CommandPlan{}},
        // Texts that name nothing.
        {"bogus", "In", CommandPlan{}},
        {"", "In", CommandPlan{}},
        {"menu", "In", CommandPlan{}},
        {"menu/", "In", CommandPlan{}},
        {"xmenu/exit", "In", CommandPlan{}},
    };
    // The command text is printed on failure so the failing row of the table can be found.
    for (const Case& c : cases)
        EXPECT_EQ(ProcessCommand(c.command, c.mailbox), c.plan) << c.command.toStdString();
}

// Hostile texts stay plain arguments and cost time in proportion to their length.
TEST(ProcessCommandTest, LongArgumentIsKeptWhole)
{
    // A mebibyte of letters followed by a slash, a NUL and CR LF; the slash must not split the
    // argument, and the control characters must be kept.
    const QString name = QString(1 << 20, u'a') + QStringLiteral("/\u0000\r\n");
    EXPECT_EQ(ProcessCommand("address/add/" + name, "In").address, name);
    EXPECT_EQ(ProcessCommand("checkmail/" + name, "In").checkAccount, name);
}

}  // namespace
}  // namespace kiv
