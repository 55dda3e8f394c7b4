/*
 * Builds the message index window: a title line with a toggle for the Show Only bar, the bar
 * itself, and a table of the open mailbox. Rows flow from MessageListModel through IndexRowLook,
 * which turns its values into paint roles, into IndexListView, which draws them with
 * IndexRowDelegate. View rows differ from the store's entry rows, so every action converts with
 * EntryRow and RowOfEntry before calling MailStore. Column widths and order are kept per mailbox
 * when it has its own layout and otherwise in a general layout; they are applied on mailboxOpened
 * and saved on mailboxClosed. A context menu, with shortcuts bound to the list, drives moving,
 * copying, marking, tagging, selecting, the clipboard and deletion.
 */
#include "store/gui/index_window.h"

#include "store/gui/index_row_delegate.h"
#include "store/gui/index_row_look.h"
#include "store/mailbox_text.h"
#include "store/message_clipboard.h"
#include "store/message_list_columns.h"
#include "store/message_mime_types.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QVBoxLayout>

namespace kiv {
namespace {

const QString kDragHint = QStringLiteral("Move message, hold CTRL to copy");
const QString kNoMessages = QStringLiteral("No messages found in the clipboard.");

// Adds one item per mailbox, folders as sub-menus, in the order given.
void AddMailboxItems(QMenu* menu, const QStringList& names, const QString& open,
                     const std::function<void(const QString&)>& pick)
{
    // Sub-menus are keyed by the lower-cased path up to each level, so names that differ only in
    // case share one folder menu, titled by the first spelling seen.
    QMap<QString, QMenu*> folders;
    for (const QString& name : names) {
        const QStringList levels = name.split(u'\\');
        QMenu* at = menu;
        QString path;
        // Every level but the last is a folder. Example: "Work\Old\Mail" goes through the
        // sub-menus Work and Old and adds the item Mail there.
        for (qsizetype i = 0; i + 1 < levels.size(); ++i) {
            path += levels[i].toLower() + u'\\';
            QMenu*& folder = folders[path];
            if (!folder)
                folder = at->addMenu(levels[i]);
            at = folder;
        }
        // The top menu is the action's context object, and the name is captured by value, so the
        // lambda stays valid for as long as the menu exists.
        QAction* item = at->addAction(levels.back(), menu, [pick, name] { pick(name); });
        // The open mailbox is listed but disabled, compared case-insensitively, so messages cannot
        // be moved or copied onto the mailbox they are in.
        item->setEnabled(name.compare(open, Qt::CaseInsensitive) != 0);
    }
    if (names.isEmpty())
        menu->addAction(QStringLiteral("No mailboxes present"))->setEnabled(false);
}

// Selection ranges of consecutive rows for which `take` holds.
QItemSelection RowsWhere(const QAbstractItemModel& model, const std::function<bool(int)>& take)
{
    QItemSelection selection;
    const int last = model.columnCount() - 1;
    int start = -1;
    const int rows = model.rowCount();
    // The loop runs one past the last row, where taken is false, so a run that reaches the end is
    // closed too. Example: taken rows 1, 2 and 4 out of 5 give the ranges 1-2 and 4-4, each
    // spanning every column.
    for (int row = 0; row <= rows; ++row) {
        const bool taken = row < rows && take(row);
        if (taken && start < 0)
            start = row;
        if (!taken && start >= 0) {
            selection.select(model.index(start, 0), model.index(row - 1, last));
            start = -1;
        }
    }
    return selection;
}

}  // namespace

IndexListView::IndexListView(QWidget* parent) : QTableView(parent)
{
    // Whole rows are selected, several at a time. The view only starts drags and accepts no drops.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::MoveAction);
    setWordWrap(false);
    setShowGrid(false);
    setItemDelegate(new IndexRowDelegate(this));
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of one text line plus 4 pixels. SetListFont recomputes it for a new
    // font.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);  // until a header is clicked
    horizontalHeader()->setHighlightSections(false);
}

// Qt's drag returns only after the drop ends, so the signals emitted on either side of it let the
// window show the hint and then clear it.
void IndexListView::startDrag(Qt::DropActions actions)
{
    Q_EMIT dragStarted();
    QTableView::startDrag(actions);
    Q_EMIT dragEnded();
}

TFrmIndex::TFrmIndex(MailStore& store, QWidget* parent)
    : QWidget(parent),
      store_(store),
      model_(new MessageListModel(store, this)),
      look_(new IndexRowLook(this)),
      list_(new IndexListView(this)),
      bar_(new ShowOnlyBarWidget(this)),
      title_(new QLabel(this)),
      barToggle_(new QToolButton(this)),
      menu_(new QMenu(this)),
      markings_(DefaultMarkings())
{
    setWindowTitle(QStringLiteral("Message Index"));
    // The view works on proxy indices. Their row numbers still equal model_ rows because the proxy
    // is an identity.
    look_->setSourceModel(model_);
    // bold_ must come from the list's own font, or unread rows would be drawn in a different
    // family or size.
    look_->SetFont(list_->font());
    list_->setModel(look_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* titleBar = new QHBoxLayout;
    titleBar->addWidget(title_, 1);
    titleBar->addWidget(barToggle_);
    layout->addLayout(titleBar);
    layout->addWidget(bar_);
    layout->addWidget(list_, 1);
    barToggle_->setAutoRaise(true);
    // The bar starts hidden. The toggle flips it according to its current visibility.
    ShowBar(false);
    connect(barToggle_, &QToolButton::clicked, this, [this] { ShowBar(bar_->isHidden()); });
    connect(bar_, &ShowOnlyBarWidget::applied, this, &TFrmIndex::ApplyBar);
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrmIndex::HeaderClicked);
    // A hidden column keeps the width it had.
    connect(list_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (width > 0)
            widths_[static_cast<size_t>(column)] = width;
    });
    // The signal carries the entry row, the store's numbering, not the view row.
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid())
            Q_EMIT messageSelected(model_->EntryRow(current.row()));
    });
    connect(list_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const IndexItem& item = store_.entries()[static_cast<size_t>(model_->EntryRow(index.row()))];
        // Keeps the header and value of the last clicked cell, read with the store's user column
        // settings.
        clickedCell_ = CellHeaderAndValue(item, index.column(), store_.settings().userColumns);
    });
    connect(list_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { Q_EMIT messageOpened(model_->EntryRow(index.row())); });
    connect(list_, &QWidget::customContextMenuRequested, this, &TFrmIndex::ShowMenu);
    connect(list_, &IndexListView::dragStarted, this, [this] { Q_EMIT statusText(kDragHint); });
    connect(list_, &IndexListView::dragEnded, this, [this] { Q_EMIT statusText(QString()); });
    // On open, the mailbox's layout is applied; on close, the layout in use is saved under
    // shownMailbox_. The close must therefore arrive before the next open, or the columns would be
    // written to the wrong mailbox.
    connect(&store_, &MailStore::mailboxOpened, this, &TFrmIndex::InitColumns);
    connect(&store_, &MailStore::mailboxClosed, this, &TFrmIndex::SaveColumns);
    BuildMenu();
    ShowMarkings();
    // The general layout starts from the defaults. It is replaced when a mailbox without its own
    // layout closes with different columns.
    general_.order = kDefaultColumnOrder;
    for (int column = 0; column < kListColumnCount; ++column)
        general_.widths[static_cast<size_t>(column)] = DefaultColumnWidth(column);
    ApplyColumns(general_);
    // A mailbox that is already open when the window is built sends no mailboxOpened, so its
    // columns are set here.
    if (store_.isOpen())
        InitColumns(store_.openName());
}

