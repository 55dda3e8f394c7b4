/*
 * Manages user-named ".txt" files in one folder through a single name check, and reads such files
 * up to a byte limit. IsValidTextFileName is the gate for everything else. TextFilePath refuses a
 * name that fails the check, and WriteNamedTextFile turns that refusal into InvalidFileNameText.
 * ListTextFileNames drops files whose names fail the check, so every name it returns can be passed
 * back to TextFilePath.
 */
#include "compose/named_text_files.h"

#include "common/text_file.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace kiv {

namespace {

const QString kForbidden = QStringLiteral("\\/:*?\"<>|");
const QString kExtension = QStringLiteral(".txt");

}  // namespace

QString InvalidFileNameText()
{
    return QStringLiteral("Invalid filename! Cannot use ") + kForbidden;
}

bool IsValidTextFileName(const QString& name)
{
    // A name made only of blanks counts as blank. ".." is refused anywhere in the name, for
    // example "a..b", not only as a whole name.
    if (name.trimmed().isEmpty() || name.contains(QStringLiteral("..")))
        return false;
    return std::none_of(name.cbegin(), name.cend(),
                        [](QChar c) { return c.unicode() < 0x20 || c == u'\x7f' || kForbidden.contains(c); });
}

QStringList ListTextFileNames(const QString& folder)
{
    QStringList names;
    const QDir dir(folder);
    for (const QString& file : dir.entryList(QDir::Files)) {
        // The extension match ignores case, so "Sig.TXT" is listed as "Sig".
        if (!file.endsWith(kExtension, Qt::CaseInsensitive))
            continue;
        const QString name = file.chopped(kExtension.size());
        if (IsValidTextFileName(name))
            names.append(name);
    }
    // The sort ignores case, so "alpha", "Beta", "gamma" stay in that order instead of upper case
    // coming first.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

std::optional<QString> TextFilePath(const QString& folder, const QString& name)
{
    if (!IsValidTextFileName(name))
        return std::nullopt;
    return QDir(folder).filePath(name + kExtension);
}

bool WriteNamedTextFile(const QString& folder, const QString& name, const QByteArray& bytes, QString* error)
{
    const std::optional<QString> path = TextFilePath(folder, name);
    if (!path) {
        if (error)
            *error = InvalidFileNameText();
        return false;
    }
    // The folder is created first, so the first save into a folder that does not yet exist can
    // succeed. mkpath also succeeds when the folder already exists.
    QDir().mkpath(folder);
    return WriteFileAtomically(*path, bytes, error);
}

std::optional<QString> ReadTextFileLimited(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(maxBytes);
    // atEnd is false when bytes remain past maxBytes. Example: with maxBytes 10 and
    // "abc\ndefghijklm", "abc\n" (4 bytes) is kept. A first line longer than the limit gives empty
    // text.
    if (!file.atEnd()) {
        // Keep whole lines only, so a character is never cut in half.
        const qsizetype lastLineEnd = bytes.lastIndexOf('\n');
        bytes.truncate(lastLineEnd < 0 ? 0 : lastLineEnd + 1);
    }
    return DecodeLegacyText(bytes);
}

}  // namespace kiv
