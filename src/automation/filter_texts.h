#pragma once

#include "automation/filters_file.h"

#include <QStringList>

#include <span>

namespace kiv {

// The words an assistant is shown and edited with.

// The headers the assistant window offers to search.
QStringList FilterHeaderChoices();

// An action as the window names it, and the word filters.ini stores for it.
struct FilterActionText {
    const char* caption;
    const char* word;
};
std::span<const FilterActionText> FilterActions();

// "if found" or "if not found".
QString FilterConditionText(bool notFound);

// The mark a "mark" assistant sets: its Target as a number, 1 when it is none.
int FilterMarkNumber(const QString& target);

// The columns of an assistant's row: search text, header, condition, action, target (for
// "mark" the name of the mark, empty when there is no such mark), account.
QStringList FilterRowTexts(const TFilter& filter, const QStringList& markNames);

}  // namespace kiv
