/*
 * Finds installed Hunspell dictionaries, picks one for a language, and checks text against it.
 * SpellChecker owns one Hunspell instance, set by Load. Until a Load succeeds, Check accepts every
 * word and Suggest and CheckLine return nothing. CheckText splits text at line feeds and hands
 * each line to CheckLine, which skips quoted lines and walks word boundaries. Each misspelling's
 * position is then shifted to an offset in the whole text.
 */
#include "compose/spell_checker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextBoundaryFinder>

#include <hunspell.hxx>

#include <algorithm>

namespace kiv {
namespace {

// Words longer than this are not looked up: no language has them, and the dictionary's
// suggestions grow steeply with length.
constexpr qsizetype kLongestWord = 64;

// "English (United States)" for "en_US"; the code itself when the locale does not know it.
QString LanguageName(const QString& code)
{
    const QLocale locale(code);
    // A code the locale cannot read maps to the C locale, so the raw code is shown instead.
    if (locale.language() == QLocale::C)
        return code;
    QString name = QLocale::languageToString(locale.language());
    // A territory is named only when the code has a separator. "de" stays "German", while "de_DE"
    // becomes "German (Germany)".
    if (code.contains(u'_') || code.contains(u'-'))
        name += QStringLiteral(" (%1)").arg(QLocale::territoryToString(locale.territory()));
    return name;
}

bool IsWordToCheck(QStringView word)
{
    if (word.isEmpty() || !word.front().isLetter())
        return false;
    // "2nd" and "mp3" are therefore never looked up and count as correct.
    return std::none_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
}

}  // namespace

QString SystemDictionaryFolder()
{
    return QStringLiteral("/usr/share/hunspell");
}

QList<SpellDictionary> InstalledDictionaries(const QString& folder)
{
    QList<SpellDictionary> found;
    const QDir dir(folder);
    for (const QFileInfo& aff : dir.entryInfoList({QStringLiteral("*.aff")}, QDir::Files | QDir::Readable)) {
        // A dictionary needs both files with the same base name; an ".aff" without a readable
        // ".dic" is skipped.
        const QString dic = dir.filePath(aff.completeBaseName() + QStringLiteral(".dic"));
        if (!QFileInfo(dic).isReadable())
            continue;
        found.append({aff.completeBaseName(), LanguageName(aff.completeBaseName()), aff.filePath(), dic});
    }
    // Sorting is by display name, not by language code.
    std::sort(found.begin(), found.end(),
              [](const SpellDictionary& a, const SpellDictionary& b) { return a.name < b.name; });
    return found;
}

std::optional<SpellDictionary> PickDictionary(const QList<SpellDictionary>& dictionaries, const QString& language)
{
    if (dictionaries.isEmpty())
        return std::nullopt;
    // The part before the underscore; for "en_GB" an "en_US" dictionary counts as the same
    // language.
    const QString base = language.section(u'_', 0, 0);
    const SpellDictionary* sameLanguage = nullptr;
    for (const SpellDictionary& dictionary : dictionaries) {
        if (dictionary.language.compare(language, Qt::CaseInsensitive) == 0)
            return dictionary;
        // Only the first same-language match is remembered, and an exact match later in the list
        // still wins.
        if (!sameLanguage && dictionary.language.section(u'_', 0, 0).compare(base, Qt::CaseInsensitive) == 0)
            sameLanguage = &dictionary;
    }
    return sameLanguage ? *sameLanguage : dictionaries.front();
}

bool IsQuotedLine(QStringView line, const QString& quoteText)
{
    return !quoteText.isEmpty() && line.startsWith(quoteText);
}

SpellChecker::SpellChecker() = default;
SpellChecker::~SpellChecker() = default;

bool SpellChecker::Load(const SpellDictionary& dictionary)
{
    // The old dictionary is dropped first, so a failed Load leaves the checker with none.
    hunspell_.reset();
    language_.clear();
    if (!QFileInfo(dictionary.affixFile).isReadable() || !QFileInfo(dictionary.wordFile).isReadable())
        return false;
    hunspell_ = std::make_unique<Hunspell>(QFile::encodeName(dictionary.affixFile).constData(),
                                           QFile::encodeName(dictionary.wordFile).constData());
    // Any encoding the dictionary declares other than UTF-8 is handled as Latin-1 by Encode and
    // Decode.
    utf8_ = QString::fromStdString(hunspell_->get_dict_encoding()).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
    language_ = dictionary.language;
    return true;
}

std::string SpellChecker::Encode(const QString& word) const
{
    return utf8_ ? word.toStdString() : word.toLatin1().toStdString();
}

QString SpellChecker::Decode(const std::string& word) const
{
    return utf8_ ? QString::fromStdString(word) : QString::fromLatin1(word.data(), qsizetype(word.size()));
}

bool SpellChecker::Check(const QString& word) const
{
    // Ignored words match exactly, including case.
    if (!hunspell_ || !IsWordToCheck(word) || word.size() > kLongestWord || ignored_.contains(word))
        return true;
    return hunspell_->spell(Encode(word));
}

QStringList SpellChecker::Suggest(const QString& word) const
{
    QStringList suggestions;
    // Only the length limit applies here, so ignored words and words with digits still get
    // suggestions.
    if (!hunspell_ || word.size() > kLongestWord)
        return suggestions;
    for (const std::string& suggestion : hunspell_->suggest(Encode(word)))
        suggestions.append(Decode(suggestion));
    return suggestions;
}

void SpellChecker::Ignore(const QString& word)
{
    ignored_.insert(word);
}

QList<Misspelling> SpellChecker::CheckLine(QStringView line, const QString& quoteText) const
{
    QList<Misspelling> wrong;
    if (!hunspell_ || IsQuotedLine(line, quoteText))
        return wrong;
    const QString text = line.toString();
    // Boundaries also fall around spaces and punctuation. Only a span ending at an EndOfItem
    // boundary is taken as a word, and start moves to every boundary.
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    qsizetype start = 0;
    while (words.toNextBoundary() >= 0) {
        const qsizetype end = words.position();
        const QString word = text.mid(start, end - start);
        if (words.boundaryReasons().testFlag(QTextBoundaryFinder::EndOfItem) && !Check(word))
            wrong.append({start, end - start, word});
        start = end;
    }
    return wrong;
}

QList<Misspelling> SpellChecker::CheckText(const QString& text, const QString& quoteText) const
{
    QList<Misspelling> wrong;
    qsizetype lineStart = 0;
    // The <= makes the text after the last line feed a line too, even when it is empty. Each step
    // moves lineStart past one '\n', so the loop ends after that last line.
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
        // The CR of a CR LF line end is not checked as part of the line.
        if (line.endsWith(u'\r'))
            line.chop(1);
        for (Misspelling& m : CheckLine(line, quoteText)) {
            // CheckLine counts from the line's start; adding lineStart gives the offset in the
            // whole text.
            m.position += lineStart;
            wrong.append(m);
        }
        lineStart = lineEnd + 1;
    }
    return wrong;
}

}  // namespace kiv
