/*
 * Supplies the fixed words the assistant windows show and edit with: the headers to search (with
 * two extra entries for the body and all headers), the six actions with the word stored for each,
 * the two condition captions, and a filter's row texts, where a "mark" action's number is replaced
 * by that mark's name.
 */
#include "automation/filter_texts.h"

#include "automation/input_box_request.h"

namespace kiv {
namespace {

constexpr FilterActionText kActions[] = {
    {"copy message", "copy"},     {"move message", "move"},   {"mark message", "mark"},
    {"change account", "account"}, {"run script", "script"}, {"stop processing", "stop"},
};

}  // namespace

QStringList FilterHeaderChoices()
{
    return HeaderNames() << QStringLiteral("%body%") << QStringLiteral("%headers%");
}

std::span<const FilterActionText> FilterActions()
{
    return kActions;
}

QString FilterConditionText(bool notFound)
{
    return notFound ? QStringLiteral("if not found") : QStringLiteral("if found");
}

int FilterMarkNumber(const QString& target)
{
    bool isNumber = false;
    const int number = TrimmedText(target).toInt(&isNumber);
    // The target is trimmed first, so " 3 " gives 3; text that is not a number, such as "x" or an
    // empty target, gives mark 1.
    return isNumber ? number : 1;
}

QStringList FilterRowTexts(const TFilter& filter, const QStringList& markNames)
{
    const bool mark = TrimmedFolded(filter.Action) == QLatin1String("mark");
    // QStringList::value gives an empty string outside the list, so a target of 0 or 9 with eight
    // mark names leaves the target column empty.
    const QString target = mark ? markNames.value(FilterMarkNumber(filter.Target) - 1) : filter.Target;
    return {filter.SearchText, filter.Header, FilterConditionText(filter.NotFound), filter.Action, target,
            filter.Account};
}

}  // namespace kiv