void TFrmIndex::ApplyColumns(const ColumnLayout& layout)
{
    // Widths are set for every column, hidden ones included, before the order shows and hides
    // sections.
    SetColumnWidths(layout.widths);
    ApplyColumnOrder(layout.order);
}

void TFrmIndex::InitColumns(const QString& mailbox)
{
    shownMailbox_ = mailbox;
    UpdateTitle();
    const std::optional<MailboxLocation> box = store_.Locate(mailbox);
    const std::optional<ColumnLayout> own = box ? ReadOwnColumns(*box, CurrentColumns()) : std::nullopt;
    if (own)
        ApplyColumns(*own);
    else if (ownLayout_.value_or(true))
        ApplyColumns(general_);
    ownLayout_ = own.has_value();
}

void TFrmIndex::SaveColumns()
{
    const std::optional<MailboxLocation> box = store_.Locate(shownMailbox_);
    // A mailbox with its own layout writes its columns back to that layout. Otherwise, a change
    // becomes the new general layout and is announced so it can be stored. value_or(false) treats
    // a window that never opened a mailbox as using the general layout.
    if (box && ownLayout_.value_or(false)) {
        WriteOwnColumns(*box, CurrentColumns());
    } else if (box && CurrentColumns() != general_) {
        general_ = CurrentColumns();
        Q_EMIT generalColumnsChanged(general_);
    }
    // Cleared so that the title names no mailbox while none is open.
    shownMailbox_.clear();
    UpdateTitle();
}

