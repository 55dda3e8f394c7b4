#pragma once

#include "store/list_look.h"
#include "store/mail_store.h"
#include "store/show_only.h"

#include <QAbstractTableModel>
#include <optional>
#include <vector>

namespace kiv {

// The message list as a table over the open mailbox's entries (MailStore::entries()): one row
// per entry the Show Only bar lets through, in the order of the entries, one column per list
// column (message_list_columns.h). It keeps nothing per row but, while a filter is on, the
// entry rows it shows; everything else is read from the entries when asked for. It follows
// the store's signals, and a sort reorders the entries themselves, so that the order is what
// the index keeps.
class MessageListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // What the window turns into colours, fonts and icons.
    enum Role {
        IconRole = Qt::UserRole + 1,  // the entry's icon number, 0 to 16
        BackgroundRgbRole,            // 0xRRGGBB
        TextRgbRole,                  // 0xRRGGBB
        BoldRole,                     // unread
        EntryRowRole,                 // the row in MailStore::entries()
    };

    explicit MessageListModel(MailStore& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction | Qt::CopyAction; }

    void SetLook(const ListLook& look);
    const ListLook& look() const { return look_; }

    int EntryRow(int row) const { return filtered_ ? rows_[static_cast<size_t>(row)] : row; }
    // The list row that shows an entry; -1 while the filter hides it.
    int RowOfEntry(int entryRow) const;
    // The entry rows of the rows of these indexes, each once, in list order.
    QList<int> EntryRows(const QModelIndexList& indexes) const;

    // A click on a column header: the direction flips (the first click sorts ascending) and
    // the entries are sorted by that column.
    void ClickHeader(int column);
    void Sort(int column, bool ascending);
    int sortColumn() const { return sortColumn_; }
    void SetSortColumn(int column) { sortColumn_ = column; }  // remembered, not applied
    bool ascending() const { return ascending_; }

    // Shows the entries the bar selects, or marks or tags them (the rows shown stay).
    void ApplyShowOnly(const ShowOnlyBar& bar);
    bool filtered() const { return filtered_; }

private:
    void OnReset();
    void OnAdded(int entryRow);
    void OnChanged(const QList<int>& entryRows);
    void OnRemoved(const QList<int>& entryRows);
    void OnReordered();
    void ShowAll();
    void RemoveRanges(const std::vector<std::pair<int, int>>& ranges);
    void RemapAfterSort(const std::vector<int>& order);

    MailStore& store_;
    ListLook look_;
    std::optional<ShowOnlyBar> filter_;  // the Show filter in force
    bool filtered_ = false;
    std::vector<int> rows_;  // while filtered: the entry rows shown, ascending
    int count_ = 0;          // while not filtered: the number of rows
    int sortColumn_ = 2;
    bool ascending_ = false;
    bool sorting_ = false;
};

}  // namespace kiv
