#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Hunspell;

namespace kiv {

// An installed Hunspell dictionary: its language code ("en_US"), the language's name as the
// user reads it ("English (United States)") and its two files.
struct SpellDictionary {
    QString language;
    QString name;
    QString affixFile;
    QString wordFile;
};

// Where the system keeps its Hunspell dictionaries.
QString SystemDictionaryFolder();

// The dictionaries of a folder (pairs of ".aff" and ".dic" files), sorted by name.
QList<SpellDictionary> InstalledDictionaries(const QString& folder = SystemDictionaryFolder());

// The dictionary for a language code: the exact one, else one of the same language, else the
// first; nothing when the list is empty.
std::optional<SpellDictionary> PickDictionary(const QList<SpellDictionary>& dictionaries, const QString& language);

// A word the checker does not know, as a place in the checked text.
struct Misspelling {
    qsizetype position = 0;
    qsizetype length = 0;
    QString word;
};

// Whether a line is quoted text: it begins with the quote marker (an empty marker quotes
// nothing).
bool IsQuotedLine(QStringView line, const QString& quoteText);

// Checks words against one dictionary, plus the words the user chose to ignore in this
// session. Quoted lines are skipped.
class SpellChecker {
public:
    SpellChecker();
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // False, and no dictionary, when its files cannot be read.
    bool Load(const SpellDictionary& dictionary);
    bool loaded() const { return hunspell_ != nullptr; }
    const QString& language() const { return language_; }

    // True for known words, ignored words, and anything that is no word to check (numbers,
    // very long runs) so that hostile text cannot make the checker slow.
    bool Check(const QString& word) const;
    QStringList Suggest(const QString& word) const;
    // "Ignore All": the word counts as known until the checker is destroyed.
    void Ignore(const QString& word);

    // The unknown words of one line; none when the line is quoted.
    QList<Misspelling> CheckLine(QStringView line, const QString& quoteText) const;
    // The unknown words of a text, positions counted from its start.
    QList<Misspelling> CheckText(const QString& text, const QString& quoteText) const;

private:
    std::string Encode(const QString& word) const;
    QString Decode(const std::string& word) const;

    std::unique_ptr<Hunspell> hunspell_;
    QString language_;
    bool utf8_ = true;
    QSet<QString> ignored_;
};

}  // namespace kiv
