/*
 * Checks one level of a name the user gives a mailbox or folder, and finds a name no sibling has.
 * Names are compared after case folding, so "Box" and "BOX" clash.
 */
#include "store/mailbox_names.h"

#include <QSet>

namespace kiv {
namespace {

const QString kIllegalCharacters = QStringLiteral("\\/:*?\"<>|");


QString NextCandidate(const QString& name)
{
    const QChar last = name.back();
    // The last character is replaced by its digit value plus one: "Box 0" gives "Box 1" and "Box
    // 9" gives "Box 10"; a non-digit end gives "1". The name must not be empty.
    const QString replacement = last.isDigit() ? QString::number(last.digitValue() + 1) : QStringLiteral("1");
    return name.chopped(1) + replacement;
}

}  // namespace

QString CheckLevelName(const QString& name, bool folder)
{
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return kInvalidNameHint;
    for (QChar c : name) {
        if (kIllegalCharacters.contains(c) || c.category() == QChar::Other_Control)
            return kInvalidNameHint;
    }
    // A folder may use all 255 bytes; a mailbox name leaves room for its 18-byte file suffix, so
    // it may take at most 237 UTF-8 bytes.
    const qsizetype limit = folder ? kMaxFileNameBytes : kMaxFileNameBytes - kMailboxFileSuffixBytes;
    if (name.toUtf8().size() > limit)
        return kNameTooLongHint;
    return QString();
}

QString FindUniqueName(const QStringList& siblings, const QString& name)
{
    QSet<QString> taken;
    taken.reserve(siblings.size());
    for (const QString& sibling : siblings)
        taken.insert(sibling.toCaseFolded());
    if (!taken.contains(name.toCaseFolded()))
        return name;
    // With siblings "Box" and "box 0", the name "Box" tries "Box 0" and then "Box 1", which is
    // free.
    QString candidate = !name.isEmpty() && name.back().isDigit() ? name : name + QStringLiteral(" 0");
    while (taken.contains(candidate.toCaseFolded()))
        candidate = NextCandidate(candidate);
    return candidate;
}

}  // namespace kiv
