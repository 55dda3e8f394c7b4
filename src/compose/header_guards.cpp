/*
 * Guards user text bound for headers: SingleLine flattens values, and IsUsableCustomHeaderName
 * checks a custom field name.
 */
#include "compose/header_guards.h"

#include "store/private_headers.h"

namespace kiv {

QString SingleLine(QString value)
{
    return value.replace(u'\r', u' ').replace(u'\n', u' ');
}

bool IsUsableCustomHeaderName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        // 33 to 126 is printable ASCII without the blank.
        if (c.unicode() < 33 || c.unicode() > 126 || c == u':')
            return false;
    }
    // A stored name's trailing ":" is chopped, then compared without case.
    for (const PrivateHeader& header : kPrivateHeaders) {
        QString own = ToQString(header.name);
        if (own.endsWith(u':'))
            own.chop(1);
        if (own.compare(name, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

}  // namespace kiv
