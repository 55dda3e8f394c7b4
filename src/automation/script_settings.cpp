/*
 * Reads a script file's lines and picks out the `external` lines that fill four value slots and
 * four file slots, then writes edited values back into those lines and the file. SetupScript
 * resets the object, keeps the file's lines and fills the slots; only value slots then have their
 * list markers removed. SaveUserField rewrites lines_ in memory only, and SaveUserData also
 * updates values_ and writes lines_ out. SetupScript has to run first, because name_ and lines_
 * come from it.
 */
#include "automation/script_settings.h"

#include "automation/script_lexer.h"
#include "automation/script_names.h"
#include "automation/script_run.h"
#include "common/text_file.h"

#include <QFileInfo>

namespace kiv {
namespace {

const QString kExternal = QStringLiteral("external");
const QString kValuePrefix = QStringLiteral("$userdata");
const QString kFilePrefix = QStringLiteral("$userfile");

// The markers in the order they are searched for.
constexpr std::array kMarkedKinds{SettingListKind::Mailboxes, SettingListKind::Bool, SettingListKind::Accounts,
                                  SettingListKind::Headers};

// Slots count from 0 but variables from 1: slot 0 with kValuePrefix gives "$userdata1".
QString Variable(const QString& prefix, int slot) { return prefix + QString::number(slot + 1); }

QString Escaped(QString text)
{
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'"', QStringLiteral("\\\""));
    return text;
}

// Removes the first occurrence of each marker from the description; the kind is that of the
// last marker found.
void TakeMarkers(ScriptSetting& setting)
{
    // Each marker is searched once, so a second copy of the same marker stays in the text. With
    // both "%bool%" and "%headers%" present, both are removed and the kind is Headers, because
    // Headers is searched later.
    for (SettingListKind kind : kMarkedKinds) {
        const qsizetype at = setting.description.indexOf(ListMarker(kind), 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        setting.description.remove(at, ListMarker(kind).size());
        setting.kind = kind;
    }
}

bool IsExternalLineOf(const QStringList& words, const QString& variable)
{
    // Unlike ReadSettingLine, the variable must equal the whole second word and not just begin
    // with it, and the tokens are compared as they stand.
    return words.size() == 4 && words[0].compare(kExternal, Qt::CaseInsensitive) == 0
           && words[1].compare(variable, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString ListMarker(SettingListKind kind)
{
    switch (kind) {
    case SettingListKind::Mailboxes: return QStringLiteral("%mailboxes%");
    case SettingListKind::Bool: return QStringLiteral("%bool%");
    case SettingListKind::Accounts: return QStringLiteral("%accounts%");
    case SettingListKind::Headers: return QStringLiteral("%headers%");
    case SettingListKind::None: break;
    }
    return {};
}

QString SettingLine(const QString& variable, const QString& description, const QString& value)
{
    return QStringLiteral("External ") + variable.toLower() + QStringLiteral(" \"") + Escaped(description)
           + QStringLiteral("\" \"") + Escaped(value) + u'"';
}

QString SettingFileName(const QString& value) { return QFileInfo(QString(value).replace(u'\\', u'/')).fileName(); }

void ScriptSettings::SetupScript(const QString& scriptFolder, const QString& name)
{
    *this = ScriptSettings();
    // An empty name skips reading altogether, and the result then counts as a missing file.
    const TextFileRead read = name.isEmpty() ? TextFileRead() : ReadTextFile(ScriptFile(scriptFolder, name));
    if (!read.exists)
        return;
    name_ = name;
    lines_ = SplitLines(read.text);
    for (const QString& line : lines_) {
        QStringList words = GetTokens(line);
        // Words are processed the way a script run would process them before the line is matched,
        // so the description and value are stored processed.
        for (QString& word : words)
            word = ScriptRun::ProcessString(word);
        ReadSettingLine(words);
    }
    // Only value slots are searched for markers; file settings keep their description as read.
    for (ScriptSetting& setting : values_)
        if (setting.present)
            TakeMarkers(setting);
}

// A line of four words "external", a variable that begins with a setting's name, a
// description and a value fills that setting; the file settings are tried first, the
// highest number first.
void ScriptSettings::ReadSettingLine(const QStringList& words)
{
    if (words.size() != 4 || words[0].compare(kExternal, Qt::CaseInsensitive) != 0)
        return;
    const QString variable = words[1].toLower();
    // The pair's pointer picks the array to fill. A later line for the same slot overwrites the
    // earlier one, and "$userdata10" still fills slot 0 because only the beginning is matched.
    for (auto [prefix, slots] : {std::pair{kFilePrefix, &files_}, std::pair{kValuePrefix, &values_}})
        for (int slot = kSlots - 1; slot >= 0; --slot)
            if (variable.startsWith(Variable(prefix, slot))) {
                (*slots)[slot] = ScriptSetting{true, words[2], words[3], SettingListKind::None};
                // One line fills at most one slot.
                return;
            }
}

bool ScriptSettings::HasSettings() const
{
    const auto present = [](const ScriptSetting& setting) { return setting.present; };
    return std::any_of(values_.begin(), values_.end(), present) || std::any_of(files_.begin(), files_.end(), present);
}

void ScriptSettings::SaveUserField(const QString& variable, const QString& description, SettingListKind kind,
                                   const QString& value)
{
    // The marker goes back onto the end of the description, so the kind survives a reload;
    // SetupScript strips it again.
    const QString line = SettingLine(variable, description + ListMarker(kind), value);
    bool replaced = false;
    // Every matching line is replaced, not only the first one, so duplicates all end up holding
    // the same line.
    for (QString& existing : lines_)
        if (IsExternalLineOf(GetTokens(existing), variable)) {
            existing = line;
            replaced = true;
        }
    if (!replaced)
        lines_.prepend(line);
}

bool ScriptSettings::SaveUserData(const QString& scriptFolder, const std::array<QString, kSlots>& values)
{
    for (int slot = 0; slot < kSlots; ++slot)
        if (values_[slot].present) {
            values_[slot].value = values[slot];
            SaveUserField(Variable(kValuePrefix, slot), values_[slot].description, values_[slot].kind, values[slot]);
        }
    // With no script set up this returns true without writing, although values_ has still been
    // updated.
    return name_.isEmpty() || WriteTextFile(ScriptFile(scriptFolder, name_), lines_);
}

}  // namespace kiv
