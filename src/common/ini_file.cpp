/*
 * Parses ini text into an ordered list of sections, each holding its lines in file order, and
 * writes them back the same way, so comments and unknown lines survive a round trip. Two
 * folded-name indexes, sectionIndex_ for sections and each Section's keyIndex for keys, map a
 * trimmed, case-folded name to a position in the owning vector. Any method that inserts or erases
 * lines or sections must rebuild or update the matching index, because stored positions go stale
 * otherwise. Readers go through Find, which consults both indexes; writers go through SectionFor,
 * which appends a missing section at the end. Lines before the first section header live apart in
 * leadingLines_ and are written first.
 */
#include "common/ini_file.h"

#include "common/text_file.h"

namespace kiv {
namespace {

QString Fold(const QString& name)
{
    // Trimming before folding makes " Key " and "key" the same index entry.
    return name.trimmed().toCaseFolded();
}

QString StripQuotes(const QString& value)
{
    // Only one pair is removed, and only when both ends are quotes: "\"a\"" gives a, while "\"a"
    // stays as it is; a single '"' fails the size test, so front and back are never the same
    // character.
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
        return value.mid(1, value.size() - 2);
    return value;
}

}  // namespace

bool ParseIniInteger(const QString& text, int* value)
{
    QString t = text.trimmed();
    bool negative = false;
    // One sign is allowed before the base prefix, so "-$10" gives -16.
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.front() == u'-';
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    // A sign after the prefix, as in "0x-5" or "--5", is refused here because toLongLong would
    // accept it.
    if (t.isEmpty() || t.front() == u'-' || t.front() == u'+')
        return false;
    bool ok = false;
    // Any text toLongLong does not accept as a number in this base gives false, e.g. "12abc" or
    // "1.5".
    const qlonglong magnitude = t.toLongLong(&ok, base);
    if (!ok)
        return false;
    // Example for hexadecimal: "0xFFFFFFFF" has magnitude 4294967295, which passes the limit below
    // and is cast through quint32 to int, giving -1; "0x100000000" exceeds the limit and falls
    // through to the int range test, which refuses it.
    const qlonglong signedValue = negative ? -magnitude : magnitude;
    // Hexadecimal colours such as 0xFFFFFFFF wrap into the int range as the system's
    // colour values do; decimal values out of range are not numbers.
    if (base == 16 && magnitude <= 0xFFFFFFFFLL) {
        *value = static_cast<int>(static_cast<quint32>(signedValue));
        return true;
    }
    // Decimal values such as "2147483648" are refused here rather than wrapped.
    if (signedValue < INT_MIN || signedValue > INT_MAX)
        return false;
    *value = static_cast<int>(signedValue);
    return true;
}

// Rebuilds keyIndex from scratch after lines were inserted or erased; as in FromText, only the
// first line of a repeated key is indexed, so reads and writes reach the earliest one.
void IniFile::Section::Reindex()
{
    keyIndex.clear();
    for (qsizetype i = 0; i < static_cast<qsizetype>(lines.size()); ++i) {
        if (!lines[i].key.isEmpty() && !keyIndex.contains(Fold(lines[i].key)))
            keyIndex.insert(Fold(lines[i].key), i);
    }
}

// A missing or unreadable file reads as empty text, which yields an ini with no sections and no
// leading lines.
IniFile IniFile::Load(const QString& path)
{
    return FromText(ReadTextFile(path).text);
}

IniFile IniFile::FromText(const QString& text)
{
    IniFile ini;
    Section* current = nullptr;
    for (const QString& raw : SplitLines(text)) {
        const QString line = raw.trimmed();
        // A header is recognised on the trimmed line; "[ Mail ]" names section "Mail" because
        // SectionFor trims and folds, and a repeated header continues the earlier section instead
        // of starting a new one.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = &ini.SectionFor(line.mid(1, line.size() - 2));
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // eq > 0 excludes lines without "=" and lines that start with it, and a line starting with
        // ";" is a comment even when it holds "="; such lines keep the raw, untrimmed text so they
        // are written back unchanged.
        const bool isEntry = eq > 0 && !line.startsWith(u';');
        Line entry = isEntry ? Line{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()} : Line{QString(), raw};
        // Before any header, every line, entry or not, goes to leadingLines_ as raw text, so keys
        // there are never found by Find.
        if (!current) {
            ini.leadingLines_.append(raw);
            continue;
        }
        current->lines.push_back(entry);
        // Only the first occurrence of a key is indexed; later duplicates are kept and written
        // back but are not reached by reads or WriteString.
        if (isEntry && !current->keyIndex.contains(Fold(entry.key)))
            current->keyIndex.insert(Fold(entry.key), static_cast<qsizetype>(current->lines.size()) - 1);
    }
    return ini;
}

QStringList IniFile::ToLines() const
{
    QStringList out = leadingLines_;
    for (const Section& section : sections_) {
        // The header is written with the stored trimmed name, so "[ Mail ]" comes back as
        // "[Mail]".
        out.append(QLatin1Char('[') + section.name + QLatin1Char(']'));
        // Entry lines are rebuilt as key=value without blanks around "=", while other lines come
        // back raw.
        for (const Line& line : section.lines)
            out.append(line.key.isEmpty() ? line.value : line.key + QLatin1Char('=') + line.value);
    }
    return out;
}

bool IniFile::Save(const QString& path, QString* error, QFileDevice::Permissions permissions) const
{
    return WriteTextFile(path, ToLines(), error, permissions);
}

// The pointer points into sections_ and is valid only until sections_ next changes, since
// SectionFor may reallocate it.
const IniFile::Section* IniFile::FindSection(const QString& section) const
{
    const auto it = sectionIndex_.constFind(Fold(section));
    return it == sectionIndex_.constEnd() ? nullptr : &sections_[*it];
}

IniFile::Section* IniFile::FindSection(const QString& section)
{
    const auto it = sectionIndex_.constFind(Fold(section));
    return it == sectionIndex_.constEnd() ? nullptr : &sections_[*it];
}

// A missing section is appended at the end of the file order; the returned reference, like
// FindSection's pointers, is invalidated when the next section is added.
IniFile::Section& IniFile::SectionFor(const QString& section)
{
    if (Section* existing = FindSection(section))
        return *existing;
    sections_.push_back(Section{section.trimmed(), {}, {}});
    sectionIndex_.insert(Fold(section), static_cast<qsizetype>(sections_.size()) - 1);
    return sections_.back();
}

const IniFile::Line* IniFile::Find(const QString& section, const QString& key) const
{
    const Section* s = FindSection(section);
    if (!s)
        return nullptr;
    const auto it = s->keyIndex.constFind(Fold(key));
    return it == s->keyIndex.constEnd() ? nullptr : &s->lines[*it];
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Line* line = Find(section, key);
    // Quotes are stripped only on reading; WriteString stores the value as given.
    return line ? StripQuotes(line->value) : defaultValue;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const Line* line = Find(section, key);
    int value = 0;
    // A missing key and a value that is not a number both give the default; "\"42\"" reads as 42
    // since quotes are stripped before parsing.
    if (!line || !ParseIniInteger(StripQuotes(line->value), &value))
        return defaultValue;
    return value;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    // Any nonzero number is true, e.g. "2" or "0x10"; a non-numeric value such as "yes" gives the
    // default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // The section is created when it is missing, even before the key is looked up.
    Section& s = SectionFor(section);
    // A value is one line: a line break would start a new key.
    QString clean = value;
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    // An existing key keeps its place and spelling; only its value changes.
    const auto it = s.keyIndex.constFind(Fold(key));
    if (it != s.keyIndex.constEnd()) {
        s.lines[*it].value = clean;
        return;
    }
    // Keep new keys before trailing blank lines so that sections stay visually separated.
    qsizetype position = static_cast<qsizetype>(s.lines.size());
    // Example: lines [a=1, "", ";x", ""] give position 3, because the walk skips the last blank
    // and stops at the comment, so the new key lands after ";x".
    while (position > 0 && s.lines[position - 1].key.isEmpty() && s.lines[position - 1].value.trimmed().isEmpty())
        --position;
    s.lines.insert(s.lines.begin() + position, Line{key.trimmed(), clean});
    // Inserting shifts the positions of later lines, so the whole index is rebuilt.
    s.Reindex();
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::SectionExists(const QString& section) const
{
    return FindSection(section) != nullptr;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    return Find(section, key) != nullptr;
}

QStringList IniFile::Sections() const
{
    QStringList names;
    for (const Section& s : sections_)
        names.append(s.name);
    return names;
}

// Lists every entry line, duplicate keys included, in file order and with the stored spelling.
QStringList IniFile::Keys(const QString& section) const
{
    QStringList keys;
    if (const Section* s = FindSection(section)) {
        for (const Line& line : s->lines) {
            if (!line.key.isEmpty())
                keys.append(line.key);
        }
    }
    return keys;
}

void IniFile::EraseSection(const QString& section)
{
    const auto it = sectionIndex_.constFind(Fold(section));
    if (it == sectionIndex_.constEnd())
        return;
    sections_.erase(sections_.begin() + *it);
    // Erasing shifts the positions of every later section, so the index is rebuilt from the
    // remaining names.
    sectionIndex_.clear();
    for (qsizetype i = 0; i < static_cast<qsizetype>(sections_.size()); ++i)
        sectionIndex_.insert(Fold(sections_[i].name), i);
}

void IniFile::KeepSections(const QStringList& names)
{
    std::vector<Section> kept;
    QHash<QString, qsizetype> keptIndex;
    for (const QString& name : names) {
        const QString folded = Fold(name);
        // A name given twice, in any case, is kept once, with its first spelling.
        if (keptIndex.contains(folded))
            continue;
        // FindSection still searches the old sections_ and index here; duplicates were skipped
        // above, so no section is moved out twice.
        Section* existing = FindSection(name);
        // A named section that does not exist is created empty; an existing one brings its lines
        // and keyIndex along with the move, so no Reindex is needed.
        kept.push_back(existing ? std::move(*existing) : Section{});
        kept.back().name = name.trimmed();
        keptIndex.insert(folded, static_cast<qsizetype>(kept.size()) - 1);
    }
    // Sections that were not named are dropped here; leadingLines_ is left as it was.
    sections_ = std::move(kept);
    sectionIndex_ = std::move(keptIndex);
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    Section* s = FindSection(section);
    if (!s)
        return;
    const QString folded = Fold(key);
    // Every line with the key is erased, duplicates included, not only the indexed first one.
    std::erase_if(s->lines, [&](const Line& line) { return !line.key.isEmpty() && Fold(line.key) == folded; });
    s->Reindex();
}

}  // namespace kiv
