#pragma once

#include "automation/gui/scripts_window_dialogs.h"
#include "automation/script_save_guard.h"
#include "automation/scripts_window_context.h"

#include <QWidget>

class QAction;
class QComboBox;
class QFont;
class QPlainTextEdit;
class QTabWidget;

namespace kiv {

class DebugColumns;

// The page "Edit Script": the script editor with its name box, saving, deleting and dry runs,
// and the variables of the last dry run on its "Debug" page.
class EditScriptPage : public QWidget {
    Q_OBJECT
public:
    EditScriptPage(const ScriptsWindowContext& context, const ScriptsWindowDialogs& dialogs,
                   QWidget* parent = nullptr);

    // The script the editor holds; empty for a new one.
    const QString& scriptName() const { return scriptName_; }
    QPlainTextEdit& editor() const { return *editor_; }
    void SetNames(const QStringList& names);
    void SetEditorFont(const QFont& font);

    // True when nothing unsaved would be lost; otherwise the notice shows and the next call
    // passes.
    bool QueryScriptSave();
    // Takes the script into the editor unless unsaved text is in the way: the name goes into
    // the name box, the file is loaded when it is another script. False when refused.
    bool OpenScript(const QString& name);
    // The script file was changed elsewhere and now holds `lines`.
    void ShowSavedLines(const QStringList& lines);

    void Save();
    void Delete();
    void DryRunScript();

Q_SIGNALS:
    // A script file came or went: the lists and the boxes of names are to be written and
    // filled again.
    void scriptListChanged();
    void scriptSaved(const QString& name);
    void scriptDeleted(const QString& name);
    void runStarting(const QString& name);

private:
    void NameChosen(const QString& name);
    void Load(const QString& name);
    bool Write(const QString& name);
    void ShowEditorMenu(const QPoint& at);
    void ShowHelp();

    const ScriptsWindowContext& context_;
    const ScriptsWindowDialogs& dialogs_;
    ScriptSaveGuard guard_;
    QString scriptName_;
    QComboBox* name_;
    QTabWidget* tabs_;
    QPlainTextEdit* editor_;
    DebugColumns* debug_;
    QAction* save_;
    QAction* help_;
};

}  // namespace kiv
