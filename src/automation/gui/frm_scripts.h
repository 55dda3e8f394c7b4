#pragma once

#include "automation/gui/scripts_window_dialogs.h"
#include "automation/scripts_window_context.h"

#include <QWidget>

class QPushButton;
class QTabWidget;

namespace kiv {

class ButtonsPage;
class EditScriptPage;
class RunProgressPanel;
class ScriptListsPage;
class SetupScriptPage;

// The window "Filters and Scripts": the scripts run on all incoming and outgoing mail, the
// user settings of a script, the script editor and the user buttons, with the filters page
// of the assistants first when one is handed in. Made once; closing only hides it, and writes
// the lists and buttons into the settings file.
class TFrmScripts : public QWidget {
    Q_OBJECT
public:
    TFrmScripts(ScriptsWindowContext context, QWidget* filtersPage, QWidget* parent = nullptr);
    ~TFrmScripts() override;

    // Folders and settings in force from now on (the program's may change after start).
    void SetContext(ScriptsWindowContext context) { context_ = std::move(context); }
    // Tests answer the questions and take the notices.
    void SetDialogs(ScriptsWindowDialogs dialogs) { dialogs_ = std::move(dialogs); }

    ScriptListsPage& scriptsPage() const { return *scripts_; }
    SetupScriptPage& setupPage() const { return *setup_; }
    EditScriptPage& editPage() const { return *edit_; }
    ButtonsPage& buttonsPage() const { return *buttons_; }
    QTabWidget& tabs() const { return *tabs_; }
    void ShowButtonsPage();

    // Fills every box of script names and the two lists from the settings file (entries
    // whose script is gone are dropped).
    void PopulateScriptNames();
    // The Buttons page from the settings file.
    void InitButtonFields();
    // Writes the two lists and the ten buttons into the settings file.
    void SaveButtonFields();

    // Where the script host reports a run's progress, whichever part of the program started it.
    void ShowRunProgress(int line, int total);

Q_SIGNALS:
    void buttonsSaved();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void JoinPages();
    void SetupScript(const QString& name);
    void EditScript(const QString& name);
    void RunNow(const QString& name);
    void ScriptSaved(const QString& name);
    void ScriptDeleted(const QString& name);
    void PlaceWindow();

    ScriptsWindowContext context_;
    ScriptsWindowDialogs dialogs_;
    QTabWidget* tabs_;
    ScriptListsPage* scripts_;
    SetupScriptPage* setup_;
    EditScriptPage* edit_;
    ButtonsPage* buttons_;
    RunProgressPanel* progress_;
    QPushButton* close_;
};

}  // namespace kiv
