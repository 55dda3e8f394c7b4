/*
 * Tests the message list: date and size sort keys, the order kept in the index after header
 * clicks, the show-only filter and its mark and tag actions, column order text and titles, row
 * colours, clipboard copy and paste, and the signals the list model sends. Most tests use the
 * MessageListTest fixture, whose FillBox writes five messages that the store then opens; a
 * MessageListModel is built on that store and its rows read back with ShownSubjects. Changes go
 * through the store and the model has to follow them, so each test sets settings before Open and
 * creates the model after it.
 */
#include "store/entry_sort.h"
#include "store/list_look.h"
#include "store/message_clipboard.h"
#include "store/message_list_columns.h"
#include "store/message_list_model.h"
#include "list_fixture.h"

using namespace kiv;
using namespace kiv::test;

namespace {

// Builds an index entry from subject, date and size only; SetTexts takes nine texts in column
// order, with date at index 2, size at 3 and the rest left empty.
IndexItem Entry(const QString& subject, const QString& date, const QString& size)
{
    IndexItem item;
    item.SetTexts({subject, QString(), date, size, QString(), QString(), QString(), QString(), QString()});
    return item;
}

// Maps a sort order, given as entry indexes, to the subjects of those entries, so results compare
// as readable lists.
QStringList SubjectsIn(const IndexEntries& entries, const std::vector<int>& order)
{
    QStringList subjects;
    for (int row : order)
        subjects.append(entries[static_cast<size_t>(row)].subject());
    return subjects;
}


}  // namespace

// Checks that DateSortKey gives the same key as parsing with DateTimeText for each text and field
// order, including impossible dates, 24:00, a second of 60, wrong separators, trailing characters
// and empty text.
TEST(SortKeys, TheProgramsDateFormReadsAsTheGeneralReaderReadsIt)
{
    using Order = DateTimeText::Order;
    const struct {
        const char* text;
        Order order;
    } cases[] = {
        {"03/04/2024 10:20:30", Order::MonthDayYear}, {"03/04/2024 10:20:30", Order::DayMonthYear},
        {"2024/03/04 10:20:30", Order::YearMonthDay}, {"03/04/2024", Order::MonthDayYear},
        {"3/4/24 1:02 PM", Order::MonthDayYear},      {"02/30/2024 10:00:00", Order::MonthDayYear},
        {"13/12/2024", Order::MonthDayYear},          {"12/31/1999 23:59:60", Order::MonthDayYear},
        {"12/31/1999 24:00:00", Order::MonthDayYear}, {"99/99/9999 99:99:99", Order::DayMonthYear},
        {"0a/04/2024", Order::MonthDayYear},          {"03-04-2024 10:20", Order::MonthDayYear},
        {"garbage", Order::MonthDayYear},             {"", Order::MonthDayYear},
        {"2024/03/04", Order::MonthDayYear},          {"03/04/2024 10:20:30x", Order::MonthDayYear},
    };
    for (const auto& c : cases) {
        const DateTimeText dates(c.order, 2024);
        const std::optional<QDateTime> parsed = dates.Parse(QString::fromLatin1(c.text));
        // A parsed date becomes Julian day × 86400 plus seconds of the day: 2024-03-04 10:20:30
        // gives 2460374 × 86400 + 37230. A failed parse must give kUnreadableKey.
        const qint64 expected = parsed ? parsed->date().toJulianDay() * 86400 + parsed->time().msecsSinceStartOfDay() / 1000
                                       : kUnreadableKey;
        EXPECT_EQ(DateSortKey(c.text, dates), expected) << c.text;
    }
}

