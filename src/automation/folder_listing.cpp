/*
 * Lists the entries of a folder by a case-insensitive wildcard mask and by attribute numbers in
 * the script language's scheme. MatchingEntries walks the folder, WildcardMatch tests each name,
 * and each entry's Qt file details are turned into attribute bits that decide whether it is kept.
 * Hidden and system entries are read too, so the attribute number alone decides what is returned.
 */
#include "automation/folder_listing.h"

#include <QDirIterator>

namespace kiv {

namespace {

// Comparing the case-folded forms makes "A" match "a" and also letters outside ASCII.
bool SameLetter(QChar a, QChar b) { return a == b || a.toCaseFolded() == b.toCaseFolded(); }

// Greedy matching that goes back only to the last "*": time grows with the product of the
// two lengths at worst, whatever the mask.
bool MatchFrom(QStringView name, QStringView mask)
{
    // starMask holds the position of the last "*" in the mask and starName the name position it
    // started at; on a mismatch the star takes one more name character and matching resumes after
    // it.
    qsizetype n = 0, m = 0, starMask = -1, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == u'?' || SameLetter(mask[m], name[n]))) {
            ++m;
            ++n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left at the end of the mask match the empty rest, so "ab" matches "ab*".
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

int AttributesOf(const QFileInfo& entry)
{
    int attributes = 0;
    if (!(entry.permissions() & QFileDevice::WriteOwner))
        attributes |= kReadOnly;
    if (entry.fileName().startsWith(u'.'))
        attributes |= kHidden;
    // Entries that are neither folders nor regular files get only the read-only and hidden bits,
    // possibly none.
    if (entry.isDir())
        attributes |= kFolder;
    else if (entry.isFile())
        attributes |= kArchive;
    return attributes;
}

bool Selected(const QFileInfo& entry, int wanted)
{
    const int attributes = AttributesOf(entry);
    if (attributes & kFolder)
        return wanted & kFolder;
    // An entry with no bits at all is always taken; otherwise it needs a bit in common with
    // `wanted`. Example: wanted 2 takes ".cfg" but not a writable "a.txt", whose only bit is 32.
    return attributes == 0 || (attributes & wanted) != 0;
}

}  // namespace

bool WildcardMatch(const QString& name, const QString& mask)
{
    if (MatchFrom(name, mask))
        return true;
    // Dropping the trailing ".*" lets "*.*" match "readme" through "*", and "notes.*" match
    // "notes".
    return mask.endsWith(QLatin1String(".*")) && MatchFrom(name, QStringView(mask).chopped(2));
}

QFileInfoList MatchingEntries(const QString& folder, const QString& mask, int attributes, qsizetype limit)
{
    QFileInfoList entries;
    // "." and ".." are left out, so they never appear in a script's listing.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // With the default limit -1 the size never equals it, so every entry is read.
    while (it.hasNext() && entries.size() != limit) {
        const QFileInfo entry = it.nextFileInfo();
        if (WildcardMatch(entry.fileName(), mask) && Selected(entry, attributes))
            entries.append(entry);
    }
    return entries;
}

}  // namespace kiv
