/*
 * Turns a command text into a CommandPlan by matching its lower-cased form against word prefixes.
 * Every main window command whose word begins the text is added. A mail check then ends the
 * reading; otherwise the accounts, guide and options flags are set. Last comes at most one of
 * filter/add, address/add or an options page. The arguments of filter/add and address/add are cut
 * from the original text, so they keep their case.
 */
#include "view/command_links.h"

#include <QStringList>

#include <utility>

namespace kiv {
namespace {

using C = LinkCommand;

// A prefix word together with the main window command it adds.
struct CommandWord {
    const char* word;
    LinkCommand command;
};

// Tested in this order; every word the text begins with runs.
const CommandWord kCommandWords[] = {
    {"menu/shortheaders", C::ShortHeaders},
    {"menu/fullheaders", C::FullHeaders},
    {"menu/sendqueued", C::SendQueued},
    {"menu/viewserver", C::ViewServer},
    {"menu/print", C::Print},
    {"menu/exit", C::Exit},
    {"menu/newmessage", C::NewMessage},
    {"menu/reply", C::Reply},
    {"menu/replytoall", C::ReplyToAll},
    {"menu/forward", C::Forward},
    {"menu/bounce", C::Bounce},
    {"menu/edit", C::EditMessage},
    {"menu/delete", C::DeleteMessage},
    {"menu/find", C::FindMessages},
    {"menu/encrypt", C::EncryptMessage},
    {"menu/decrypt", C::DecryptPermanently},
    {"menu/mailboxes", C::ToggleMailboxes},
    {"menu/newmailbox", C::NewMailbox},
    {"menu/newfolder", C::NewFolder},
    {"menu/compress", C::CompressMailbox},
    {"menu/refreshmailboxes", C::RefreshMailboxes},
    {"menu/mailboxproperties", C::MailboxProperties},
    {"menu/fastread", C::FastReading},
    {"menu/previous", C::PreviousMessage},
    {"menu/next", C::NextMessage},
    {"menu/progress", C::ShowProgress},
    {"menu/zoom", C::ZoomMessage},
    {"menu/privacy", C::PrivacySheet},
    {"menu/openattachments", C::OpenAttachments},
    {"menu/toolbar", C::ShowToolbar},
    {"menu/addressbook", C::AddressBook},
    {"menu/addresslist", C::AddressList},
    {"menu/scripts", C::Scripts},
    {"menu/help", C::Help},
    {"menu/quickguide", C::QuickGuide},
    {"menu/website", C::WebSite},
    {"menu/emailsupport", C::EmailSupport},
    {"menu/about", C::About},
};

// The page commands of "options" and the keys they select in the page tree.
const std::pair<const char*, const char*> kOptionPages[] = {
    {"options/settings", "Sett"},
    {"options/program", "Program"},
    {"options/misc", "Misc"},
    {"options/automation", "Automation"},
    {"options/draganddrop", "Drag"},
    {"options/directories", "Directories"},
    {"options/privacy", "Privacy"},
    {"options/message", "Message"},
    {"options/defaults", "Defaults"},
    {"options/marking", "Marking"},
    {"options/quoting", "Quoting"},
    {"options/style", "Style"},
    {"options/fonts", "Fonts"},
    {"options/colors", "Colors"},
    {"options/index", "Index"},
    {"options/addressbooks", "Address books"},
    {"options/addresslookup", "Address lookup"},
};

// Also supplies the prefix length that SetCheck cuts off.
const QString kCheckMail = QStringLiteral("menu/checkmail");

// A case-sensitive prefix test, so callers pass lower-cased text.
bool Begins(const QString& text, const char* word)
{
    return text.startsWith(QLatin1String(word));
}

void AddMenuCommands(const QString& text, CommandPlan& plan)
{
    for (const CommandWord& row : kCommandWords) {
        if (!Begins(text, row.word))
            continue;
        // "menu/replytoall" also begins with "menu/reply", so Reply is skipped there and only
        // ReplyToAll is added.
        if (row.command == C::Reply && Begins(text, "menu/replytoall"))
            continue;
        plan.commands.append(row.command);
    }
}

// "menu/checkmail" alone or with "/" checks every account; with "/" and a name, that account.
void SetCheck(const QString& text, CommandPlan& plan)
{
    // Example: "menu/checkmail/work" leaves "/work", giving CheckScope::One with account "work".
    const QString rest = text.sliced(kCheckMail.size());
    if (rest.isEmpty() || rest == u"/") {
        plan.check = CheckScope::All;
    } else if (rest.startsWith(u'/')) {
        plan.check = CheckScope::One;
        plan.checkAccount = rest.sliced(1);
    }
}

void AddSecondCommands(const QString& text, CommandPlan& plan)
{
    // Both the bare and the menu form open the accounts window.
    if (Begins(text, "accounts") || Begins(text, "menu/accounts"))
        plan.accounts = true;
    if (Begins(text, "perform/showguideonstartup"))
        plan.showGuideOnStartUp = true;
    if (Begins(text, "perform/hideguideonstartup"))
        plan.showGuideOnStartUp = false;
    // "menu/options" opens the options window on the "Program" page.
    if (Begins(text, "menu/options"))
        plan.options = QStringLiteral("Program");
}

// The argument after a command word of `length` characters: a leading character goes when
// the argument holds a "/" anywhere (the "/" that follows the word).
QString Argument(const QString& command, qsizetype length)
{
    // Example: "address/add/Jane Doe" with length 11 leaves "/Jane Doe", which becomes "Jane Doe".
    // "address/addBob" holds no "/" and keeps "Bob" whole.
    QString argument = command.mid(length);
    if (argument.contains(u'/'))
        argument.remove(0, 1);
    return argument;
}

FilterOffer Filter(const QString& command, const QString& openMailbox)
{
    // The length 10 skips "filter/add". Example: "filter/add/Subject/Hello" gives header "Subject"
    // and text "Hello". Without a second "/", both the header and the text are the whole argument.
    const QString argument = Argument(command, 10);
    const qsizetype slash = argument.indexOf(u'/');
    FilterOffer offer;
    offer.header = slash < 0 ? argument : argument.left(slash);
    offer.text = slash < 0 ? argument : argument.sliced(slash + 1);
    const QString open = openMailbox.toLower();
    // Mailbox names are compared without case; only out, draft and sent make the new assistant run
    // on outgoing mail.
    offer.outgoing = open == u"out" || open == u"draft" || open == u"sent";
    return offer;
}

QString OptionsPage(const QString& text)
{
    // Needs an exact match of the whole text. Any other "options..." text gives an empty key,
    // which still opens the window on its usual page.
    for (const auto& [page, key] : kOptionPages) {
        if (text == QLatin1String(page))
            return QLatin1String(key);
    }
    return {};
}

void SetLastStep(const QString& command, const QString& text, const QString& openMailbox, CommandPlan& plan)
{
    // The first word alone picks the branch; "filter" without "/add" leaves the plan unchanged.
    if (text.startsWith(u"filter")) {
        if (Begins(text, "filter/add"))
            plan.filter = Filter(command, openMailbox);
    } else if (text.startsWith(u"address")) {
        if (Begins(text, "address/add"))
            plan.address = Argument(command, 11);
    } else if (text.startsWith(u"options")) {
        plan.options = OptionsPage(text);
    }
}

}  // namespace

CommandPlan ProcessCommand(const QString& command, const QString& openMailbox)
{
    // Lower-casing is used only for matching, and the original command goes on to SetLastStep for
    // the arguments.
    QString text = command.toLower();
    // Both short forms are rewritten to the menu form; for example, "/checkmail/Work" becomes
    // "menu/checkmail/work".
    if (text.startsWith(u"checkmail"))
        text = QStringLiteral("menu/") + text;
    else if (text.startsWith(u"/checkmail"))
        text = QStringLiteral("menu") + text;
    CommandPlan plan;
    AddMenuCommands(text, plan);
    // A mail check ends the plan there, so no accounts, guide, options, filter or address step is
    // added to it.
    if (text.startsWith(kCheckMail)) {
        SetCheck(text, plan);
        return plan;
    }
    AddSecondCommands(text, plan);
    SetLastStep(command, text, openMailbox, plan);
    return plan;
}

}  // namespace kiv
