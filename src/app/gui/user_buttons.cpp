/*
 * Builds a hidden tool bar of digit buttons and ties each button, and the matching Quick Run menu
 * item, to one slot of the settings file. InitUserButtons is registered in the main window's
 * automation calls. It rereads the file and shows only the slots that hold a script, and shows the
 * tool bar and enables the menu when any slot does. Every press goes to BtnUser1Click, which reads
 * its slot again and runs a command link or a script. A JunkItems is created here as a child of
 * this object.
 */
#include "app/gui/user_buttons.h"

#include "app/gui/junk_items.h"
#include "app/gui/main_window.h"
#include "app/gui/program_parts.h"
#include "app/gui/program_scripts.h"
#include "app/start_up.h"
#include "common/ini_file.h"

#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace kiv {
namespace {

constexpr int kButtonsPerRow = 5;

}  // namespace

UserButtons::UserButtons(ProgramParts& parts, TFrmMain& window, StartUp& startUp)
    : QObject(&parts), parts_(parts), window_(window), startUp_(startUp),
      junkItems_(new JunkItems(window, startUp, parts.list(), this))
{
    // The buttons must exist before the loop below connects them, since buttons_ starts filled
    // with nulls.
    BuildToolBar();
    for (int slot = 0; slot < ScriptButtons::kSlots; ++slot) {
        connect(window_.quickRunItem(slot), &QAction::triggered, this, [this, slot] { BtnUser1Click(slot); });
        connect(buttons_[size_t(slot)], &QToolButton::clicked, this, [this, slot] { BtnUser1Click(slot); });
    }
    connect(window_.action(MainCommand::SetupScriptButtons), &QAction::triggered, this, [this] {
        if (showButtonsPage_)
            showButtonsPage_();
    });
    // The calls are copied, only initUserButtons is replaced, and the copy is set back, so the
    // other calls keep their values.
    TFrmMain::AutomationCalls calls = window_.automationCalls();
    calls.initUserButtons = [this] { InitUserButtons(); };
    window_.SetAutomationCalls(std::move(calls));
}

// Two rows of five, hidden until a slot is set up.
void UserButtons::BuildToolBar()
{
    toolBar_ = window_.addToolBar(QStringLiteral("User Buttons"));
    toolBar_->setObjectName(QStringLiteral("UserButtons"));
    auto* panel = new QWidget(toolBar_);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    for (int slot = 0; slot < ScriptButtons::kSlots; ++slot) {
        auto* button = new QToolButton(panel);
        // The caption comes from ButtonDigit(slot), not from the slot index itself.
        const QString digit = QString::number(ButtonDigit(slot));
        button->setObjectName(QStringLiteral("UserButton") + digit);
        button->setText(digit);
        button->setAutoRaise(true);
        // slot / 5 gives the row and slot % 5 the column: slot 7 lands in row 1, column 2.
        grid->addWidget(button, slot / kButtonsPerRow, slot % kButtonsPerRow);
        buttons_[size_t(slot)] = button;
    }
    toolBar_->addWidget(panel);
    toolBar_->hide();
}

void UserButtons::SetShowButtonsPage(std::function<void()> show)
{
    showButtonsPage_ = std::move(show);
    // The command's enabled state follows whether `show` is non-empty; passing an empty function
    // disables it again.
    window_.action(MainCommand::SetupScriptButtons)->setEnabled(bool(showButtonsPage_));
}

void UserButtons::InitUserButtons()
{
    // The file is loaded once per call, so every slot is read from the same snapshot.
    const IniFile settings = IniFile::Load(startUp_.paths().settingsFile());
    bool anySet = false;
    for (int slot = 0; slot < ScriptButtons::kSlots; ++slot) {
        const ScriptButton button = ReadButton(settings, slot);
        // A slot counts as set when its script text is non-empty; a description is not needed.
        const bool set = !button.script.isEmpty();
        QToolButton* shown = buttons_[size_t(slot)];
        QAction* item = window_.quickRunItem(slot);
        // Unset slots are hidden and disabled; their earlier hints and captions stay on the hidden
        // widgets.
        shown->setVisible(set);
        item->setVisible(set);
        item->setEnabled(set);
        if (set) {
            shown->setToolTip(ButtonHint(button.description));
            item->setText(ButtonHint(button.description));
        }
        anySet = anySet || set;
    }
    window_.quickRunMenu()->setEnabled(anySet);
    toolBar_->setVisible(anySet);
}

void UserButtons::BtnUser1Click(int slot)
{
    // The settings file is read at each press, so a slot saved since the last InitUserButtons runs
    // its new value.
    const ButtonPress press = PressedButton(ReadButton(IniFile::Load(startUp_.paths().settingsFile()), slot).script);
    // A press of any other kind runs nothing, but the status text is still cleared.
    if (press.kind == ButtonPress::Kind::CommandLink)
        parts_.RunCommandLink(press.text);
    else if (press.kind == ButtonPress::Kind::Script)
        RunScript(press.text);
    window_.SetStatusText(QString());
}

void UserButtons::RunScript(const QString& name)
{
    const QList<int> rows = window_.SelectedRows();
    // With no selected rows the script goes through RunFromCommandLine; otherwise RunOnSelected
    // receives the rows.
    if (rows.isEmpty())
        parts_.scripts().RunFromCommandLine(name);
    else
        parts_.scripts().RunOnSelected(name, rows);
}

}  // namespace kiv
