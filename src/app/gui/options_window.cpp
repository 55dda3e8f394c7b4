/*
 * Builds the program options dialog, with a tree of pages on the left and a stack of scrollable
 * form pages on the right. Each field is looked up among the setting keys and bound to a control
 * that starts from the dialog's own working copy of the settings. Each control also registers a
 * commit that writes its value back into that copy. The commits run only on OK, so Cancel leaves
 * the copy as it was. Each tree item stores the stack index of its page under kPageRole, and
 * selecting an item shows that page.
 */
#include "app/gui/options_window.h"

#include "app/options_pages.h"
#include "app/settings_keys.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

namespace kiv {
namespace {

constexpr int kPageRole = Qt::UserRole;

// Colours of the settings file are 0x00BBGGRR.
QColor ColourOf(int value)
{
    // For example, 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF. ValueOf packs them back
    // the same way, and the alpha is dropped.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

int ValueOf(const QColor& colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

// A button that shows its colour and asks for another when clicked.
class ColourButton : public QPushButton {
public:
    ColourButton(int value, QWidget* parent) : QPushButton(parent), value_(value)
    {
        setFixedWidth(64);
        Paint();
        // On Cancel the colour dialog returns an invalid colour, so the stored value and the paint
        // stay as they were.
        connect(this, &QPushButton::clicked, this, [this] {
            const QColor chosen = QColorDialog::getColor(ColourOf(value_), this);
            if (chosen.isValid()) {
                value_ = ValueOf(chosen);
                Paint();
            }
        });
    }

    int value() const { return value_; }

private:
    void Paint() { setStyleSheet(QStringLiteral("background-color: %1").arg(ColourOf(value_).name())); }

    int value_;
};

}  // namespace

TfrmSettings::TfrmSettings(Settings working, QWidget* parent) : QDialog(parent), working_(std::move(working))
{
    setObjectName(QStringLiteral("TfrmSettings"));
    setWindowTitle(QStringLiteral("Program Options"));
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("PageTree"));
    tree_->setHeaderHidden(true);
    tree_->setFixedWidth(190);
    pages_ = new QStackedWidget(this);
    BuildTree();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmSettings::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmSettings::reject);
    auto* body = new QHBoxLayout;
    body->addWidget(tree_);
    body->addWidget(pages_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    resize(640, 460);

    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { ShowPage(item); });
    // Selecting the first item fires currentItemChanged, so the dialog opens on the first page.
    tree_->setCurrentItem(tree_->topLevelItem(0));
}

// The pages come in tree order with their depth: each hangs below the last page one level up.
void TfrmSettings::BuildTree()
{
    QList<QTreeWidgetItem*> parents;
    for (const OptionsPage& page : OptionsPages()) {
        // Trimming to the page's depth keeps only its ancestors. For depths 0, 1, 1, 0, the second
        // and third pages hang under the first, and the fourth is top-level again because the list
        // is empty.
        parents.resize(page.depth);
        auto* item = parents.isEmpty() ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(parents.last());
        item->setText(0, page.title);
        // addWidget returns the page's index in the stack, which ShowPage reads back from the
        // item.
        item->setData(0, kPageRole, pages_->addWidget(BuildPage(page.fields)));
        parents.append(item);
    }
    tree_->expandAll();
}

QWidget* TfrmSettings::BuildPage(const QList<OptionField>& fields)
{
    auto* content = new QWidget;
    auto* form = new QFormLayout(content);
    for (const OptionField& field : fields) {
        QWidget* control = FieldControl(field);
        // A check box carries its own label, so its row has no separate label.
        if (qobject_cast<QCheckBox*>(control))
            form->addRow(control);
        else
            form->addRow(field.label, control);
    }
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// A check box for a boolean, a colour button or a spin box for an integer, a line for a text.
QWidget* TfrmSettings::FieldControl(const OptionField& field)
{
    const SettingKey* key = FindSettingKey(field.section, field.key);
    Q_ASSERT(key);
    // key->field hands back a pointer into working_ of the setting's type, and std::visit picks
    // the Control overload that matches it.
    QWidget* control = std::visit([&](auto* value) { return Control(field, value); }, key->field(working_));
    // The name is "section/key", which makes each control findable by its setting.
    control->setObjectName(field.section + u'/' + field.key);
    return control;
}

QWidget* TfrmSettings::Control(const OptionField& field, bool* value)
{
    auto* box = new QCheckBox(field.label);
    box->setChecked(*value);
    // The commit holds the control and a pointer into working_; both live as long as the dialog.
    commits_.push_back([box, value] { *value = box->isChecked(); });
    return box;
}

QWidget* TfrmSettings::Control(const OptionField& field, int* value)
{
    if (field.colour) {
        auto* button = new ColourButton(*value, nullptr);
        commits_.push_back([button, value] { *value = button->value(); });
        return button;
    }
    auto* spin = new QSpinBox;
    // The full int range means the spin box never clamps a stored value on opening, or writes a
    // clamped value back when committed.
    spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    spin->setValue(*value);
    spin->setMaximumWidth(120);
    commits_.push_back([spin, value] { *value = spin->value(); });
    return spin;
}

QWidget* TfrmSettings::Control(const OptionField&, QString* value)
{
    auto* line = new QLineEdit(*value);
    commits_.push_back([line, value] { *value = line->text(); });
    return line;
}

void TfrmSettings::ShowPage(QTreeWidgetItem* item)
{
    if (item)
        pages_->setCurrentIndex(item->data(0, kPageRole).toInt());
}

QList<QTreeWidgetItem*> TfrmSettings::ItemsInTreeOrder() const
{
    QList<QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        items.append(*it);
    return items;
}

// The tree stays quiet while the selection steps to the page; the page is shown once.
void TfrmSettings::InitPanelByName(const QString& key)
{
    const QList<QTreeWidgetItem*> items = ItemsInTreeOrder();
    QStringList titles;
    for (const QTreeWidgetItem* item : items)
        titles.append(item->text(0));
    // If the index is out of range, value() gives null: the selection clears and ShowPage keeps
    // the current page.
    QTreeWidgetItem* found = items.value(PageIndexForKey(titles, key));
    {
        // Blocking the signals keeps currentItemChanged from showing the page here, so the page is
        // shown once, just below.
        const QSignalBlocker quiet(tree_);
        tree_->setCurrentItem(found);
    }
    ShowPage(found);
}

QString TfrmSettings::currentPage() const
{
    const QTreeWidgetItem* item = tree_->currentItem();
    // Gives an empty string when no item is selected.
    return item ? item->text(0) : QString();
}

void TfrmSettings::accept()
{
    // The controls write into working_ in the order they were built, and only then does the dialog
    // close as accepted.
    for (const auto& commit : commits_)
        commit();
    QDialog::accept();
}

}  // namespace kiv
