/*
 * Presents the store's entries as a table. List rows map to entry rows either one to one, counted
 * by count_, or through the ascending rows_ of a Show filter. The model keeps in step by turning
 * each of the store's reset, add, change, remove and reorder signals into the matching model
 * notifications. A sort reorders the store's entries, then remaps rows_ and persistent indexes.
 * The sorting_ flag tells the reorder signal from that sort apart from other reorders, which
 * rebuild the list.
 */
#include "store/message_list_model.h"

#include "store/entry_sort.h"
#include "store/message_drag_data.h"
#include "store/message_list_columns.h"
#include "store/message_mime_types.h"

#include <algorithm>

namespace kiv {
namespace {

// Above this many separate pieces, a removal resets the list instead.
constexpr size_t kMostRemovedRanges = 64;

// Consecutive runs of ascending rows, as (first, last).
std::vector<std::pair<int, int>> Runs(const std::vector<int>& rows)
{
    // Rows must come ascending for neighbours to join; e.g. 2,3,4,7 gives (2,4) and (7,7).
    std::vector<std::pair<int, int>> runs;
    for (int row : rows) {
        if (!runs.empty() && runs.back().second + 1 == row)
            runs.back().second = row;
        else
            runs.emplace_back(row, row);
    }
    return runs;
}

}  // namespace

MessageListModel::MessageListModel(MailStore& store, QObject* parent)
    : QAbstractTableModel(parent), store_(store), count_(static_cast<int>(store.entries().size()))
{
    // count_ was read once above, so every later change in the entries must reach the model
    // through these signals.
    connect(&store_, &MailStore::entriesReset, this, &MessageListModel::OnReset);
    connect(&store_, &MailStore::entryAdded, this, &MessageListModel::OnAdded);
    connect(&store_, &MailStore::entriesChanged, this, &MessageListModel::OnChanged);
    connect(&store_, &MailStore::entriesRemoved, this, &MessageListModel::OnRemoved);
    connect(&store_, &MailStore::entriesReordered, this, &MessageListModel::OnReordered);
}

int MessageListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return filtered_ ? static_cast<int>(rows_.size()) : count_;
}

int MessageListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kListColumnCount;
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int entryRow = EntryRow(index.row());
    // The store may have let its entries go before it says so (a compression reopening the
    // mailbox shows its progress first): such a row draws empty until the reset comes.
    if (static_cast<size_t>(entryRow) >= store_.entries().size())
        return {};
    const IndexItem& item = store_.entries()[static_cast<size_t>(entryRow)];
    switch (role) {
    case Qt::DisplayRole:
        return item.text(static_cast<IndexText>(index.column()));
    case IconRole:
        return index.column() == kSubjectColumn ? QVariant(item.icon) : QVariant();
    case BackgroundRgbRole:
    case TextRgbRole: {
        // Bands count rows from the top; with the newest at the top, from the bottom.
        const int band = store_.settings().addToTop ? rowCount() - index.row() : index.row();
        const CellLook cell = LookOfCell(look_, {item.mark, item.tagged}, band, index.column());
        return role == BackgroundRgbRole ? cell.background : cell.text;
    }
    case BoldRole:
        return item.unread;
    case EntryRowRole:
        return entryRow;
    default:
        return {};
    }
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kListColumnCount)
        return {};
    return ColumnTitle(section, store_.settings().userColumns);
}

Qt::ItemFlags MessageListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList MessageListModel::mimeTypes() const
{
    return {kMessageRowsMimeType, kMessagesMimeType};
}

QMimeData* MessageListModel::mimeData(const QModelIndexList& indexes) const
{
    const QList<int> rows = EntryRows(indexes);
    // A selection without a valid row starts no drag; the view takes the returned object.
    return rows.isEmpty() ? nullptr : new MessageDragData(store_, rows);
}

void MessageListModel::SetLook(const ListLook& look)
{
    look_ = look;
    // Every cell's colours come from the look, so all cells are reported changed; an empty list
    // emits nothing, since index(-1, ...) would be invalid.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, kListColumnCount - 1));
}

