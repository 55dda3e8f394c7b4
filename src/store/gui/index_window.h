#pragma once

#include "store/gui/show_only_bar.h"
#include "store/list_look.h"
#include "store/mailbox_columns.h"
#include "store/message_list_columns.h"
#include "store/message_list_model.h"

#include <QTableView>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QMenu;
class QToolButton;

namespace kiv {

class IndexRowLook;

// The table of the message list: uniform rows, whole-row selection, rows dragged out.
class IndexListView : public QTableView {
    Q_OBJECT
public:
    explicit IndexListView(QWidget* parent = nullptr);

Q_SIGNALS:
    void dragStarted();
    void dragEnded();

protected:
    void startDrag(Qt::DropActions actions) override;
};

// What the messages to be trashed from now on are to share with the focused one.
enum class TrashSimilar { Subject, Sender };

// The message list window ("Message Index"): the open mailbox's entries as rows, the Show
// Only bar, sorting by a click on a column header, the pop-up menu of commands on the
// selected messages, dragging them and raw copy, cut and paste through the clipboard. It
// works on the mail store and says which message is to be shown.
class TFrmIndex : public QWidget {
    Q_OBJECT
public:
    explicit TFrmIndex(MailStore& store, QWidget* parent = nullptr);

    MessageListModel& model() { return *model_; }
    IndexListView& list() { return *list_; }
    ShowOnlyBarWidget& showOnlyBar() { return *bar_; }
    // The pop-up menu, for the commands other windows add to it.
    QMenu& popupMenu() { return *menu_; }

    void SetLook(const ListLook& look);
    void SetListFont(const QFont& font);
    void SetMarkings(const Markings& markings);
    // The mailboxes offered by "Move" and "Copy To", in tree order, levels joined by "\".
    void SetMailboxSource(std::function<QStringList()> mailboxes) { mailboxes_ = std::move(mailboxes); }

    // Column layout: an order text such as "125346" and the widths by column number.
    void ApplyColumnOrder(const QString& order);
    QString ColumnOrder() const;
    void SetColumnWidths(const std::array<int, kListColumnCount>& widths);
    const std::array<int, kListColumnCount>& ColumnWidths() const { return widths_; }
    void RefreshColumnTitles();
    // The layout of mailboxes without their own: [Program] ColOrder and the widths of the
    // settings file. A mailbox opened takes its own layout from its ".dat" when it has one,
    // else this one (taken again only after a mailbox with its own). A mailbox left writes
    // its own layout back, or the general layout changes (generalColumnsChanged).
    void SetGeneralColumns(const ColumnLayout& layout) { general_ = layout; }
    const ColumnLayout& generalColumns() const { return general_; }
    ColumnLayout CurrentColumns() const { return {ColumnOrder(), ColumnWidths()}; }

    // The last cell clicked with the left button, for an assistant made from it.
    const std::optional<ClickedCell>& clickedCell() const { return clickedCell_; }

    // Rows of the store's entries.
    QList<int> SelectedEntryRows() const;
    void SelectEntryRow(int entryRow);
    // The view shows another page now: choosing any row, the current one too, shows its
    // message again. The selection stays.
    void ForgetCurrentRow();
    // "Next Message" (+1) and "Previous Message" (-1): the row after or before the current
    // one becomes the only selected row, and its message is to be shown. False when there is none.
    bool StepSelection(int step);

    void CopySelected();
    void CutSelected();
    void Paste();
    void DeleteSelected(bool toTrash);
    void MoveSelected(const QString& mailbox);
    void CopySelectedTo(const QString& mailbox);
    void SetMarkOfSelected(int mark);
    void UntagAll();
    void SelectTagged();
    void InvertSelection();

Q_SIGNALS:
    void messageSelected(int row);  // a row of the store's entries
    void messageOpened(int row);    // a double click
    void statusText(const QString& text);
    void hint(const QString& title, const QString& text);
    void modifyMarkingsRequested();
    // "Trash messages with similar SUBJECT" and "Trash messages FROM same sender", for the
    // message of an entry row.
    void trashSimilarRequested(int row, TrashSimilar kind);
    void generalColumnsChanged(const ColumnLayout& layout);

private:
    void BuildMenu();
    void ShowMarkings();
    QAction* AddCommand(QMenu* menu, const QString& caption, const QKeySequence& shortcut, std::function<void()> run);
    void BuildMailboxMenu(QMenu* menu, bool move);
    void ShowOnlyFromRow(ShowCategory category, const std::function<QString(const IndexItem&)>& text);
    void ApplyBar(const ShowOnlyBar& bar);
    void ShowBar(bool shown);
    void UpdateTitle();
    void InitColumns(const QString& mailbox);
    void SaveColumns();
    void ApplyColumns(const ColumnLayout& layout);
    void HeaderClicked(int column);
    void ShowMenu(const QPoint& at);
    const IndexItem* CurrentEntry() const;
    int CurrentEntryRow() const;  // -1 without a focused, selected row

    MailStore& store_;
    MessageListModel* model_;
    IndexRowLook* look_;
    IndexListView* list_;
    ShowOnlyBarWidget* bar_;
    QLabel* title_;
    QToolButton* barToggle_;
    QMenu* menu_;
    QMenu* markMenu_ = nullptr;
    QList<QAction*> markActions_;
    QList<QAction*> rowActions_;  // need a selected row
    Markings markings_;
    std::function<QStringList()> mailboxes_;
    std::array<int, kListColumnCount> widths_{};
    ColumnLayout general_;
    QString shownMailbox_;
    std::optional<bool> ownLayout_;
    std::optional<ClickedCell> clickedCell_;  // nothing before the first opening
};

}  // namespace kiv
