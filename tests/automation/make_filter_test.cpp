/*
 * Checks three automation helpers. MakeFilter turns drag-and-drop rules into incoming and outgoing
 * assistants, signals the change once and saves the lists. AssistantCreatedNotice builds the
 * notice text after an assistant is made. FilterWindowPlace picks where the filter window opens,
 * either over a list or at the pointer.
 */
#include "automation/assistant_lists.h"
#include "automation/filter_window_place.h"
#include "automation/make_filter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv::test {
namespace {

// Two addresses in one string; every expected filter carries this text unchanged as its address
// field.
const QString kAddresses = u"bob@example.com, Bob <b@example.org>"_qs;
const QString kMailbox = u"Friends\\Bob"_qs;

// Builds the filter MakeFilter is expected to add: only the header and action vary, the mailbox is
// the one dropped on, and the last three fields stay empty and false.
TFilter Made(const char* header, const char* action)
{
    return TFilter{kAddresses, QString::fromLatin1(header), QString::fromLatin1(action), kMailbox, QString(), false,
                   false};
}

// Each set of rules, and the assistants it adds to an empty incoming and outgoing list.
TEST(MakeFilterTest, AddsWhatTheRulesAskForSavedOnce)
{
    // Each rule set is four booleans; the defaults add a single incoming From/move filter, and two
    // of the other sets add nothing at all.
    const struct {
        const char* name;
        DragAndDropRules rules;
        std::vector<TFilter> incoming;
        std::vector<TFilter> outgoing;
    } cases[] = {
        {"the defaults", {}, {Made("From", "move")}, {}},
        {"copies both ways", {true, true, true, true}, {Made("From", "copy")}, {Made("To", "copy")}},
        {"outgoing only", {true, false, false, true}, {}, {Made("To", "move")}},
        {"switched off", {false, true, true, true}, {}, {}},
        {"no list chosen", {true, true, false, false}, {}, {}},
    };
    for (const auto& c : cases) {
        // A new temporary folder and a new AssistantLists for each case, so no case sees another's
        // saved file or filters.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"filters.ini"_qs);
        AssistantLists lists(path, u"KivMail"_qs);
        int changes = 0;
        // Counts Changed signals, so the test can check how many times the lists report a change.
        QObject::connect(&lists, &AssistantLists::Changed, [&changes] { ++changes; });

        const int added = MakeFilter(lists, c.rules, kMailbox, kAddresses);

        EXPECT_EQ(size_t(added), c.incoming.size() + c.outgoing.size()) << c.name;
        EXPECT_EQ(lists.list(true), c.incoming) << c.name;
        EXPECT_EQ(lists.list(false), c.outgoing) << c.name;
        // "copies both ways" adds two filters but still expects a single signal, so the signal is
        // sent once per call, not once per filter.
        EXPECT_EQ(changes, added > 0 ? 1 : 0) << c.name;
        // The file is written only when at least one filter was added; rule sets that add nothing
        // leave no file behind.
        EXPECT_EQ(QFile::exists(path), added > 0) << c.name;
        // Loads the file back to prove the outgoing filters reached the disk, not just the lists
        // in memory.
        EXPECT_EQ(LoadFilters(path).outgoing, c.outgoing) << c.name;
    }
}

TEST(MakeFilterTest, NoticeQuotesTheFirstFortyCharacters)
{
    const struct {
        QString addresses;
        QString notice;
    } cases[] = {
        {u"bob@example.com"_qs, u"Assistant created for \"bob@example.com\"\r\n- press F4 for details"_qs},
        {u"anna.longname@example.com, bob@example.org, carl@example.net"_qs,
         u"Assistant created for \"anna.longname@example.com, bob@example.o\"\r\n- press F4 for details"_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssistantCreatedNotice(c.addresses), c.notice);
}

// Over a list: centred, the bottom 40 pixels above the list's bottom. At the pointer: kept
// inside on the right and with 158 pixels of room below the top.
TEST(FilterWindowPlaceTest, PlacesOverTheListOrAtThePointer)
{
    // The window size. The top-left positions below are traced from it and from the pointer or
    // list.
    const QSize size(300, 134);
    const QRect screen(0, 0, 1024, 768);
    // Over a list the left edge is 100 + (400 − 300) / 2 = 150 and the top is 500 − 40 − 134 =
    // 326. The narrow list gives −50 and −74, so this placement is not kept on screen.
    const struct {
        const char* name;
        std::optional<QRect> tree;
        QPoint pointer;
        QRect available;
        QPoint topLeft;
    } cases[] = {
        {"over a list", QRect(100, 200, 400, 300), {900, 700}, screen, {150, 326}},
        {"over a narrow list", QRect(0, 0, 200, 100), {5, 5}, screen, {-50, -74}},
        {"at the pointer", std::nullopt, {100, 100}, screen, {100, 100}},
        {"near the right edge", std::nullopt, {900, 100}, screen, {724, 100}},
        {"near the bottom", std::nullopt, {100, 700}, screen, {100, 610}},
        {"on a second screen", std::nullopt, {1700, 590}, QRect(1024, 0, 800, 600), {1524, 442}},
    };
    // At the pointer, 900 + 300 passes 1024, so x becomes 1024 − 300 = 724. y = 700 is capped at
    // 768 − 158 = 610. The second screen uses its own bounds: 1824 − 300 = 1524 and 600 − 158 =
    // 442.
    for (const auto& c : cases)
        EXPECT_EQ(FilterWindowPlace(size, c.tree, c.pointer, c.available), QRect(c.topLeft, size)) << c.name;
}

}  // namespace
}  // namespace kiv::test
