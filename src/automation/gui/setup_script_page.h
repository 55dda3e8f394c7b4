#pragma once

#include "automation/script_settings.h"
#include "automation/scripts_window_context.h"

#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class QPushButton;

namespace kiv {

// The page "Setup Script": the user settings of the script chosen in its box, as value rows
// (a description beside an editable box) and as buttons that open the settings' files.
class SetupScriptPage : public QWidget {
    Q_OBJECT
public:
    SetupScriptPage(const ScriptsWindowContext& context, QWidget* parent = nullptr);

    // The script set up; empty when none is.
    QString scriptName() const { return settings_.name(); }
    // A new list of names; the script set up stays chosen.
    void SetNames(const QStringList& names);
    // Chooses the script and sets it up; while a script runs the choice stays as it was.
    void ChooseScript(const QString& name);
    // Reads the settings of the chosen script again.
    void Refresh();

Q_SIGNALS:
    void editRequested(const QString& name);
    // The values were written into the script file, which now holds `lines`.
    void userDataSaved(const QString& name, const QStringList& lines);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct ValueRow {
        QLabel* label;
        QComboBox* box;
    };
    void BuildRows(QWidget* rows);
    void ChoiceChanged();
    void ShowSettings();
    void ShowValueRow(ValueRow& row, const ScriptSetting& setting);
    QStringList Entries(SettingListKind kind) const;
    void SaveValues();
    void OpenFile(int slot);

    const ScriptsWindowContext& context_;
    ScriptSettings settings_;
    QComboBox* choice_;
    QLabel* noSettings_;
    QLabel* noSettingsMore_;
    std::array<ValueRow, ScriptSettings::kSlots> values_{};
    std::array<QPushButton*, ScriptSettings::kSlots> files_{};
    QWidget* filePanel_;
};

}  // namespace kiv
