#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace kiv {

// The main window commands a "kivmcommand:" link can run, one per command word.
enum class LinkCommand {
    ShortHeaders, FullHeaders, SendQueued, ViewServer, Print, Exit, NewMessage, Reply, ReplyToAll, Forward, Bounce,
    EditMessage, DeleteMessage, FindMessages, EncryptMessage, DecryptPermanently, ToggleMailboxes, NewMailbox,
    NewFolder, CompressMailbox, RefreshMailboxes, MailboxProperties, FastReading, PreviousMessage, NextMessage,
    ShowProgress, ZoomMessage, PrivacySheet, OpenAttachments, ShowToolbar, AddressBook, AddressList, Scripts, Help,
    QuickGuide, WebSite, EmailSupport, About,
};

// Which accounts a link asks to check.
enum class CheckScope { None, All, One };

// A new assistant offered with a header and a text.
struct FilterOffer {
    QString header;
    QString text;
    bool outgoing = false;  // "Run on" outgoing messages instead of incoming ones

    bool operator==(const FilterOffer&) const = default;
};

// What one command text asks for, in the order it is carried out: the main window commands,
// the mail check, the accounts window, the guide switch, then at most one of the assistant,
// the address book entry and the options window.
struct CommandPlan {
    QList<LinkCommand> commands;
    CheckScope check = CheckScope::None;
    QString checkAccount;  // lower-cased, for CheckScope::One
    bool accounts = false;
    std::optional<bool> showGuideOnStartUp;
    std::optional<FilterOffer> filter;
    std::optional<QString> address;  // as the command gave it
    // The options window: the key of the page to select, empty to keep the page it opens with.
    std::optional<QString> options;

    bool operator==(const CommandPlan&) const = default;
};

// Reads a command text of a program page, a submitted form or a user button. Command words
// are matched without regard to case; the arguments of "address/add" and "filter/add" keep
// theirs. `openMailbox` is the name of the open mailbox, which decides where a new assistant
// runs. A text that names no command gives an empty plan.
CommandPlan ProcessCommand(const QString& command, const QString& openMailbox);

}  // namespace kiv
