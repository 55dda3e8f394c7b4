#pragma once

#include "automation/script_buttons.h"

#include <QObject>
#include <array>
#include <functional>

class QToolBar;
class QToolButton;

namespace kiv {

class JunkItems;
class ProgramParts;
class StartUp;
class TFrmMain;

// The ten user buttons of the main window: a small tool bar of digit buttons in two rows of
// five and the items of "Script &Quick Run", each shown for a slot of the settings' [Scripts]
// section that starts something, with the slot's description as hint and caption. A press
// reads its slot from the settings file at that moment and runs the command link or the
// script it names: on the selected messages, or on a new empty message when none is
// selected. "&Setup Script Buttons..." shows the window that edits the slots. The junk items
// of the message list are joined here too.
class UserButtons : public QObject {
    Q_OBJECT
public:
    UserButtons(ProgramParts& parts, TFrmMain& window, StartUp& startUp);

    // What "&Setup Script Buttons..." shows; the command stays disabled while there is none.
    void SetShowButtonsPage(std::function<void()> show);
    JunkItems& junkItems() { return *junkItems_; }

public Q_SLOTS:
    // Shows the slots as the settings file holds them now: at start and after each save.
    void InitUserButtons();
    // A press of the button or the menu item of a slot (0 … 9).
    void BtnUser1Click(int slot);

private:
    void BuildToolBar();
    void RunScript(const QString& name);

    ProgramParts& parts_;
    TFrmMain& window_;
    StartUp& startUp_;
    QToolBar* toolBar_ = nullptr;
    std::array<QToolButton*, ScriptButtons::kSlots> buttons_{};
    std::function<void()> showButtonsPage_;
    JunkItems* junkItems_ = nullptr;
};

}  // namespace kiv