int MessageListModel::RowOfEntry(int entryRow) const
{
    if (!filtered_)
        return entryRow >= 0 && entryRow < count_ ? entryRow : -1;
    // The binary search relies on rows_ staying ascending, which every change to it restores.
    const auto found = std::lower_bound(rows_.begin(), rows_.end(), entryRow);
    return found != rows_.end() && *found == entryRow ? static_cast<int>(found - rows_.begin()) : -1;
}

QList<int> MessageListModel::EntryRows(const QModelIndexList& indexes) const
{
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(indexes.size()));
    for (const QModelIndex& index : indexes) {
        // A selected row gives one index per column; sorting and removing duplicates leaves each
        // entry once, and because rows_ is ascending, entry order is also list order.
        if (index.isValid() && index.row() < rowCount())
            rows.push_back(EntryRow(index.row()));
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return QList<int>(rows.begin(), rows.end());
}

void MessageListModel::sort(int column, Qt::SortOrder order)
{
    Sort(column, order == Qt::AscendingOrder);
}

void MessageListModel::ClickHeader(int column)
{
    // The direction flips whatever the column, so a click on another column sorts opposite to the
    // last sort.
    ascending_ = !ascending_;
    Sort(column, ascending_);
}

void MessageListModel::Sort(int column, bool ascending)
{
    if (column < 0 || column >= kListColumnCount)
        return;
    sortColumn_ = column;
    ascending_ = ascending;
    const DateTimeText dates(DateTimeText::OrderFromSetting(store_.settings().dateFormat));
    const std::vector<int> order = SortedEntryOrder(store_.entries(), column, ascending, dates);
    // Views are told before the entries move so that they can keep their persistent indexes;
    // sorting_ makes OnReordered skip its reset while ReorderEntries raises entriesReordered.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    sorting_ = true;
    const bool reordered = store_.ReorderEntries(order);
    sorting_ = false;
    // A rejected order leaves the entries untouched, so nothing is remapped, but layoutChanged
    // still closes the pair opened above.
    if (reordered)
        RemapAfterSort(order);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Rows shown and persistent indexes follow their entries to their new places.
void MessageListModel::RemapAfterSort(const std::vector<int>& order)
{
    // order[place] is the old entry row now at place, and placeOf inverts it; e.g. order 2,0,1
    // gives placeOf 1,2,0.
    std::vector<int> placeOf(order.size());
    for (size_t place = 0; place < order.size(); ++place)
        placeOf[static_cast<size_t>(order[place])] = static_cast<int>(place);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> entriesBefore;
    entriesBefore.reserve(static_cast<size_t>(before.size()));
    // Entry rows must be read before rows_ is remapped, as EntryRow reads rows_.
    for (const QModelIndex& index : before)
        entriesBefore.push_back(EntryRow(index.row()));
    if (filtered_) {
        // Filtered entries stay shown but change order, so rows_ is sorted again to stay
        // ascending.
        for (int& row : rows_)
            row = placeOf[static_cast<size_t>(row)];
        std::sort(rows_.begin(), rows_.end());
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(RowOfEntry(placeOf[static_cast<size_t>(entriesBefore[static_cast<size_t>(i)])]),
                           before[i].column()));
    changePersistentIndexList(before, after);
}

void MessageListModel::ShowAll()
{
    filtered_ = false;
    rows_.clear();
    // shrink_to_fit releases the memory of the filtered list as well as its contents.
    rows_.shrink_to_fit();
    count_ = static_cast<int>(store_.entries().size());
}

void MessageListModel::ApplyShowOnly(const ShowOnlyBar& bar)
{
    // Mark, Unmark and the tag actions act on every matching entry, shown or not, through the
    // store, whose entriesChanged reaches OnChanged; Unmark sets mark 0, and any action other than
    // Tag clears tagged.
    if (bar.action != ShowAction::Show) {
        const std::vector<int> matching = MatchingRows(store_.entries(), bar);
        const QList<int> rows(matching.begin(), matching.end());
        if (bar.action == ShowAction::Mark || bar.action == ShowAction::Unmark)
            store_.SetMark(rows, bar.action == ShowAction::Mark ? bar.markToApply : 0);
        else
            store_.SetTagged(rows, bar.action == ShowAction::Tag);
        return;
    }
    beginResetModel();
    // Dropping the filter here also keeps OnReset from applying it again later.
    if (bar.ShowsEverything()) {
        filter_.reset();
        ShowAll();
    } else {
        filter_ = bar;
        filtered_ = true;
        rows_ = MatchingRows(store_.entries(), bar);
    }
    endResetModel();
}

void MessageListModel::OnReset()
{
    beginResetModel();
    // The kept filter is matched again against the new entries.
    if (filter_) {
        filtered_ = true;
        rows_ = MatchingRows(store_.entries(), *filter_);
    } else {
        ShowAll();
    }
    endResetModel();
}

// A new entry always gets a row, at the top or at the end as the store put it.
void MessageListModel::OnAdded(int entryRow)
{
    if (!filtered_) {
        beginInsertRows({}, entryRow, entryRow);
        ++count_;
        endInsertRows();
        return;
    }
    // An entry added at the top becomes entry 0, so every shown entry row moves down by one; an
    // entry added at the end has the largest entry row, so appending keeps rows_ ascending. It is
    // shown whether or not the filter matches it.
    const bool atTop = entryRow == 0;
    const int row = atTop ? 0 : static_cast<int>(rows_.size());
    beginInsertRows({}, row, row);
    if (atTop) {
        for (int& shown : rows_)
            ++shown;
    }
    rows_.insert(rows_.begin() + row, entryRow);
    endInsertRows();
}

void MessageListModel::OnChanged(const QList<int>& entryRows)
{
    // One dataChanged spans the lowest to the highest shown row, including unchanged rows between
    // them; hidden entries are left out.
    int first = -1;
    int last = -1;
    for (int entryRow : entryRows) {
        const int row = RowOfEntry(entryRow);
        if (row < 0)
            continue;
        first = first < 0 ? row : std::min(first, row);
        last = std::max(last, row);
    }
    if (first >= 0)
        Q_EMIT dataChanged(index(first, 0), index(last, kListColumnCount - 1));
}

void MessageListModel::OnRemoved(const QList<int>& entryRows)
{
    std::vector<int> shownRows;
    for (int entryRow : entryRows) {
        const int row = RowOfEntry(entryRow);
        if (row >= 0)
            shownRows.push_back(row);
    }
    // RowOfEntry keeps order, so ascending entry rows give ascending list rows and the runs can
    // join.
    const std::vector<std::pair<int, int>> ranges = Runs(shownRows);
    // Past 64 runs, one reset replaces the many separate removals; OnReset then reads entries that
    // are already gone from the store.
    if (ranges.size() > kMostRemovedRanges) {
        OnReset();
        return;
    }
    RemoveRanges(ranges);
    if (!filtered_)
        return;
    // The entries after each removed one moved up.
    size_t removedBefore = 0;
    // entryRows must be ascending, as RemoveRows sends them, so removedBefore only grows; e.g.
    // with entries 1 and 4 removed, rows_ 0,2,5 becomes 0,1,3.
    for (int& row : rows_) {
        while (removedBefore < static_cast<size_t>(entryRows.size()) && entryRows[static_cast<qsizetype>(removedBefore)] < row)
            ++removedBefore;
        row -= static_cast<int>(removedBefore);
    }
}

void MessageListModel::RemoveRanges(const std::vector<std::pair<int, int>>& ranges)
{
    // Removing from the last range back keeps the row numbers of the earlier ranges valid.
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
        beginRemoveRows({}, range->first, range->second);
        // List rows are positions in rows_, so the filtered case erases by position.
        if (filtered_)
            rows_.erase(rows_.begin() + range->first, rows_.begin() + range->second + 1);
        else
            count_ -= range->second - range->first + 1;
        endRemoveRows();
    }
}

void MessageListModel::OnReordered()
{
    // A reorder that the model did not start breaks every row mapping, so the list is rebuilt.
    if (!sorting_)
        OnReset();
}

}  // namespace kiv
