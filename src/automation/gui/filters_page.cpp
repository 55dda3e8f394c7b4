/*
 * Shows the incoming and outgoing assistant lists of AssistantLists as two tree tabs, and turns
 * buttons, menu entries, double clicks and drags into calls on those lists. The trees are never
 * edited directly. Rebuild refills them when the lists emit Changed, with one row per assistant in
 * list order, so a row number is also the assistant's index in its list. Each action works on the
 * tab shown and takes its row from the current item or from the first selected item. Creating and
 * editing open a TFrmCreateFilter through showWindow_, and a false result from a list operation
 * brings up the save error notice.
 */
#include "automation/gui/filters_page.h"

#include "automation/assistant_lists.h"
#include "automation/filter_texts.h"
#include "automation/gui/frm_create_filter.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace kiv {
namespace {

// An assistant list whose rows, dragged within it, are not moved by the view: the row dropped
// on is handed on after the drag has ended, and the list is built again from the lists.
class FilterTree : public QTreeWidget {
public:
    FilterTree(const QString& name, std::function<void(int row)> dropped, QWidget* parent)
        : QTreeWidget(parent), dropped_(std::move(dropped))
    {
        setObjectName(name);
        setColumnCount(6);
        setHeaderLabels({QStringLiteral("Search text"), QStringLiteral("Header"), QStringLiteral("Condition"),
                         QStringLiteral("Action"), QStringLiteral("Target"), QStringLiteral("Account")});
        setRootIsDecorated(false);
        setUniformRowHeights(true);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        // InternalMove allows rows to be dragged only within this tree, and overwrite mode makes a
        // drop land on a row rather than between rows, so indexAt gives the row dropped on.
        setDragDropMode(QAbstractItemView::InternalMove);
        setDragDropOverwriteMode(true);
        // Right clicks are emitted as customContextMenuRequested, which the page connects to its
        // shared menu.
        setContextMenuPolicy(Qt::CustomContextMenu);
    }

protected:
    void dropEvent(QDropEvent* event) override
    {
        // A drop below the last row gives an invalid index, so nothing moves.
        const QModelIndex at = indexAt(event->position().toPoint());
        // Copy, not move: the view removes the rows it thinks were moved away.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (at.isValid())
            QMetaObject::invokeMethod(this, [this, row = at.row()] { dropped_(row); }, Qt::QueuedConnection);
    }

private:
    std::function<void(int row)> dropped_;
};

QPushButton* Button(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

// showWindow_ starts as a modal exec, and copy_ starts without text until TabChanged sets it at
// the end.
FiltersPage::FiltersPage(AssistantLists& lists, FilterChoices choices, QWidget* parent)
    : QWidget(parent),
      lists_(lists),
      choices_(std::move(choices)),
      tabs_(new QTabWidget(this)),
      inTree_(new FilterTree(QStringLiteral("InTree"), [this](int row) { MoveSelectedTo(row); }, this)),
      outTree_(new FilterTree(QStringLiteral("OutTree"), [this](int row) { MoveSelectedTo(row); }, this)),
      copy_(Button(QStringLiteral("BtnCopy"), QString(), this)),
      menu_(new QMenu(this)),
      showWindow_([](TFrmCreateFilter& window) { window.exec(); })
{
    setObjectName(QStringLiteral("FiltersPage"));
    setWindowTitle(QStringLiteral("Filters"));
    tabs_->setObjectName(QStringLiteral("Tabs"));
    tabs_->addTab(inTree_, QStringLiteral("Incoming Filters"));
    tabs_->addTab(outTree_, QStringLiteral("Outgoing Filters"));

    // Each button is paired with the slot it triggers. copy_ is a member because its caption
    // follows the tab shown.
    const std::pair<QPushButton*, void (FiltersPage::*)()> buttons[] = {
        {Button(QStringLiteral("BtnNewFilter"), QStringLiteral("New &Filter"), this), &FiltersPage::NewFilter},
        {Button(QStringLiteral("BtnEditFilter"), QStringLiteral("Edit F&ilter"), this), &FiltersPage::EditFilter},
        {Button(QStringLiteral("BtnDelete"), QStringLiteral("De&lete"), this), &FiltersPage::DeleteFilter},
        {Button(QStringLiteral("BtnDuplicate"), QStringLiteral("D&uplicate"), this), &FiltersPage::DuplicateFilter},
        {copy_, &FiltersPage::CopyToOther}};
    auto* buttonLine = new QHBoxLayout;
    for (const auto& [button, slot] : buttons) {
        buttonLine->addWidget(button);
        connect(button, &QPushButton::clicked, this, slot);
    }
    buttonLine->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttonLine);

    menu_->addAction(QStringLiteral("&New Filter"), this, &FiltersPage::NewFilter);
    menu_->addAction(QStringLiteral("&Edit Filter"), this, &FiltersPage::EditFilter);
    menu_->addAction(QStringLiteral("&Delete Filter"), this, &FiltersPage::DeleteFilter);
    // Both trees share one menu and the same slots, so the menu's actions work on whichever tab is
    // shown.
    for (QTreeWidget* tree : {inTree_, outTree_}) {
        connect(tree, &QTreeWidget::itemDoubleClicked, this, &FiltersPage::EditFilter);
        connect(tree, &QWidget::customContextMenuRequested, this,
                [this, tree](const QPoint& at) { menu_->popup(tree->viewport()->mapToGlobal(at)); });
    }
    connect(tabs_, &QTabWidget::currentChanged, this, &FiltersPage::TabChanged);
    // Any change to the lists refills both trees, including one made by the assistant window.
    connect(&lists_, &AssistantLists::Changed, this, &FiltersPage::Rebuild);
    // TabChanged captions the copy button for the first tab, and Rebuild fills both trees before
    // the page is shown.
    TabChanged();
    Rebuild();
}

void FiltersPage::ShowList(bool incoming)
{
    tabs_->setCurrentWidget(&tree(incoming));
}

bool FiltersPage::IncomingShown() const
{
    return tabs_->currentWidget() == inTree_;
}

QTreeWidget& FiltersPage::ShownTree() const
{
    return tree(IncomingShown());
}

void FiltersPage::TabChanged()
{
    // The caption names the list that is not shown, because that is where the assistant is copied
    // to.
    copy_->setText(IncomingShown() ? QStringLiteral("Copy to &Outgoing") : QStringLiteral("Copy to &Incoming"));
}

// The first selected row in list order, or -1.
int FiltersPage::FirstSelectedRow() const
{
    QTreeWidget& tree = ShownTree();
    // Rows are scanned from the top, so when several rows are selected the topmost one wins,
    // whichever was clicked last.
    for (int row = 0; row < tree.topLevelItemCount(); ++row) {
        if (tree.topLevelItem(row)->isSelected())
            return row;
    }
    return -1;
}

void FiltersPage::Rebuild()
{
    // Both trees are refilled because a copy to the other list or an add to both lists changes
    // more than the tree shown.
    FillTree(true);
    FillTree(false);
}

// The focused row keeps its place, or goes to the new last row.
void FiltersPage::FillTree(bool incoming)
{
    QTreeWidget& shown = tree(incoming);
    // The row is -1 when nothing is current, and then nothing is selected after the refill.
    const int focused = shown.currentIndex().row();
    shown.clear();
    // The marks are asked for once per fill and shared by every row. Without a marks source an
    // empty list is used.
    const QStringList marks = choices_.marks ? choices_.marks() : QStringList();
    for (const TFilter& filter : lists_.list(incoming)) {
        auto* item = new QTreeWidgetItem(FilterRowTexts(filter, marks));
        item->setFlags(item->flags() | Qt::ItemNeverHasChildren);
        shown.addTopLevelItem(item);
    }
    if (focused >= 0)
        SelectRow(shown, std::min(focused, shown.topLevelItemCount() - 1));
}

void FiltersPage::SelectRow(QTreeWidget& tree, int row)
{
    // topLevelItem gives null for a row out of range, such as -1, so such a row is ignored.
    if (QTreeWidgetItem* item = tree.topLevelItem(row))
        tree.setCurrentItem(item);
}

void FiltersPage::Report(bool saved)
{
    if (!saved)
        ShowListsSaveError(this, lists_);
}

void FiltersPage::ShowFilterWindow(const std::function<void(TFrmCreateFilter&)>& prepare)
{
    // The window is built anew for each use and lives only while it is shown. prepare fills it
    // before SetPosition measures it, so the filled size is the one used for placing.
    TFrmCreateFilter window(lists_, choices_, this);
    prepare(window);
    window.SetPosition(&ShownTree());
    showWindow_(window);
}

void FiltersPage::NewFilter()
{
    ShowFilterWindow([incoming = IncomingShown()](TFrmCreateFilter& window) {
        window.NewFilter(QString(), QString(), incoming);
    });
}

void FiltersPage::EditFilter()
{
    // Editing needs a current row; without one nothing opens.
    const int row = ShownTree().currentIndex().row();
    if (row < 0)
        return;
    ShowFilterWindow(
        [incoming = IncomingShown(), row](TFrmCreateFilter& window) { window.EditFilter(incoming, row); });
}

void FiltersPage::DeleteFilter()
{
    const int row = FirstSelectedRow();
    if (row < 0)
        return;
    // Delete takes the first selected row. After the list change, focus goes back to the tree
    // shown.
    Report(lists_.Remove(IncomingShown(), row));
    ShownTree().setFocus();
}

void FiltersPage::DuplicateFilter()
{
    const int row = ShownTree().currentIndex().row();
    // Duplicate and copy act on the current row only and do nothing without one.
    if (row >= 0)
        Report(lists_.Duplicate(IncomingShown(), row));
}

void FiltersPage::CopyToOther()
{
    const int row = ShownTree().currentIndex().row();
    if (row >= 0)
        Report(lists_.CopyToOther(IncomingShown(), row));
}

void FiltersPage::MoveSelectedTo(int row)
{
    const int from = FirstSelectedRow();
    // A row dropped on its own place moves nothing. With several rows selected, only the topmost
    // one moves.
    if (from < 0 || from == row)
        return;
    Report(lists_.Move(IncomingShown(), from, row));
    // Makes the target row current in the tree shown.
    SelectRow(ShownTree(), row);
}

}  // namespace kiv
