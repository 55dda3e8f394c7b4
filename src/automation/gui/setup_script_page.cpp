/*
 * The page that shows and edits the user settings of a chosen script. Choosing a script, in the
 * box or through ChooseScript, loads it into settings_, and ShowSettings redraws a label and
 * editable box per value slot and a button per file slot, hiding what the script does not have.
 * Finishing an edit in any value box writes every slot back through SaveUserData and then sends
 * userDataSaved. While the engine runs the choice cannot change: the box is set back to the loaded
 * script.
 */
#include "automation/gui/setup_script_page.h"

#include "automation/gui/script_name_boxes.h"
#include "automation/input_box_request.h"
#include "automation/script_engine.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

namespace kiv {
namespace {

// An empty callback gives an empty list.
QStringList Called(const std::function<QStringList()>& source) { return source ? source() : QStringList(); }

}  // namespace

SetupScriptPage::SetupScriptPage(const ScriptsWindowContext& context, QWidget* parent)
    : QWidget(parent), context_(context), choice_(new QComboBox(this)),
      noSettings_(new QLabel(QStringLiteral("This script has no user settings"), this)),
      noSettingsMore_(new QLabel(QStringLiteral("that you can setup."), this)), filePanel_(new QWidget(this))
{
    choice_->setObjectName(QStringLiteral("SetupChoice"));
    noSettings_->setObjectName(QStringLiteral("NoSettings"));
    noSettingsMore_->setObjectName(QStringLiteral("NoSettingsMore"));
    filePanel_->setObjectName(QStringLiteral("FilePanel"));
    QPushButton* folder = NewLinkButton(QStringLiteral("Scr&ipt to setup:"), this);
    folder->setObjectName(QStringLiteral("SetupFolder"));
    auto* edit = new QPushButton(QStringLiteral("&Edit Script..."), this);
    edit->setObjectName(QStringLiteral("EditScript"));

    auto* top = new QHBoxLayout;
    top->addWidget(folder);
    top->addWidget(choice_, 1);
    top->addWidget(edit);
    auto* rows = new QWidget(this);
    BuildRows(rows);
    auto* body = new QHBoxLayout;
    body->addWidget(rows, 2);
    body->addWidget(filePanel_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);

    connect(folder, &QPushButton::clicked, this, [this] {
        if (context_.openWithDesktop)
            context_.openWithDesktop(QUrl::fromLocalFile(context_.scriptFolder));
    });
    connect(edit, &QPushButton::clicked, this, [this] {
        // With no script loaded the button does nothing.
        if (!settings_.name().isEmpty())
            Q_EMIT editRequested(settings_.name());
    });
    // SelectName blocks this signal, so code that selects a name calls ChoiceChanged itself.
    connect(choice_, &QComboBox::currentTextChanged, this, &SetupScriptPage::ChoiceChanged);
    ShowSettings();
}

void SetupScriptPage::BuildRows(QWidget* rows)
{
    auto* grid = new QGridLayout(rows);
    auto* files = new QVBoxLayout(filePanel_);
    // Slot s takes grid rows 2s and 2s+1, label above box: slot 2 uses rows 4 and 5. The two "no
    // settings" lines follow at kSlots*2 and kSlots*2+1, and the row after them takes the spare
    // height.
    for (int slot = 0; slot < ScriptSettings::kSlots; ++slot) {
        ValueRow& row = values_[size_t(slot)];
        row.label = new QLabel(rows);
        row.label->setTextFormat(Qt::PlainText);
        row.box = new QComboBox(rows);
        row.box->setEditable(true);
        row.box->setInsertPolicy(QComboBox::NoInsert);
        row.box->setObjectName(QStringLiteral("Value%1").arg(slot + 1));
        row.label->setObjectName(QStringLiteral("ValueLabel%1").arg(slot + 1));
        row.label->setBuddy(row.box);
        grid->addWidget(row.label, slot * 2, 0);
        grid->addWidget(row.box, slot * 2 + 1, 0);
        // Fires on Enter or when the box loses focus; all slots are saved together, not just this
        // one.
        connect(row.box->lineEdit(), &QLineEdit::editingFinished, this, &SetupScriptPage::SaveValues);

        QPushButton*& file = files_[size_t(slot)];
        file = new QPushButton(filePanel_);
        file->setObjectName(QStringLiteral("File%1").arg(slot + 1));
        files->addWidget(file);
        connect(file, &QPushButton::clicked, this, [this, slot] { OpenFile(slot); });
    }
    grid->addWidget(noSettings_, ScriptSettings::kSlots * 2, 0, Qt::AlignHCenter);
    grid->addWidget(noSettingsMore_, ScriptSettings::kSlots * 2 + 1, 0, Qt::AlignHCenter);
    grid->setRowStretch(ScriptSettings::kSlots * 2 + 2, 1);
    files->addStretch(1);
}

void SetupScriptPage::SetNames(const QStringList& names)
{
    FillNames(*choice_, names);
    // Refilling may leave another name shown, so the loaded script is selected again to keep box
    // and settings_ in step.
    SelectName(*choice_, settings_.name());
}

void SetupScriptPage::ChooseScript(const QString& name)
{
    SelectName(*choice_, name);
    // Needed because SelectName blocks the signal that would load it.
    ChoiceChanged();
}

void SetupScriptPage::Refresh() { ChoiceChanged(); }

void SetupScriptPage::ChoiceChanged()
{
    if (context_.engine && context_.engine->running()) {
        // The box goes back to the loaded script; settings_ is untouched.
        SelectName(*choice_, settings_.name());
        return;
    }
    settings_.SetupScript(context_.scriptFolder, choice_->currentText());
    ShowSettings();
}

void SetupScriptPage::ShowSettings()
{
    bool anyFile = false;
    for (int slot = 0; slot < ScriptSettings::kSlots; ++slot) {
        ShowValueRow(values_[size_t(slot)], settings_.valueSetting(slot));
        const ScriptSetting& file = settings_.fileSetting(slot);
        files_[size_t(slot)]->setText(file.description);
        files_[size_t(slot)]->setVisible(file.present);
        // The file panel stays hidden unless at least one file slot is present.
        anyFile = anyFile || file.present;
    }
    filePanel_->setVisible(anyFile);
    // The "no user settings" lines show only when a script is chosen; a blank choice shows
    // neither.
    const bool none = !settings_.HasSettings() && !choice_->currentText().trimmed().isEmpty();
    noSettings_->setVisible(none);
    noSettingsMore_->setVisible(none);
}

void SetupScriptPage::ShowValueRow(ValueRow& row, const ScriptSetting& setting)
{
    row.label->setText(setting.description);
    row.label->setVisible(setting.present);
    row.box->setVisible(setting.present);
    const QSignalBlocker quiet(row.box);
    // Cleared and refilled, then the saved value is put in as text, so it shows even when it is
    // not among the entries.
    row.box->clear();
    row.box->addItems(Entries(setting.kind));
    row.box->setEditText(setting.value);
}

QStringList SetupScriptPage::Entries(SettingListKind kind) const
{
    switch (kind) {
    case SettingListKind::Mailboxes: return Called(context_.mailboxNames);
    case SettingListKind::Bool: return {QStringLiteral("Yes"), QStringLiteral("No")};
    case SettingListKind::Accounts: return Called(context_.accountNames);
    case SettingListKind::Headers: return HeaderNames();
    case SettingListKind::None: break;
    }
    return {};
}

void SetupScriptPage::SaveValues()
{
    // Nothing loaded, nothing saved.
    if (settings_.name().isEmpty())
        return;
    std::array<QString, ScriptSettings::kSlots> values;
    for (int slot = 0; slot < ScriptSettings::kSlots; ++slot)
        values[size_t(slot)] = values_[size_t(slot)].box->currentText();
    // Sent only after a successful save, with the script's lines, so the window can update the
    // editor.
    if (settings_.SaveUserData(context_.scriptFolder, values))
        Q_EMIT userDataSaved(settings_.name(), settings_.lines());
}

// The file is opened as it is; a missing one is not made here.
void SetupScriptPage::OpenFile(int slot)
{
    // The mail folder and the name from the setting are joined directly; no separator is added
    // here.
    const QString file = context_.mailFolder + SettingFileName(settings_.fileSetting(slot).value);
    if (context_.openWithDesktop)
        context_.openWithDesktop(QUrl::fromLocalFile(file));
}

void SetupScriptPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The file panel keeps to a third of the window's width on each resize.
    if (QWidget* top = window())
        filePanel_->setFixedWidth(top->width() / 3);
}

}  // namespace kiv