// Six entries mix readable, empty and unreadable dates and sizes. Unreadable keys come first when
// ascending and last when descending, and equal keys keep entry order in both directions, so e
// stays before d and a before b even when descending. Subjects compare without regard to case, so
// b sorts before B2 and C.
TEST(SortKeys, UnreadableDatesAndSizesSortFirstAndEqualOnesKeepTheirOrder)
{
    IndexEntries entries;
    entries.push_back(Entry("e", "03/05/2024 10:00:00", "12"));
    entries.push_back(Entry("a", "", "x"));
    entries.push_back(Entry("C", "01/01/2020", "3"));
    entries.push_back(Entry("b", "31/31/2024 99:00:00", ""));
    entries.push_back(Entry("d", "03/05/2024 10:00:00", "3"));
    entries.push_back(Entry("B2", "12/31/1999 23:59:59", "100"));
    const DateTimeText dates(DateTimeText::Order::MonthDayYear, 2024);
    const struct {
        int column;
        bool ascending;
        QStringList expected;
    } cases[] = {
        {kDateColumn, true, {"a", "b", "B2", "C", "e", "d"}},
        {kDateColumn, false, {"e", "d", "C", "B2", "a", "b"}},
        {kSizeColumn, true, {"a", "b", "C", "d", "e", "B2"}},
        {kSizeColumn, false, {"B2", "e", "C", "d", "a", "b"}},
        {kSubjectColumn, true, {"a", "b", "B2", "C", "d", "e"}},
        {kSubjectColumn, false, {"e", "d", "C", "B2", "b", "a"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubjectsIn(entries, SortedEntryOrder(entries, c.column, c.ascending, dates)), c.expected)
            << c.column << " " << c.ascending;
}

// Each case sorts a fresh mailbox by clicking one header clicks times, then closes and reopens it:
// the store's order after reopening must match what the model showed, and the model must show that
// order again. One click sorts ascending, two descending, three ascending again; addToTop does not
// change the sorted result.
TEST_F(MessageListTest, SortedOrderIsWhatTheIndexKeeps)
{
    const struct {
        bool addToTop;
        int column;
        int clicks;
        QStringList expected;
    } cases[] = {
        {false, kDateColumn, 1, {"Budget numbers", "AW: lunch", "lunch", "Re: budget", "party"}},
        {false, kDateColumn, 2, {"party", "Re: budget", "lunch", "AW: lunch", "Budget numbers"}},
        {true, kDateColumn, 3, {"Budget numbers", "AW: lunch", "lunch", "Re: budget", "party"}},
        {true, kSubjectColumn, 1, {"AW: lunch", "Budget numbers", "lunch", "party", "Re: budget"}},
        {false, kSizeColumn, 2, {"lunch", "Re: budget", "Budget numbers", "party", "AW: lunch"}},
    };
    for (const auto& c : cases) {
        settings.addToTop = c.addToTop;
        store.SetSettings(settings);
        // The name holds addToTop, column and clicks, so each case fills its own mailbox.
        const QString name = QStringLiteral("Box%1%2%3").arg(c.addToTop).arg(c.column).arg(c.clicks);
        FillBox(name);
        ASSERT_TRUE(store.Open(name));
        MessageListModel model(store);
        for (int click = 0; click < c.clicks; ++click)
            model.ClickHeader(c.column);
        EXPECT_EQ(ShownSubjects(model), c.expected) << name.toStdString();
        store.Close();
        ASSERT_TRUE(store.Open(name));
        EXPECT_EQ(Subjects(), c.expected) << name.toStdString();
        EXPECT_EQ(ShownSubjects(model), c.expected) << name.toStdString();
    }
}

// Each click flips the direction even when it moves to another column: the fourth click, on
// Subject after Date ended ascending, sorts Subject descending.
TEST_F(MessageListTest, EveryHeaderClickFlipsTheDirection)
{
    FillBox();
    ASSERT_TRUE(store.Open("Box"));
    MessageListModel model(store);
    const QStringList byDate{"Budget numbers", "AW: lunch", "lunch", "Re: budget", "party"};
    QStringList reversed = byDate;
    std::reverse(reversed.begin(), reversed.end());
    const struct {
        int column;
        bool ascending;
    } clicks[] = {{kDateColumn, true}, {kDateColumn, false}, {kDateColumn, true}, {kSubjectColumn, false}};
    for (const auto& click : clicks) {
        model.ClickHeader(click.column);
        EXPECT_EQ(model.ascending(), click.ascending);
        EXPECT_EQ(model.sortColumn(), click.column);
    }
    // Descending by the full subject, so Re: budget sorts under R rather than under budget.
    EXPECT_EQ(ShownSubjects(model), (QStringList{"Re: budget", "party", "lunch", "Budget numbers", "AW: lunch"}));
}

// Entry 1 gets mark 3, entry 3 mark 5, and entry 4 is tagged. Text matches ignore case and match
// part of the field; From with no text shows everything. With markToMatch 3, Marked shows only
// entry 1, and entry 3, with mark 5, appears under neither Marked nor Unmarked.
TEST_F(MessageListTest, ShowOnlyTable)
{
    FillBox();
    ASSERT_TRUE(store.Open("Box"));
    store.SetMark({1}, 3);
    store.SetMark({3}, 5);
    store.SetTagged({4}, true);
    MessageListModel model(store);
    const QStringList all{"Re: budget", "lunch", "Budget numbers", "party", "AW: lunch"};
    const struct {
        ShowCategory category;
        QString text;
        QStringList expected;
    } cases[] = {
        {ShowCategory::AllMail, {}, all},
        {ShowCategory::Subject, "BUDGET", {"Re: budget", "Budget numbers"}},
        {ShowCategory::From, {}, all},
        {ShowCategory::From, "ann@EXAMPLE", {"Re: budget", "Budget numbers"}},
        {ShowCategory::Date, "03/04/2024", {"lunch"}},
        {ShowCategory::Size, "4", {"lunch"}},
        {ShowCategory::To, "READER", all},
        {ShowCategory::Priority, "normal", all},
        {ShowCategory::Priority, "high", {}},
        {ShowCategory::Unread, {}, {"Re: budget", "party"}},
        {ShowCategory::Read, {}, {"lunch", "Budget numbers", "AW: lunch"}},
        {ShowCategory::WithAttached, {}, {"Budget numbers"}},
        {ShowCategory::WithoutAttached, {}, {"Re: budget", "lunch", "party", "AW: lunch"}},
        {ShowCategory::Marked, {}, {"lunch"}},
        {ShowCategory::Unmarked, {}, {"Re: budget", "Budget numbers", "AW: lunch"}},
        {ShowCategory::Tagged, {}, {"AW: lunch"}},
        {ShowCategory::Untagged, {}, {"Re: budget", "lunch", "Budget numbers", "party"}},
        {ShowCategory::Encrypted, {}, {}},
    };
    for (const auto& c : cases) {
        ShowOnlyBar bar;
        bar.category = c.category;
        bar.text = c.text;
        bar.markToMatch = 3;
        model.ApplyShowOnly(bar);
        EXPECT_EQ(ShownSubjects(model), c.expected) << CategoryCaption(c.category).toStdString() << " " << c.text.toStdString();
    }
}

// The first bar shows only unread rows; each later bar carries an action that marks or tags every
// matching entry, hidden ones included, while the rows on show stay as they were. The vectors hold
// the mark and tag of each entry in store order.
TEST_F(MessageListTest, ShowOnlyActionsMarkAndTagWhatMatchesAndKeepTheRows)
{
    FillBox();
    ASSERT_TRUE(store.Open("Box"));
    MessageListModel model(store);
    ShowOnlyBar unread;
    unread.category = ShowCategory::Unread;
    model.ApplyShowOnly(unread);
    const struct {
        ShowAction action;
        ShowCategory category;
        QString text;
        std::vector<int> marks;
        std::vector<int> tags;
    } cases[] = {
        {ShowAction::Mark, ShowCategory::Subject, "lunch", {0, 4, 0, 0, 4}, {0, 0, 0, 0, 0}},
        {ShowAction::Tag, ShowCategory::Marked, {}, {0, 4, 0, 0, 4}, {0, 1, 0, 0, 1}},
        {ShowAction::Unmark, ShowCategory::Tagged, {}, {0, 0, 0, 0, 0}, {0, 1, 0, 0, 1}},
        {ShowAction::Untag, ShowCategory::From, "dora", {0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}},
        {ShowAction::Mark, ShowCategory::AllMail, {}, {0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}},
    };
    // Cases run in sequence on the same store, so each starts from what the previous one left: Tag
    // Marked tags the two entries Mark just marked, Unmark Tagged clears those marks, Untag From
    // dora untags only entry 4, and Mark with AllMail changes no mark.
    for (const auto& c : cases) {
        ShowOnlyBar bar;
        bar.action = c.action;
        bar.category = c.category;
        bar.text = c.text;
        bar.markToApply = 4;
        bar.markToMatch = 4;
        model.ApplyShowOnly(bar);
        std::vector<int> marks;
        std::vector<int> tags;
        for (const IndexItem& item : store.entries()) {
            marks.push_back(item.mark);
            tags.push_back(item.tagged);
        }
        EXPECT_EQ(marks, c.marks);
        EXPECT_EQ(tags, c.tags);
        EXPECT_EQ(ShownSubjects(model), (QStringList{"Re: budget", "party"}));
    }
}

// ThreadSubject drops one leading prefix such as Re:, AW:, Agenda: or Reply: and trims spaces; a
// second prefix stays, as in Fwd: Re: x, and Meeting: is kept. DatePart keeps the date of a
// readable date and time and returns unreadable text unchanged.
TEST(ShowOnlyHelpers, ThreadSubjectAndDatePart)
{
    const struct {
        QString subject;
        QString thread;
    } subjects[] = {{"Re: lunch", "lunch"}, {"AW:  lunch ", "lunch"}, {"Fwd: Re: x", "Re: x"},
                    {"Meeting: lunch", "Meeting: lunch"}, {"Agenda: x", "x"}, {"no prefix", "no prefix"},
                    {"Reply: x", "x"}};
    for (const auto& c : subjects)
        EXPECT_EQ(ThreadSubject(c.subject), c.thread) << c.subject.toStdString();
    const DateTimeText dates(DateTimeText::Order::DayMonthYear, 2024);
    EXPECT_EQ(DatePart("05/03/2024 10:20:30", dates), "05/03/2024");
    EXPECT_EQ(DatePart("yesterday", dates), "yesterday");
}

// Column order text uses digits 1 to 9 for columns 0 to 8. Non-digits and repeats are dropped, an
// empty text or 0 gives the first six columns in order, and writing an order back gives its
// digits. Visible and hidden columns must add up to kListColumnCount in every case.
TEST(ListColumns, OrderTextsAndTitles)
{
    const struct {
        QString text;
        std::vector<int> visible;
        QString back;
    } orders[] = {{"125346", {0, 1, 4, 2, 3, 5}, "125346"}, {"", {0, 1, 2, 3, 4, 5}, "123456"},
                  {"0", {0, 1, 2, 3, 4, 5}, "123456"},      {"9x31", {8, 2, 0}, "931"},
                  {"1123", {0, 1, 2}, "123"},                {"789", {6, 7, 8}, "789"}};
    for (const auto& c : orders) {
        const ColumnOrder order = ParseColumnOrder(c.text);
        EXPECT_EQ(order.visible, c.visible) << c.text.toStdString();
        EXPECT_EQ(order.visible.size() + order.hidden.size(), size_t(kListColumnCount));
        EXPECT_EQ(ColumnOrderText(order.visible), c.back);
    }
    // User header names title columns 6 to 8: a name over 16 characters is cut to 16 and gets ...,
    // one of exactly 16 is kept, and an empty one becomes Custom with its 1-based number.
    const std::array<QString, 3> users{"X-Twenty-One-Letters!", "X-Sixteen-Chars!", ""};
    EXPECT_EQ(ColumnTitle(6, users), "X-Twenty-One-Let...");
    EXPECT_EQ(ColumnTitle(7, users), "X-Sixteen-Chars!");
    EXPECT_EQ(ColumnTitle(8, users), "Custom 3");
    EXPECT_EQ(ColumnTitle(kSizeColumn, users), "Size");
}

// The From column yields the address without the display name, and the Size column also answers
// with the From header and that address; user columns take their header from users and keep an
// empty value as it is.
TEST(ListColumns, ClickedCellsGiveAHeaderAndAValue)
{
    IndexItem item;
    item.SetTexts({"Lunch", "Ann <ann@example.org>", "03/05/2024 10:00:00", "4", "bob@example.net", "High",
                   "list-a", "", "x"});
    const std::array<QString, 3> users{"List-Id", "X-Spam", "X-Other"};
    const struct {
        int column;
        QString header;
        QString value;
    } cases[] = {{0, "Subject", "Lunch"},       {1, "From", "ann@example.org"},
                 {2, "Date", "03/05/2024 10:00:00"}, {3, "From", "ann@example.org"},
                 {4, "To", "bob@example.net"},  {5, "X-Priority", "High"},
                 {6, "List-Id", "list-a"},      {7, "X-Spam", ""},
                 {8, "X-Other", "x"}};
    for (const auto& c : cases) {
        const ClickedCell cell = CellHeaderAndValue(item, c.column, users);
        EXPECT_EQ(cell.header, c.header) << c.column;
        EXPECT_EQ(cell.value, c.value) << c.column;
    }
}

// With horizontal shading, rows go in bands of horLines: with 2, bands 0 and 1 are shaded, 2 and 3
// plain, 4 shaded again, and with 0 band 1 is plain. Vertical shading with vertShade 4 shades
// column 2 but not column 1. A mark colour replaces shading, and a tagged row takes the tag
// colours over both.
TEST(ListLook, RowColours)
{
    ListLook look;
    // Colours are plain numbers so each case can name them: background 1, text 2, shading 3, tag
    // colours 4 and 5, and mark 3 drawn in 33.
    look.background = 1, look.text = 2, look.shading = 3, look.tagBack = 4, look.tagText = 5;
    look.markColors[3] = 33;
    const struct {
        bool shadeCols, horShade;
        int horLines, vertShade;
        RowState row;
        int band, column;
        quint32 background, text;
    } cases[] = {
        {false, false, 1, 0, {0, false}, 0, 0, 1, 2},
        {true, true, 2, 0, {0, false}, 0, 0, 3, 2},
        {true, true, 2, 0, {0, false}, 1, 0, 3, 2},
        {true, true, 2, 0, {0, false}, 2, 0, 1, 2},
        {true, true, 2, 0, {0, false}, 3, 0, 1, 2},
        {true, true, 2, 0, {0, false}, 4, 0, 3, 2},
        {true, true, 0, 0, {0, false}, 1, 0, 1, 2},
        {true, true, 2, 0, {3, false}, 0, 0, 33, 2},
        {true, false, 1, 4, {0, false}, 0, 2, 3, 2},
        {true, false, 1, 4, {0, false}, 0, 1, 1, 2},
        {true, false, 1, 4, {3, false}, 0, 2, 33, 2},
        {true, false, 1, 4, {3, true}, 0, 2, 4, 5},
    };
    for (const auto& c : cases) {
        look.shadeCols = c.shadeCols, look.horShade = c.horShade, look.horLines = c.horLines, look.vertShade = c.vertShade;
        const CellLook cell = LookOfCell(look, c.row, c.band, c.column);
        EXPECT_EQ(cell.background, c.background) << c.band << " " << c.column;
        EXPECT_EQ(cell.text, c.text);
    }
}

// Message 1 is marked and message 0's unread state toggled first, so the copied bytes carry
// changed status. For each row set, the clipboard text from MessagesText, pasted into a new
// mailbox, must find and store one message per row and write exactly those bytes, the same bytes a
// store copy writes, with only Budget numbers flagged as having attachments.
TEST_F(MessageListTest, ClipboardRoundTripStoresTheBytesACopyStores)
{
    FillBox();
    ASSERT_TRUE(store.Open("Box"));
    store.SetMark({1}, 3);
    store.ToggleUnread({0}, false);
    const struct {
        QList<int> rows;
    } cases[] = {{{1}}, {{2, 4}}, {{0, 1, 2, 3, 4}}};
    int n = 0;
    for (const auto& c : cases) {
        // Box is opened again on each pass because the previous pass left the pasted mailbox open.
        ASSERT_TRUE(store.Open("Box"));
        const QByteArray clipboard = MessagesText(store, c.rows);
        const QString copied = QStringLiteral("Copied%1").arg(n);
        const QString pasted = QStringLiteral("Pasted%1").arg(n++);
        ASSERT_TRUE(store.CopyMessages(c.rows, copied));
        ASSERT_TRUE(store.Open(pasted));
        const PasteResult result = PasteMessages(store, clipboard);
        EXPECT_EQ(result.found, c.rows.size());
        EXPECT_EQ(result.stored, c.rows.size());
        EXPECT_EQ(ReadAll(Box(pasted).mbx()), clipboard);
        EXPECT_EQ(ReadAll(Box(pasted).mbx()), ReadAll(Box(copied).mbx()));
        ASSERT_EQ(store.entries().size(), size_t(c.rows.size()));
        for (const IndexItem& item : store.entries())
            EXPECT_EQ(item.hasAttachments, item.subject() == "Budget numbers") << item.subject().toStdString();
    }
}

// A message starts only at a line beginning From and a space: text before the first one is
// dropped, and neither >From nor a From after a leading space splits. LF-only text splits as well
// as CRLF.
TEST_F(MessageListTest, PasteSplitsAtSeparatorLinesOnly)
{
    const struct {
        QByteArray text;
        int found;
    } cases[] = {
        {"no messages here\r\n", 0},
        {"", 0},
        {"junk first\r\nFrom a\r\nSubject: one\r\n\r\nbody\r\n>From quoted\r\n", 1},
        {"From a\r\n\r\nx\r\nFrom b\r\n\r\ny\r\n From c\r\n", 2},
        {"From a\nSubject: lf only\n\nFrom b\n", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitMessages(c.text).size(), c.found) << c.text.constData();
    // Pasting text without a separator finds nothing and stores nothing.
    ASSERT_TRUE(store.Open("Box"));
    EXPECT_EQ(PasteMessages(store, "no messages\r\n").found, 0);
    EXPECT_TRUE(store.entries().empty());
}

namespace {

// What a model told its views, one line per signal.
struct ModelEvents {
    // Connects to the model's insert, remove, change and reset signals and appends one line per
    // signal with its first and last row, so a test can compare the whole sequence; it only sees
    // signals sent after it is built.
    explicit ModelEvents(QAbstractItemModel& model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
            lines.append(QStringLiteral("inserted %1-%2").arg(first).arg(last));
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int first, int last) {
            lines.append(QStringLiteral("removed %1-%2").arg(first).arg(last));
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [this](const QModelIndex& from, const QModelIndex& to) {
            lines.append(QStringLiteral("changed %1-%2").arg(from.row()).arg(to.row()));
        });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { lines.append(QStringLiteral("reset")); });
    }
    QStringList lines;
};

}  // namespace

// Each case fills its own mailbox, optionally shows only unread rows, makes one change through the
// store, and checks the signals sent and the rows then shown. Removing entries 0, 1 and 3 arrives
// as one signal per run of adjacent rows, the later run first. Rows are view rows: tagging entry 3
// under the unread filter changes row 1, and changing or deleting a hidden entry sends nothing. A
// new message goes to the top with addToTop, else to the end, and shows under the unread filter
// even with status R.
TEST_F(MessageListTest, SingleChangesReachTheViewAsSingleRowSignals)
{
    const struct {
        bool addToTop;
        bool filterUnread;  // rows shown: the unread ones
        std::function<void(MailStore&)> change;
        QStringList events;
        QStringList shown;
    } cases[] = {
        {false, false, [](MailStore& s) { s.ToggleUnread({2}, true); }, {"changed 2-2"},
         {"Re: budget", "lunch", "Budget numbers", "party", "AW: lunch"}},
        {false, false, [](MailStore& s) { s.SetMark({1, 3}, 2); }, {"changed 1-3"},
         {"Re: budget", "lunch", "Budget numbers", "party", "AW: lunch"}},
        {false, false, [](MailStore& s) { s.DeleteMessages({1}, false, false); }, {"removed 1-1"},
         {"Re: budget", "Budget numbers", "party", "AW: lunch"}},
        {false, false, [](MailStore& s) { s.DeleteMessages({0, 1, 3}, false, false); }, {"removed 3-3", "removed 0-1"},
         {"Budget numbers", "AW: lunch"}},
        {false, false, [](MailStore& s) { s.StoreMessage(MessageOf("new", "x@y", "now", "U"), s.openName()); },
         {"inserted 5-5"}, {"Re: budget", "lunch", "Budget numbers", "party", "AW: lunch", "new"}},
        {true, false, [](MailStore& s) { s.StoreMessage(MessageOf("new", "x@y", "now", "U"), s.openName()); },
         {"inserted 0-0"}, {"new", "AW: lunch", "party", "Budget numbers", "lunch", "Re: budget"}},
        {false, true, [](MailStore& s) { s.SetTagged({3}, true); }, {"changed 1-1"}, {"Re: budget", "party"}},
        {false, true, [](MailStore& s) { s.SetTagged({2}, true); }, {}, {"Re: budget", "party"}},
        {false, true, [](MailStore& s) { s.DeleteMessages({1, 3}, false, false); }, {"removed 1-1"}, {"Re: budget"}},
        {true, true, [](MailStore& s) { s.DeleteMessages({0}, false, false); }, {}, {"party", "Re: budget"}},
        {true, true, [](MailStore& s) { s.StoreMessage(MessageOf("new", "x@y", "now", "R"), s.openName()); },
         {"inserted 0-0"}, {"new", "party", "Re: budget"}},
        {false, true, [](MailStore& s) { s.StoreMessage(MessageOf("new", "x@y", "now", "R"), s.openName()); },
         {"inserted 2-2"}, {"Re: budget", "party", "new"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        settings.addToTop = c.addToTop;
        store.SetSettings(settings);
        const QString name = QStringLiteral("Box%1").arg(n++);
        FillBox(name);
        ASSERT_TRUE(store.Open(name));
        MessageListModel model(store);
        if (c.filterUnread) {
            ShowOnlyBar bar;
            bar.category = ShowCategory::Unread;
            model.ApplyShowOnly(bar);
        }
        ModelEvents events(model);
        c.change(store);
        EXPECT_EQ(events.lines, c.events) << n;
        EXPECT_EQ(ShownSubjects(model), c.shown) << n;
        // For every shown row the EntryRowRole data must equal EntryRow, the view-to-entry
        // mapping.
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.index(row, 0).data(MessageListModel::EntryRowRole).toInt(), model.EntryRow(row));
    }
}

namespace {

// A window stand-in that draws the list whenever the store shows progress.
class PaintingUi : public ScriptedUi {
public:
    // Reads the subject of every row the model has at the moment each progress report arrives,
    // recording <nothing> where the model returns no data, then lets ScriptedUi handle the report.
    bool ShowProgress(const QString& text, qint64 done, qint64 total) override
    {
        if (model) {
            for (int row = 0; row < model->rowCount(); ++row) {
                const QVariant subject = model->index(row, kSubjectColumn).data();
                drawn.append(subject.isValid() ? subject.toString() : QStringLiteral("<nothing>"));
            }
        }
        return ScriptedUi::ShowProgress(text, done, total);
    }
    // Set once the model is built; until then progress reports draw nothing.
    const MessageListModel* model = nullptr;
    QStringList drawn;
};

}  // namespace

// Deletes the first two messages and compresses the open mailbox while the UI draws the list on
// each progress report. Every row drawn during the compression and the index read after it must be
// one of the three survivors or empty, and afterwards the model shows just the survivors.
TEST_F(MessageListTest, RowsDrawnWhileTheMailboxIsReopenedShowNothingStale)
{
    FillBox();
    PaintingUi painting;
    MailStore reopening(settings, &painting);
    ASSERT_TRUE(reopening.Open("Box"));
    ASSERT_TRUE(reopening.DeleteMessages({0, 1}, false, false));
    MessageListModel model(reopening);
    painting.model = &model;
    ASSERT_TRUE(reopening.CompressOpen());
    ASSERT_FALSE(painting.progress.empty());
    // Drawn during the compression, then while the index is read again: the entries are gone.
    const QStringList allowed{"Budget numbers", "party", "AW: lunch", "<nothing>"};
    for (const QString& subject : painting.drawn)
        EXPECT_TRUE(allowed.contains(subject)) << subject.toStdString();
    // At least three draws must find rows with no data, as rows left without an entry may not show
    // a stale subject.
    EXPECT_GE(painting.drawn.count("<nothing>"), 3);
    EXPECT_EQ(ShownSubjects(model), (QStringList{"Budget numbers", "party", "AW: lunch"}));
}
