#pragma once

#include <QString>
#include <QStringList>

namespace kiv {

// Names the user gives to mailboxes and folders, one level of the tree at a time.

// What every file of a mailbox adds to its name on disk at most: ".dat", then what an atomic
// write puts after it while it runs (".kivtmp-" and six characters).
constexpr qsizetype kMailboxFileSuffixBytes = 18;
// The longest file name the file systems take, in bytes.
constexpr qsizetype kMaxFileNameBytes = 255;

inline const QString kInvalidNameHint =
    QStringLiteral("Invalid filename!\rPlease do not use characters: \\/:*?\"<>|");
inline const QString kNameTooLongHint = QStringLiteral("Invalid filename!\rThe name is too long.");

// The hint for a name that cannot be a mailbox (or, with `folder`, a folder) of one level, or
// an empty string: no characters of "\/:*?"<>|", no control characters, not "." or "..",
// not empty, and short enough that each of its files' names stays within 255 bytes.
QString CheckLevelName(const QString& name, bool folder);

// The name itself when no sibling has it (compared without regard to case); otherwise the
// first free one of: the name (when it ends in a digit) or the name + " 0", then each time
// the last character replaced by its digit plus one ("9" by "10"), or by "1" when it is no
// digit.
QString FindUniqueName(const QStringList& siblings, const QString& name);

}  // namespace kiv
