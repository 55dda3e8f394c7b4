#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace kiv {

// The list a value setting offers to choose from, named by a marker in its description.
enum class SettingListKind { None, Mailboxes, Bool, Accounts, Headers };

// The marker of a kind ("%mailboxes%", …); empty for None.
QString ListMarker(SettingListKind kind);

// One user setting of a script, from its `external` line.
struct ScriptSetting {
    bool present = false;
    QString description;  // markers removed
    QString value;
    SettingListKind kind = SettingListKind::None;  // value settings only
};

// The setting line the program writes for a setting: the variable in lower case, the
// description and the value in double quotes, with backslashes and double quotes escaped
// so that the line reads back unchanged.
QString SettingLine(const QString& variable, const QString& description, const QString& value);

// The user settings of one script: the eight `external` variables "$userdata1" … "$userdata4"
// (values) and "$userfile1" … "$userfile4" (files of the mail folder), read from the script
// file and written back into it.
class ScriptSettings {
public:
    static constexpr int kSlots = 4;

    // Loads the settings of script `name` (scriptFolder + name + ".kiv"); a missing file or
    // an empty name leaves no script and no settings.
    void SetupScript(const QString& scriptFolder, const QString& name);

    const QString& name() const { return name_; }
    const QStringList& lines() const { return lines_; }
    // Slot 0 … 3 stands for "$userdata1" … "$userdata4" and "$userfile1" … "$userfile4".
    const ScriptSetting& valueSetting(int slot) const { return values_[slot]; }
    const ScriptSetting& fileSetting(int slot) const { return files_[slot]; }
    bool HasSettings() const;

    // Replaces every `external` line of the variable by its setting line (a comment on it is
    // lost), or inserts the setting line as the first line when there is none.
    void SaveUserField(const QString& variable, const QString& description, SettingListKind kind, const QString& value);

    // Writes the edited values of the present value slots (values[slot]) into the lines and
    // the lines back to the script file, atomically. False when the file could not be written;
    // nothing is written when no script is set up.
    bool SaveUserData(const QString& scriptFolder, const std::array<QString, kSlots>& values);

private:
    void ReadSettingLine(const QStringList& words);

    QString name_;
    QStringList lines_;
    std::array<ScriptSetting, kSlots> values_;
    std::array<ScriptSetting, kSlots> files_;
};

// The file a file setting names: only the file name part of its value counts.
QString SettingFileName(const QString& value);

}  // namespace kiv
