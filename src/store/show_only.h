#pragma once

#include "common/date_time_text.h"
#include "store/index_file.h"

#include <QString>
#include <vector>

namespace kiv {

// The Show Only bar of the message list: what it does to the entries that match.
enum class ShowAction { Show, Mark, Unmark, Tag, Untag };

enum class ShowCategory {
    AllMail,  // matches nothing
    Subject,
    From,
    Date,
    Size,
    To,
    Priority,
    Unread,
    Read,
    WithAttached,
    WithoutAttached,
    Marked,
    Unmarked,
    Tagged,
    Untagged,
    Encrypted,
};
inline constexpr int kShowCategoryCount = 16;

struct ShowOnlyBar {
    ShowAction action = ShowAction::Show;
    ShowCategory category = ShowCategory::AllMail;
    QString text;
    int markToApply = 1;  // for Mark
    int markToMatch = 1;  // for the category Marked

    // A Show that lets every entry through: all mail, or a text category with no text.
    bool ShowsEverything() const;
};

// The categories that compare the bar's text with a column.
bool TakesText(ShowCategory category);

// The caption of a category in the bar; "all mail" reads "nothing" once a marking was picked
// for Mark or Unmark.
QString CategoryCaption(ShowCategory category, bool markingPicked = false);
QString ActionCaption(ShowAction action);

bool EntryMatches(const IndexItem& item, const ShowOnlyBar& bar);

// The rows of the entries that match, ascending.
std::vector<int> MatchingRows(const IndexEntries& entries, const ShowOnlyBar& bar);

// What "Show Only This Thread" filters on: the subject without a leading prefix that ends in
// ":" within its first seven characters ("Re:", "Fwd:", "AW:").
QString ThreadSubject(const QString& subject);

// What "Messages sent on same DATE" filters on: the date part of a date-time text, or the
// whole text when it does not read as one.
QString DatePart(const QString& dateTime, const DateTimeText& dates);

}  // namespace kiv
