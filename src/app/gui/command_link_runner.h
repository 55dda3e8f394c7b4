#pragma once

#include "app/gui/main_commands.h"
#include "view/command_links.h"

#include <QStringList>

#include <functional>

namespace kiv {

// Where the commands of links go. Main window commands are triggered as their menu items
// are, so each behaves as when the user picks it.
struct CommandLinkTargets {
    std::function<void(MainCommand command)> trigger;
    // Every account marked for checking when the list is empty.
    std::function<void(const QStringList& accounts)> checkMail;
    std::function<void(bool show)> toggleGuideOnStartUp;
    // The options window at the page of `key`; an empty key keeps the page it opens with.
    std::function<void(const QString& key)> showOptions;
    // A new assistant and a new address book entry: seams for the windows that will offer them.
    std::function<void(const FilterOffer& offer)> newFilter = [](const FilterOffer&) {};
    std::function<void(const QString& address)> addAddress = [](const QString&) {};
};

// The main window command a link's command word stands for.
MainCommand MainCommandOf(LinkCommand command);

// Carries out what a command text asked for, in its order.
void RunCommandPlan(const CommandPlan& plan, const CommandLinkTargets& targets);

}  // namespace kiv
