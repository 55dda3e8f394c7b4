#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace kiv {

class IniFile;

// One user button: what it starts (a script name, or a command link when the text holds
// "/") and its description.
struct ScriptButton {
    QString script;
    QString description;
};

// The section "Scripts" of the settings file as the script window edits it: the scripts run
// on every incoming and outgoing message, and the ten user buttons. Slot index 0 … 9 stands
// for the buttons 1 … 9 and 0.
struct ScriptButtons {
    static constexpr int kSlots = 10;
    QStringList incoming;
    QStringList outgoing;
    std::array<ScriptButton, kSlots> slots;
};

// The digit a slot is shown with: 1 … 9, then 0.
int ButtonDigit(int slot);
QString ButtonScriptKey(int slot);  // "Button1Script" … "Button0Script"
QString ButtonDescKey(int slot);    // "Button1Desc" … "Button0Desc"

// One slot as the main window uses it: both texts trimmed, the description empty when the
// slot starts nothing.
ScriptButton ReadButton(const IniFile& settings, int slot);

// What a button shows as its hint and menu caption: the first 60 characters of the
// description.
QString ButtonHint(const QString& description);

// Reads the two lists (as written, missing scripts included) and the ten slots as
// ReadButton gives them.
ScriptButtons InitButtonFields(const IniFile& settings);

// Writes the two lists, then each slot's script and description key, in the order 1 … 9, 0,
// as they stand (not trimmed). Every value reads back unchanged.
void SaveButtonFields(IniFile& settings, const ScriptButtons& buttons);

// Writes one list of script names: its comma text inside one further pair of double quotes.
void WriteScriptList(IniFile& settings, const QString& key, const QStringList& names);

// The twenty button keys written empty, as a first run leaves them.
void ClearButtonFields(IniFile& settings);

// What pressing a button starts, from its trimmed script text: a text holding "/" is a
// command link, passed on without one leading "/"; any other text names a script.
struct ButtonPress {
    enum class Kind { Nothing, CommandLink, Script };
    Kind kind = Kind::Nothing;
    QString text;
    bool operator==(const ButtonPress&) const = default;
};
ButtonPress PressedButton(const QString& script);

}  // namespace kiv
