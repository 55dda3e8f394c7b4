#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QWidget;

namespace kiv {

class ProgramScripts;
class StartUp;
class TFrmMain;
class TFrmScripts;

// The "Filters and Scripts" window joined to the program: made at start, shown by its menu
// command (F4), fed with the folders of the settings in force, and told of every script run
// through the script host's progress. Its place is saved with the other windows' at the end.
class ScriptsWindowJoin : public QObject {
    Q_OBJECT
public:
    // `filtersPage` becomes the window's first page when given; `showDragDropOptions` opens
    // the options window on its "Drag and Drop" panel.
    ScriptsWindowJoin(TFrmMain& window, StartUp& startUp, ProgramScripts& scripts, QWidget* filtersPage,
                      std::function<void()> showDragDropOptions);
    ~ScriptsWindowJoin() override;

    TFrmScripts& scriptsWindow() const { return *frm_; }
    void ShowWindow();
    // Shows the window on its page of user buttons.
    void ShowButtonsPage();

Q_SIGNALS:
    // The lists and the buttons were written into the settings file.
    void buttonsSaved();

private:
    void UpdateContext();

    TFrmMain& window_;
    StartUp& startUp_;
    ProgramScripts& scripts_;
    std::function<void()> showDragDropOptions_;
    std::unique_ptr<TFrmScripts> frm_;
    bool shown_ = false;
};

}  // namespace kiv