void TFrmIndex::UpdateTitle()
{
    title_->setText(QStringLiteral("Mailbox: ") + shownMailbox_);
}

void TFrmIndex::SetLook(const ListLook& look)
{
    model_->SetLook(look);
    list_->setShowGrid(look.grid);
}

void TFrmIndex::SetListFont(const QFont& font)
{
    list_->setFont(font);
    look_->SetFont(font);
    list_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
}

void TFrmIndex::SetMarkings(const Markings& markings)
{
    markings_ = markings;
    bar_->SetMarkings(markings);
    ListLook look = model_->look();
    // Marking m goes to markColors[m + 1], leaving index 0 as it was. Mark 0 is the one the menu
    // uses to clear a mark. Only the low 24 bits of each colour are kept.
    for (size_t m = 0; m < markings.size(); ++m)
        look.markColors[m + 1] = markings[m].color.rgb() & 0xffffff;
    model_->SetLook(look);
    ShowMarkings();
}

void TFrmIndex::ShowMarkings()
{
    // The texts and icons of the eight mark actions follow markings_ by position.
    for (qsizetype m = 0; m < markActions_.size(); ++m) {
        markActions_[m]->setText(markings_[static_cast<size_t>(m)].description);
        markActions_[m]->setIcon(MarkingIcon(markings_[static_cast<size_t>(m)].color));
    }
}

void TFrmIndex::ApplyColumnOrder(const QString& order)
{
    QHeaderView* header = list_->horizontalHeader();
    const kiv::ColumnOrder columns = ParseColumnOrder(order);
    int place = 0;
    // Visible columns take the first places in the given order, and hidden ones follow.
    // moveSection needs the current visual index, so it is looked up again on each pass, since
    // every move shifts the others.
    for (int column : columns.visible) {
        header->moveSection(header->visualIndex(column), place++);
        header->showSection(column);
    }
    for (int column : columns.hidden) {
        header->moveSection(header->visualIndex(column), place++);
        header->hideSection(column);
    }
}

QString TFrmIndex::ColumnOrder() const
{
    const QHeaderView* header = list_->horizontalHeader();
    std::vector<int> visible;
    // Walks the visual places, so the text lists the columns as the user sees them and leaves
    // hidden ones out.
    for (int place = 0; place < header->count(); ++place) {
        const int column = header->logicalIndex(place);
        if (!header->isSectionHidden(column))
            visible.push_back(column);
    }
    return ColumnOrderText(visible);
}

void TFrmIndex::SetColumnWidths(const std::array<int, kListColumnCount>& widths)
{
    widths_ = widths;
    for (int column = 0; column < kListColumnCount; ++column)
        list_->setColumnWidth(column, widths[static_cast<size_t>(column)]);
}

void TFrmIndex::RefreshColumnTitles()
{
    // The model's own signal is emitted from outside, so the header refetches every column title.
    Q_EMIT model_->headerDataChanged(Qt::Horizontal, 0, kListColumnCount - 1);
}

