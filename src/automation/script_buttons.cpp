/*
 * Reads and writes the Scripts section of the settings file: the incoming and outgoing script
 * lists and ten button slots, each slot under a script key and a description key named by its
 * digit. Reading trims the texts, while writing keeps them as they stand and adds quotes so that
 * the file's quote stripping gives them back. PressedButton turns a slot's script text into what a
 * press starts.
 */
#include "automation/script_buttons.h"

#include "common/comma_text.h"
#include "common/ini_file.h"

namespace kiv {
namespace {

const QString kSection = QStringLiteral("Scripts");
constexpr qsizetype kHintLength = 60;

QString ButtonKey(int slot, QLatin1StringView kind)
{
    return QStringLiteral("Button") + QString::number(ButtonDigit(slot)) + kind;
}

// The settings file drops one pair of surrounding double quotes when reading, so a value
// that has such a pair of its own gets one more.
QString KeptAsWritten(const QString& value)
{
    const bool quoted = value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"');
    // A value wrapped in its own pair of quotes gets a second pair, which reading strips; a lone
    // quote character is too short to count as a pair.
    return quoted ? u'"' + value + u'"' : value;
}

void WriteSlots(IniFile& settings, const std::array<ScriptButton, ScriptButtons::kSlots>& slots)
{
    for (int slot = 0; slot < ScriptButtons::kSlots; ++slot) {
        settings.WriteString(kSection, ButtonScriptKey(slot), KeptAsWritten(slots[slot].script));
        settings.WriteString(kSection, ButtonDescKey(slot), KeptAsWritten(slots[slot].description));
    }
}

}  // namespace

// The last slot, 9, gives (9 + 1) % 10 = 0, so it shows as 0.
int ButtonDigit(int slot) { return (slot + 1) % ScriptButtons::kSlots; }

QString ButtonScriptKey(int slot) { return ButtonKey(slot, QLatin1StringView("Script")); }

QString ButtonDescKey(int slot) { return ButtonKey(slot, QLatin1StringView("Desc")); }

ScriptButton ReadButton(const IniFile& settings, int slot)
{
    ScriptButton button;
    button.script = settings.ReadString(kSection, ButtonScriptKey(slot), QString()).trimmed();
    // The description is read only for a slot with a script, so a slot without one gets an empty
    // description even when its key holds text.
    if (!button.script.isEmpty())
        button.description = settings.ReadString(kSection, ButtonDescKey(slot), QString()).trimmed();
    return button;
}

QString ButtonHint(const QString& description) { return description.left(kHintLength); }

ScriptButtons InitButtonFields(const IniFile& settings)
{
    ScriptButtons buttons;
    buttons.incoming = FromCommaText(settings.ReadString(kSection, QStringLiteral("Incoming"), QString()));
    buttons.outgoing = FromCommaText(settings.ReadString(kSection, QStringLiteral("Outgoing"), QString()));
    for (int slot = 0; slot < ScriptButtons::kSlots; ++slot)
        buttons.slots[slot] = ReadButton(settings, slot);
    return buttons;
}

void WriteScriptList(IniFile& settings, const QString& key, const QStringList& names)
{
    // The outer quotes are the pair the settings file drops on reading.
    settings.WriteString(kSection, key, u'"' + ToCommaText(names) + u'"');
}

void SaveButtonFields(IniFile& settings, const ScriptButtons& buttons)
{
    WriteScriptList(settings, QStringLiteral("Incoming"), buttons.incoming);
    WriteScriptList(settings, QStringLiteral("Outgoing"), buttons.outgoing);
    WriteSlots(settings, buttons.slots);
}

// A default array gives empty strings for all twenty keys.
void ClearButtonFields(IniFile& settings) { WriteSlots(settings, {}); }

ButtonPress PressedButton(const QString& script)
{
    if (script.isEmpty())
        return {};
    if (!script.contains(u'/'))
        return {ButtonPress::Kind::Script, script};
    // For example "/open" becomes the link "open", while "a/b" is passed on unchanged.
    return {ButtonPress::Kind::CommandLink, script.startsWith(u'/') ? script.mid(1) : script};
}

}  // namespace kiv
