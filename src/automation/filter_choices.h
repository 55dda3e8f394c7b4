#pragma once

#include <QStringList>

#include <functional>

namespace kiv {

// What the assistant windows offer to choose from, asked for each time a list is filled.
struct FilterChoices {
    std::function<QStringList()> accounts;
    std::function<QStringList()> mailboxes;
    std::function<QStringList()> marks;  // the eight mark names, mark 1 first
    std::function<QStringList()> scripts;
};

}  // namespace kiv