void TFrmIndex::HeaderClicked(int column)
{
    model_->ClickHeader(column);
    // The arrow follows the model's sort direction after ClickHeader, which may have flipped it.
    // Afterwards, the current row, moved by the new sort, is scrolled back into view.
    list_->horizontalHeader()->setSortIndicator(column, model_->ascending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (list_->currentIndex().isValid())
        list_->scrollTo(list_->currentIndex());
}

QList<int> TFrmIndex::SelectedEntryRows() const
{
    // Ranges are in view rows. Each row is converted to its entry row, then the list is sorted and
    // duplicates are removed, so the store receives ascending, distinct entry rows.
    std::vector<int> rows;
    for (const QItemSelectionRange& range : list_->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(model_->EntryRow(row));
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return QList<int>(rows.begin(), rows.end());
}

void TFrmIndex::SelectEntryRow(int entryRow)
{
    const int row = model_->RowOfEntry(entryRow);
    // An entry hidden by Show Only has no view row, so nothing is selected.
    if (row < 0)
        return;
    const QModelIndex index = look_->index(row, 0);
    // ClearAndSelect with Rows makes this the only selected row and the current one, which also
    // emits messageSelected.
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list_->scrollTo(index);
}

void TFrmIndex::ForgetCurrentRow()
{
    list_->selectionModel()->clearCurrentIndex();
}

bool TFrmIndex::StepSelection(int step)
{
    // Needs a current row that is also selected. Example: a step of 1 from view row 4 selects row
    // 5; stepping past either end returns false without moving.
    if (!CurrentEntry())
        return false;
    const int row = list_->currentIndex().row() + step;
    if (row < 0 || row >= model_->rowCount())
        return false;
    SelectEntryRow(model_->EntryRow(row));
    return true;
}

int TFrmIndex::CurrentEntryRow() const
{
    const QModelIndex current = list_->currentIndex();
    // A current row that is left unselected, for instance after a Ctrl-click removed it, counts as
    // no row.
    if (!current.isValid() || !list_->selectionModel()->isRowSelected(current.row()))
        return -1;
    return model_->EntryRow(current.row());
}

const IndexItem* TFrmIndex::CurrentEntry() const
{
    const int row = CurrentEntryRow();
    return row < 0 ? nullptr : &store_.entries()[static_cast<size_t>(row)];
}

void TFrmIndex::CopySelected()
{
    // The same bytes go out twice: under the program's own MIME type, which Paste prefers, and as
    // plain UTF-8 text for other programs. The clipboard takes ownership of data.
    const QByteArray messages = MessagesText(store_, SelectedEntryRows());
    auto* data = new QMimeData;
    data->setData(kMessagesMimeType, messages);
    data->setText(QString::fromUtf8(messages));
    QApplication::clipboard()->setMimeData(data);
}

void TFrmIndex::CutSelected()
{
    CopySelected();
    // The copy comes first, so the messages are on the clipboard before DeleteMessages removes
    // them.
    store_.DeleteMessages(SelectedEntryRows(), false, false);
}

// Messages copied by the program come in their own type; any other text is taken as
// messages when it holds separator lines.
void TFrmIndex::Paste()
{
    if (!store_.isOpen())
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Without clipboard data, the text is an empty array.
    const QByteArray text = !data ? QByteArray()
                            : data->hasFormat(kMessagesMimeType) ? data->data(kMessagesMimeType)
                                                                  : data->text().toUtf8();
    // A warning is raised only when nothing was found.
    if (PasteMessages(store_, text).found == 0)
        Q_EMIT hint(QStringLiteral("Warning"), kNoMessages);
}

// The row that had the focus, moved up by the deleted rows above it, is selected after.
void TFrmIndex::DeleteSelected(bool toTrash)
{
    const QList<int> rows = SelectedEntryRows();
    if (rows.isEmpty())
        return;
    // Focus starts at the current view row, or at row 0 without one, and drops by one for each
    // selected row above it. Example: with current row 6 and rows 2, 4 and 6 selected, focus is 4;
    // after the delete, that is the row that followed row 6.
    int focus = list_->currentIndex().isValid() ? list_->currentIndex().row() : 0;
    for (int entryRow : rows) {
        if (model_->RowOfEntry(entryRow) < list_->currentIndex().row())
            --focus;
    }
    // Nothing is reselected when the store refuses the delete or the list is now empty. The clamp
    // covers a delete that removed the last rows.
    if (!store_.DeleteMessages(rows, toTrash, true) || model_->rowCount() == 0)
        return;
    SelectEntryRow(model_->EntryRow(std::clamp(focus, 0, model_->rowCount() - 1)));
}

void TFrmIndex::MoveSelected(const QString& mailbox)
{
    store_.MoveMessages(SelectedEntryRows(), mailbox);
}

void TFrmIndex::CopySelectedTo(const QString& mailbox)
{
    store_.CopyMessages(SelectedEntryRows(), mailbox);
}

void TFrmIndex::SetMarkOfSelected(int mark)
{
    store_.SetMark(SelectedEntryRows(), mark);
}

void TFrmIndex::UntagAll()
{
    // Lists every entry of the store by entry row 0..n-1, not just the rows the view shows, so
    // hidden entries lose their tags too.
    QList<int> all(static_cast<qsizetype>(store_.entries().size()));
    std::iota(all.begin(), all.end(), 0);
    store_.SetTagged(all, false);
}

void TFrmIndex::SelectTagged()
{
    // Tested per view row through look_, so only shown rows that are tagged get selected.
    // RowsWhere turns the runs of such rows into ranges.
    const QItemSelection tagged = RowsWhere(*look_, [this](int row) {
        return store_.entries()[static_cast<size_t>(model_->EntryRow(row))].tagged;
    });
    list_->selectionModel()->select(tagged, QItemSelectionModel::ClearAndSelect);
}

void TFrmIndex::InvertSelection()
{
    const QItemSelection all = RowsWhere(*look_, [](int) { return true; });
    // Toggle over every row flips the selection state of each row.
    list_->selectionModel()->select(all, QItemSelectionModel::Toggle);
}

void TFrmIndex::ApplyBar(const ShowOnlyBar& bar)
{
    model_->ApplyShowOnly(bar);
    // Applying the bar also keeps it open, so the filter in force stays visible.
    ShowBar(true);
}

void TFrmIndex::ShowBar(bool shown)
{
    bar_->setVisible(shown);
    barToggle_->setArrowType(shown ? Qt::UpArrow : Qt::DownArrow);
    barToggle_->setToolTip(shown ? QStringLiteral("Hide Show Only bar") : QStringLiteral("Expand Show Only bar"));
}

void TFrmIndex::ShowOnlyFromRow(ShowCategory category, const std::function<QString(const IndexItem&)>& text)
{
    const IndexItem* entry = CurrentEntry();
    if (!entry)
        return;
    // The value is read from the current row first. The tags are then cleared before the bar
    // applies the filter.
    const QString value = text(*entry);
    UntagAll();
    bar_->ApplyCategory(category, value);
}

QAction* TFrmIndex::AddCommand(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                               std::function<void()> run)
{
    QAction* action = menu->addAction(caption, this, std::move(run));
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // WidgetShortcut, together with adding the action to the list, makes the key work only
        // while the list has focus, and also while the menu is closed.
        action->setShortcutContext(Qt::WidgetShortcut);
        list_->addAction(action);
    }
    return action;
}

void TFrmIndex::BuildMailboxMenu(QMenu* menu, bool move)
{
    // Rebuilt on every aboutToShow, so the items match the mailboxes and the open mailbox at that
    // moment. Without a mailboxes_ callback, only the "No mailboxes present" entry appears.
    menu->clear();
    AddMailboxItems(menu, mailboxes_ ? mailboxes_() : QStringList(), store_.openName(), [this, move](const QString& name) {
        if (move)
            MoveSelected(name);
        else
            CopySelectedTo(name);
    });
}

void TFrmIndex::BuildMenu()
{
    // The menu is built once, so the date order comes from the setting as it was at construction.
    const DateTimeText dates(DateTimeText::OrderFromSetting(store_.settings().dateFormat));
    // Actions collected in rowActions_ need a current row; ShowMenu enables or disables them each
    // time.
    rowActions_ << AddCommand(menu_, QStringLiteral("Show Only This Se&nder "), {}, [this] {
        ShowOnlyFromRow(ShowCategory::From, [](const IndexItem& e) { return ExtractAddress(e.from()); });
    });
    rowActions_ << AddCommand(menu_, QStringLiteral("Show Only This T&hread"), {}, [this] {
        ShowOnlyFromRow(ShowCategory::Subject, [](const IndexItem& e) { return ThreadSubject(e.subject()); });
    });
    QMenu* by = menu_->addMenu(QStringLiteral("Show &Only by"));
    rowActions_ << AddCommand(by, QStringLiteral("Messages sent on same DATE"), {}, [this, dates] {
        ShowOnlyFromRow(ShowCategory::Date, [dates](const IndexItem& e) { return DatePart(e.date(), dates); });
    });
    rowActions_ << AddCommand(by, QStringLiteral("Messages sent TO same address"), {}, [this] {
        ShowOnlyFromRow(ShowCategory::To, [](const IndexItem& e) { return ExtractAddress(e.to()); });
    });
    rowActions_ << AddCommand(by, QStringLiteral("Messages with same PRIORITY"), {}, [this] {
        ShowOnlyFromRow(ShowCategory::Priority, [](const IndexItem& e) { return e.priority(); });
    });
    AddCommand(by, QStringLiteral("All unread messages"), {}, [this] {
        UntagAll();
        bar_->ApplyCategory(ShowCategory::Unread);
    });
    AddCommand(by, QStringLiteral("All messages with attachment"), {}, [this] {
        UntagAll();
        bar_->ApplyCategory(ShowCategory::WithAttached);
    });
    menu_->addSeparator();
    QMenu* move = menu_->addMenu(QStringLiteral("Mo&ve"));
    // The move and copy sub-menus are filled only when they open.
    connect(move, &QMenu::aboutToShow, this, [this, move] { BuildMailboxMenu(move, true); });
    QMenu* copy = menu_->addMenu(QStringLiteral("Cop&y To"));
    connect(copy, &QMenu::aboutToShow, this, [this, copy] { BuildMailboxMenu(copy, false); });
    markMenu_ = menu_->addMenu(QStringLiteral("&Mark"));
    AddCommand(markMenu_, QStringLiteral("&Clear mark"), QKeySequence(Qt::ALT | Qt::Key_0), [this] { SetMarkOfSelected(0); });
    markMenu_->addSeparator();
    // Marks 1 to 8 get Alt+1 to Alt+8. Their texts and icons start empty and are filled by
    // ShowMarkings.
    for (int m = 1; m <= 8; ++m)
        markActions_ << AddCommand(markMenu_, QString(), QKeySequence(Qt::ALT | (Qt::Key_0 + m)),
                                   [this, m] { SetMarkOfSelected(m); });
    markMenu_->addSeparator();
    AddCommand(markMenu_, QStringLiteral("&Modify message markings..."), {}, [this] { Q_EMIT modifyMarkingsRequested(); });
    QMenu* tag = menu_->addMenu(QStringLiteral("&Tag"));
    AddCommand(tag, QStringLiteral("Tag M&essage"), QKeySequence(Qt::CTRL | Qt::Key_T),
               [this] { store_.SetTagged(SelectedEntryRows(), true); });
    AddCommand(tag, QStringLiteral("Untag Message"), QKeySequence(Qt::CTRL | Qt::Key_U),
               [this] { store_.SetTagged(SelectedEntryRows(), false); });
    AddCommand(tag, QStringLiteral("U&ntag All"), {}, [this] { UntagAll(); });
    QMenu* select = menu_->addMenu(QStringLiteral("&Select"));
    AddCommand(select, QStringLiteral("Select &Tagged"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T), [this] { SelectTagged(); });
    AddCommand(select, QStringLiteral("&Invert Selection"), {}, [this] { InvertSelection(); });
    AddCommand(select, QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A), [this] { list_->selectAll(); });
    select->addSeparator();
    AddCommand(select, QStringLiteral("Cu&t Message"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] { CutSelected(); });
    AddCommand(select, QStringLiteral("&Copy Message"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] { CopySelected(); });
    AddCommand(select, QStringLiteral("&Paste Message"), QKeySequence(Qt::CTRL | Qt::Key_V), [this] { Paste(); });
    AddCommand(menu_, QStringLiteral("&Delete Message"), QKeySequence(Qt::Key_Delete), [this] { DeleteSelected(true); });
    for (const auto& [caption, kind] : {std::pair(QStringLiteral("Trash messages with similar SUBJECT"), TrashSimilar::Subject),
                                        std::pair(QStringLiteral("Trash messages FROM same sender"), TrashSimilar::Sender)}) {
        // kind is copied into its own capture because a structured binding cannot be captured
        // directly before C++20.
        rowActions_ << AddCommand(menu_, caption, {}, [this, kind = kind] {
            const int row = CurrentEntryRow();
            if (row >= 0)
                Q_EMIT trashSimilarRequested(row, kind);
        });
    }
    // Ctrl held: for good, without the copy to Trash.
    auto* forGood = new QAction(this);
    // The action is not added to any menu; it exists only as a shortcut on the list.
    forGood->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    forGood->setShortcutContext(Qt::WidgetShortcut);
    connect(forGood, &QAction::triggered, this, [this] { DeleteSelected(false); });
    list_->addAction(forGood);
    QMenu* message = menu_->addMenu(QStringLiteral("M&essage"));
    AddCommand(message, QStringLiteral("Reset Status &Icon"), {}, [this] { store_.ResetStatusIcons(SelectedEntryRows()); });
    AddCommand(menu_, QStringLiteral("Make &Unread"), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft),
               [this] { store_.ToggleUnread(SelectedEntryRows(), true); });
    AddCommand(menu_, QStringLiteral("Make &Read"), QKeySequence(Qt::CTRL | Qt::Key_BracketRight),
               [this] { store_.ToggleUnread(SelectedEntryRows(), false); });
}

void TFrmIndex::ShowMenu(const QPoint& at)
{
    // The row actions need a current, selected row. All other actions stay enabled.
    const bool rowSelected = CurrentEntry() != nullptr;
    for (QAction* action : rowActions_)
        action->setEnabled(rowSelected);
    // customContextMenuRequested on a scroll area reports viewport coordinates, so the point is
    // mapped from the viewport.
    menu_->popup(list_->viewport()->mapToGlobal(at));
}

}  // namespace kiv
