#pragma once

#include <QFileInfoList>
#include <QString>

namespace kiv {

// The entry attributes scripts select by, as numbers that add up. 4 (system) and 8 (volume
// label) have no counterpart here and are never set.
enum EntryAttribute : int {
    kReadOnly = 1,  // its owner may not write it
    kHidden = 2,    // the name starts with "."
    kFolder = 16,
    kArchive = 32,  // every regular file
};
constexpr int kEveryFile = 47;  // all but folders

// Whether a name matches a wildcard mask ("*" any run, "?" any one character), compared
// without regard to case. A mask ending in ".*" also takes names without an extension, so
// "*.*" takes every name.
bool WildcardMatch(const QString& name, const QString& mask);

// The entries of `folder` whose names match `mask` and which are selected by `attributes`:
// folders when it holds kFolder, other entries when they have none of the attributes or
// any of those it holds. In the order the file system gives them; at most `limit` (-1: all).
QFileInfoList MatchingEntries(const QString& folder, const QString& mask, int attributes, qsizetype limit = -1);

}  // namespace kiv
