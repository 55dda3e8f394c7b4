/*
 * Decides which message-list entries the Show Only bar selects, and gives its captions.
 * EntryMatches compares the bar's text with a column for the text categories, or tests a flag of
 * the entry for the others. MatchingRows runs it over every entry in order. ThreadSubject and
 * DatePart derive the text that the thread and same-date filters compare.
 */
#include "store/show_only.h"

#include <array>

namespace kiv {
namespace {

// A colon at index 7 or later is not taken as a prefix. "Re: x" (colon at 2) loses "Re:", but
// "Subject: x" (colon at 7) stays whole.
constexpr qsizetype kThreadPrefixLength = 7;

bool TextMatches(const IndexItem& item, IndexText column, const QString& text, Qt::CaseSensitivity caseSensitivity)
{
    // Empty text matches no entry here, although ShowsEverything treats a Show with empty text as
    // letting everything through.
    return !text.isEmpty() && item.text(column).contains(text, caseSensitivity);
}

}  // namespace

bool ShowOnlyBar::ShowsEverything() const
{
    return action == ShowAction::Show &&
           (category == ShowCategory::AllMail || (TakesText(category) && text.isEmpty()));
}

bool TakesText(ShowCategory category)
{
    // Relies on the enum order: Subject through Priority are the six values right after AllMail.
    return category >= ShowCategory::Subject && category <= ShowCategory::Priority;
}

QString CategoryCaption(ShowCategory category, bool markingPicked)
{
    // Indexed by the category's enum value, so the entries must stay in the enum's order and
    // number kShowCategoryCount.
    static const std::array<QString, kShowCategoryCount> captions{
        QStringLiteral("all mail"),        QStringLiteral("mail with subject:"), QStringLiteral("mail from:"),
        QStringLiteral("mail sent on date:"), QStringLiteral("mail of size:"),   QStringLiteral("mail sent to:"),
        QStringLiteral("mail with priority:"), QStringLiteral("unread mail"),    QStringLiteral("read mail"),
        QStringLiteral("with attached"),   QStringLiteral("without attached"),   QStringLiteral("marked"),
        QStringLiteral("unmarked"),        QStringLiteral("tagged"),             QStringLiteral("untagged"),
        QStringLiteral("encrypted")};
    if (category == ShowCategory::AllMail && markingPicked)
        return QStringLiteral("nothing");
    return captions[static_cast<size_t>(category)];
}

QString ActionCaption(ShowAction action)
{
    static const std::array<QString, 5> captions{QStringLiteral("Show"), QStringLiteral("Mark"),
                                                 QStringLiteral("Unmark"), QStringLiteral("Tag"),
                                                 QStringLiteral("Untag")};
    return captions[static_cast<size_t>(action)];
}

bool EntryMatches(const IndexItem& item, const ShowOnlyBar& bar)
{
    if (TakesText(bar.category)) {
        // The text categories follow the list's first six columns.
        const auto column = static_cast<IndexText>(static_cast<int>(bar.category) - 1);
        return TextMatches(item, column, bar.text,
                           bar.category == ShowCategory::Size ? Qt::CaseSensitive : Qt::CaseInsensitive);
    }
    switch (bar.category) {
    case ShowCategory::Unread:
        return item.unread;
    case ShowCategory::Read:
        return !item.unread;
    case ShowCategory::WithAttached:
        return item.hasAttachments;
    case ShowCategory::WithoutAttached:
        return !item.hasAttachments;
    case ShowCategory::Marked:
        // Only the one marking chosen in markToMatch counts, not just any nonzero mark.
        return item.mark == bar.markToMatch;
    case ShowCategory::Unmarked:
        return item.mark == 0;
    case ShowCategory::Tagged:
        return item.tagged;
    case ShowCategory::Untagged:
        return !item.tagged;
    case ShowCategory::Encrypted:
        return item.icon == kEncryptedIcon;
    default:  // all mail
        return false;
    }
}

std::vector<int> MatchingRows(const IndexEntries& entries, const ShowOnlyBar& bar)
{
    std::vector<int> rows;
    int row = 0;
    for (const IndexItem& item : entries) {
        if (EntryMatches(item, bar))
            rows.push_back(row);
        ++row;
    }
    return rows;
}

QString ThreadSubject(const QString& subject)
{
    const qsizetype colon = subject.indexOf(u':');
    if (colon < 0 || colon >= kThreadPrefixLength)
        return subject;
    return subject.mid(colon + 1).trimmed();
}

QString DatePart(const QString& dateTime, const DateTimeText& dates)
{
    const std::optional<QDateTime> when = dates.Parse(dateTime);
    // When Parse fails, the full text is returned unchanged, so the filter then compares the whole
    // date-time text.
    return when ? dates.FormatDate(when->date()) : dateTime;
}

}  // namespace kiv
