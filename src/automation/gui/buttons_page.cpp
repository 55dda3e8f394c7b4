/*
 * Builds the Buttons page as one grid row per button slot: an editable script box whose list opens
 * wider than the box, a description field, and a label for each with its own accelerator. Choosing
 * a name in a row's box copies that name into the row's description. SetNames fills the boxes,
 * SetSlots loads the rows, and buttonSlots reads them back, including text typed into a box that
 * its list does not hold.
 */
#include "automation/gui/buttons_page.h"

#include "automation/gui/script_name_boxes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace kiv {
namespace {

// The letters of "Description" the rows' accelerators take, one distinct letter each.
constexpr std::array<int, ScriptButtons::kSlots> kDescriptionKeys{0, 1, 2, 3, 4, 5, 6, 7, 9, 10};

QString DescriptionCaption(int slot)
{
    QString caption = QStringLiteral("Description");
    // The "&" goes before the letter at the slot's index. Index 8 is skipped because it is a
    // second "i", which index 5 already takes, so slot 8 gets "Descripti&on".
    caption.insert(kDescriptionKeys[size_t(slot)], u'&');
    return caption;
}

// A box whose list opens half as wide again as the box, so that long names show.
class WideListBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        // Example: a box 200 pixels wide opens a list at least 300 wide.
        view()->setMinimumWidth(width() * 3 / 2);
        QComboBox::showPopup();
    }
};

}  // namespace

ButtonsPage::ButtonsPage(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    for (int slot = 0; slot < ScriptButtons::kSlots; ++slot) {
        Row& row = rows_[size_t(slot)];
        row.script = new WideListBox(this);
        // The object name carries the same digit as the label's accelerator.
        row.script->setObjectName(QStringLiteral("ButtonScript%1").arg(ButtonDigit(slot)));
        row.script->setEditable(true);
        // Typed text stays only in the edit field and is never added to the list, so a command
        // link typed in does not become a choice for the other rows.
        row.script->setInsertPolicy(QComboBox::NoInsert);
        row.description = new QLineEdit(this);
        row.description->setObjectName(QStringLiteral("ButtonDesc%1").arg(ButtonDigit(slot)));
        auto* button = new QLabel(QStringLiteral("Button &%1").arg(ButtonDigit(slot)), this);
        button->setBuddy(row.script);
        auto* description = new QLabel(DescriptionCaption(slot), this);
        description->setBuddy(row.description);
        grid->addWidget(button, slot, 0);
        grid->addWidget(row.script, slot, 1);
        grid->addWidget(description, slot, 2);
        grid->addWidget(row.description, slot, 3);
        // Choosing an entry, or pressing Enter in the box, replaces whatever description the row
        // had with the script's name.
        connect(row.script, &QComboBox::textActivated, row.description, &QLineEdit::setText);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    // The extra stretching row below the last slot keeps the rows packed at the top.
    grid->setRowStretch(ScriptButtons::kSlots, 1);
}

void ButtonsPage::SetNames(const QStringList& names)
{
    for (Row& row : rows_)
        FillNames(*row.script, QStringList{QString()} + names);
}

void ButtonsPage::SetSlots(const std::array<ScriptButton, ScriptButtons::kSlots>& buttons)
{
    for (int slot = 0; slot < ScriptButtons::kSlots; ++slot) {
        // setEditText shows values the list does not hold, such as a typed command link.
        rows_[size_t(slot)].script->setEditText(buttons[size_t(slot)].script);
        rows_[size_t(slot)].description->setText(buttons[size_t(slot)].description);
    }
}

std::array<ScriptButton, ScriptButtons::kSlots> ButtonsPage::buttonSlots() const
{
    std::array<ScriptButton, ScriptButtons::kSlots> buttons;
    for (int slot = 0; slot < ScriptButtons::kSlots; ++slot)
        buttons[size_t(slot)] = {rows_[size_t(slot)].script->currentText(), rows_[size_t(slot)].description->text()};
    return buttons;
}

}  // namespace kiv
