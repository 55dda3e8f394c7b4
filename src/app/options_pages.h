#pragma once

#include "app/settings.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kiv {

class IniFile;
struct SettingKey;

// One key of kivmail.ini as the options window shows it. Colours are integers in the file;
// `colour` says to edit them with a colour button.
struct OptionField {
    QString section;
    QString key;
    QString label;
    bool colour = false;
};

// A page of the options window: its title, its depth in the page tree (0 for the root) and
// the keys it edits.
struct OptionsPage {
    QString title;
    int depth = 0;
    QList<OptionField> fields;
};

// The pages in tree order.
const QList<OptionsPage>& OptionsPages();

// The key table's entry of a field; null when the table has no such key.
const SettingKey* FindSettingKey(const QString& section, const QString& key);

// The page a key selects: starting at the first page, step in tree order until the
// lower-cased title begins with the lower-cased key. A key that no title begins with ends on
// the last page.
int PageIndexForKey(const QStringList& titles, const QString& key);

// What the window edits: every key as the file holds it, with the values the running
// program keeps for the keys it loaded.
Settings OptionsWorkingCopy(const Settings& running, const IniFile& file);

// After OK: the running program takes over the values of the keys that shutdown saves, so
// that they count at once and are saved with the rest. The other keys live in the file only.
void AdoptOptions(const Settings& edited, Settings& running);

// Writes the keys of the options window into the file.
bool SaveOptions(const QString& settingsFile, const Settings& edited, QString* error = nullptr);

// Stores whether the guide shows at start (`ShowGuide` of [Program]).
bool SaveShowGuide(const QString& settingsFile, bool show, QString* error = nullptr);

}  // namespace kiv
