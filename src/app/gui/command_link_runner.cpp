/*
 * Maps each link command word to a main window command and carries out a CommandPlan.
 * MainCommandOf searches the kMainCommands table, and RunCommandPlan calls the targets in a fixed
 * order.
 */
#include "app/gui/command_link_runner.h"

#include <utility>

namespace kiv {
namespace {

using L = LinkCommand;
using M = MainCommand;

// Several links share one command: ShortHeaders and FullHeaders both give FullHeaders, and WebSite
// and EmailSupport both give WebSite. The table is searched from the top, so the first match wins.
const std::pair<LinkCommand, MainCommand> kMainCommands[] = {
    {L::ShortHeaders, M::FullHeaders},
    {L::FullHeaders, M::FullHeaders},
    {L::SendQueued, M::SendQueued},
    {L::ViewServer, M::ViewServer},
    {L::Print, M::Print},
    {L::Exit, M::Exit},
    {L::NewMessage, M::NewMessage},
    {L::Reply, M::Reply},
    {L::ReplyToAll, M::ReplyToAll},
    {L::Forward, M::Forward},
    {L::Bounce, M::Bounce},
    {L::EditMessage, M::EditMessage},
    {L::DeleteMessage, M::DeleteMessage},
    {L::FindMessages, M::FindMessages},
    {L::EncryptMessage, M::EncryptMessage},
    {L::DecryptPermanently, M::DecryptPermanently},
    {L::ToggleMailboxes, M::ToggleMailboxes},
    {L::NewMailbox, M::NewMailbox},
    {L::NewFolder, M::NewFolder},
    {L::CompressMailbox, M::CompressMailbox},
    {L::RefreshMailboxes, M::RefreshMailboxes},
    {L::MailboxProperties, M::MailboxProperties},
    {L::FastReading, M::FastReading},
    {L::PreviousMessage, M::PreviousMessage},
    {L::NextMessage, M::NextMessage},
    {L::ShowProgress, M::ActivityLog},  // the activity window's command shows it, never hides it
    {L::ZoomMessage, M::ZoomMessage},
    {L::PrivacySheet, M::PrivacySheet},
    {L::OpenAttachments, M::OpenAttachments},
    {L::ShowToolbar, M::ShowToolbar},
    {L::AddressBook, M::AddressBook},
    {L::AddressList, M::MiniAddressList},
    {L::Scripts, M::FiltersAndScripts},
    {L::Help, M::Contents},
    {L::QuickGuide, M::QuickGuide},
    {L::WebSite, M::WebSite},
    {L::EmailSupport, M::WebSite},
    {L::About, M::About},
};

}  // namespace

MainCommand MainCommandOf(LinkCommand command)
{
    for (const auto& [link, main] : kMainCommands) {
        if (link == command)
            return main;
    }
    // Every LinkCommand is expected to appear in the table, and Q_UNREACHABLE marks any other
    // value as impossible.
    Q_UNREACHABLE();
}

void RunCommandPlan(const CommandPlan& plan, const CommandLinkTargets& targets)
{
    // The plan's commands run first, in list order. Then come the mail check, accounts, the guide
    // toggle, the filter, the address and the options, each only when the plan holds it.
    for (LinkCommand command : plan.commands)
        targets.trigger(MainCommandOf(command));
    if (plan.check != CheckScope::None)
        targets.checkMail(plan.check == CheckScope::One ? QStringList{plan.checkAccount} : QStringList{});
    if (plan.accounts)
        targets.trigger(MainCommand::Accounts);
    if (plan.showGuideOnStartUp)
        targets.toggleGuideOnStartUp(*plan.showGuideOnStartUp);
    if (plan.filter)
        targets.newFilter(*plan.filter);
    if (plan.address)
        targets.addAddress(*plan.address);
    if (plan.options)
        targets.showOptions(*plan.options);
}

}  // namespace kiv
