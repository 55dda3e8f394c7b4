/*
 * Creates the filters an address book entry dropped on a mailbox asks for, one per wanted
 * direction, and builds the notice shown afterwards.
 */
#include "automation/make_filter.h"

#include "automation/assistant_lists.h"

#include <optional>

namespace kiv {
namespace {

// The notice quotes at most this many characters of the addresses.
constexpr qsizetype kNoticeAddressCharacters = 40;

std::optional<TFilter> DroppedEntryFilter(bool wanted, const QString& header, const QString& addresses,
                                          const QString& mailbox, bool copy)
{
    // An unwanted direction gives an empty optional, so AddEach is passed nothing for it.
    if (!wanted)
        return std::nullopt;
    TFilter filter;
    filter.SearchText = addresses;
    filter.Header = header;
    filter.Action = copy ? QStringLiteral("copy") : QStringLiteral("move");
    filter.Target = mailbox;
    return filter;
}

}  // namespace

int MakeFilter(AssistantLists& lists, const DragAndDropRules& rules, const QString& mailbox,
               const QString& addresses)
{
    if (!rules.autoScript || (!rules.autoIn && !rules.autoOut))
        return 0;
    lists.AddEach(DroppedEntryFilter(rules.autoIn, QStringLiteral("From"), addresses, mailbox, rules.autoCopy),
                  DroppedEntryFilter(rules.autoOut, QStringLiteral("To"), addresses, mailbox, rules.autoCopy));
    // The count is the number of wanted directions, 0 to 2: autoIn alone gives 1. It does not
    // depend on whether saving worked.
    return int(rules.autoIn) + int(rules.autoOut);
}

QString AssistantCreatedNotice(const QString& addresses)
{
    return QStringLiteral("Assistant created for \"") + addresses.left(kNoticeAddressCharacters) +
           QStringLiteral("\"\r\n- press F4 for details");
}

}  // namespace kiv
