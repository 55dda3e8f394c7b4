/*
 * A group box with one ordered list of script names, an editable box of names to add from, and
 * buttons to add, remove, move up, move down and set up. The owner reads and writes the list
 * through entries and SetEntries; SetNames only refreshes the box's choices and leaves the list as
 * it is. Setup requests leave through setupRequested with a name chosen by SetupName.
 */
#include "automation/gui/script_list_group.h"

#include "automation/gui/script_name_boxes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace kiv {

ScriptListGroup::ScriptListGroup(const Captions& captions, const QString& objectPrefix, QWidget* parent)
    : QGroupBox(captions.title, parent), list_(new QListWidget(this)), choice_(new QComboBox(this))
{
    list_->setObjectName(objectPrefix + QStringLiteral("List"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    choice_->setObjectName(objectPrefix + QStringLiteral("Choice"));
    choice_->setEditable(true);
    // Typed names reach the list only through Add; they never join the box's own entries.
    choice_->setInsertPolicy(QComboBox::NoInsert);

    // Each button gets the prefixed name and runs one member function of this group on click.
    const auto button = [&](const QString& caption, const char* name, auto work) {
        auto* made = new QPushButton(caption, this);
        made->setObjectName(objectPrefix + QLatin1String(name));
        connect(made, &QPushButton::clicked, this, work);
        return made;
    };
    const auto arrow = [&](Qt::ArrowType type, const char* name, int step) {
        auto* made = new QToolButton(this);
        made->setArrowType(type);
        made->setObjectName(objectPrefix + QLatin1String(name));
        connect(made, &QToolButton::clicked, this, [this, step] { MoveSelected(step); });
        return made;
    };

    auto* layout = new QGridLayout(this);
    layout->addWidget(list_, 0, 0, 5, 1);
    layout->addWidget(choice_, 0, 1, 1, 2);
    layout->addWidget(button(captions.add, "Add", &ScriptListGroup::Add), 1, 1, 1, 2);
    layout->addWidget(button(captions.remove, "Remove", &ScriptListGroup::RemoveSelected), 2, 1, 1, 2);
    layout->addWidget(arrow(Qt::UpArrow, "Up", -1), 3, 1);
    layout->addWidget(arrow(Qt::DownArrow, "Down", 1), 3, 2);
    layout->addWidget(button(captions.setup, "Setup", &ScriptListGroup::RequestSetup), 4, 1, 1, 2);
    layout->setColumnStretch(0, 1);
    // A double click does what "Setup" does, so SetupName still chooses the name.
    connect(list_, &QListWidget::itemDoubleClicked, this, &ScriptListGroup::RequestSetup);
}

QStringList ScriptListGroup::entries() const
{
    QStringList names;
    for (int row = 0; row < list_->count(); ++row)
        names.append(list_->item(row)->text());
    return names;
}

void ScriptListGroup::SetEntries(const QStringList& names)
{
    list_->clear();
    list_->addItems(names);
}

void ScriptListGroup::SetNames(const QStringList& names) { FillNames(*choice_, names); }

void ScriptListGroup::Add()
{
    const QString name = choice_->currentText().trimmed();
    // No check is made for a name already in the list, so one can appear twice.
    if (!name.isEmpty())
        list_->addItem(name);
}

// Deleting a list item also takes it out of the list.
void ScriptListGroup::RemoveSelected() { qDeleteAll(list_->selectedItems()); }

// The entries are taken in the order they move in, so an entry that moved is not met again.
void ScriptListGroup::MoveSelected(int step)
{
    const int count = list_->count();
    // Up walks from the top, down from the bottom. Example, up with b and c selected in [a,b,c,d]:
    // b goes to row 0 giving [b,a,c,d], then c passes a giving [b,c,a,d]. With a and b selected, a
    // cannot move and b stops below it.
    for (int k = 0; k < count; ++k) {
        const int row = step < 0 ? k : count - 1 - k;
        const int target = row + step;
        if (!list_->item(row)->isSelected() || target < 0 || target >= count || list_->item(target)->isSelected())
            continue;
        QListWidgetItem* item = list_->takeItem(row);
        list_->insertItem(target, item);
        // takeItem drops the selection, so the item is selected again to move on with the next
        // click.
        item->setSelected(true);
    }
}

QString ScriptListGroup::SetupName() const
{
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    // Exactly one selected entry is taken; none or several fall back to the box's trimmed text.
    return selected.size() == 1 ? selected.front()->text() : choice_->currentText().trimmed();
}

void ScriptListGroup::RequestSetup()
{
    const QString name = SetupName();
    if (!name.isEmpty())
        Q_EMIT setupRequested(name);
}

}  // namespace kiv
