/*
 * Splits server reply lines into blank-separated words, cutting one word at a time.
 */
#include "mime/reply_words.h"

namespace kiv {

QString GetReplyWord(const QString& line, int n, bool firstOnly)
{
    QString rest = line.trimmed();
    for (int i = 0; i < n; ++i) {
        const qsizetype blank = rest.indexOf(u' ');
        if (blank < 0)
            return {};
        // Trimming after each cut makes a run of blanks one separator: "+OK  2 320" with n 1 gives
        // "2".
        rest = rest.mid(blank + 1).trimmed();
    }
    if (!firstOnly)
        return rest;
    const qsizetype blank = rest.indexOf(u' ');
    return blank < 0 ? rest : rest.left(blank);
}

qint64 GetReplyNumber(const QString& line, int n)
{
    bool ok = false;
    const qint64 number = GetReplyWord(line, n, true).toLongLong(&ok);
    return ok ? number : -1;
}

}  // namespace kiv
