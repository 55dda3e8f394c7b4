#pragma once

#include "mime/mime_context.h"

#include <QByteArray>
#include <QHash>

namespace kiv::test {

// Fixed answers: a small extension table, a clock at Tue, 5 Mar 2002 09:07:03 +0100 and
// boundaries counting up from 0.
inline const MimeContext& FixedContext()
{
    static const MimeContext context{
        [](const QString& fileName) {
            static const QHash<QString, QString> types{
                {"pdf", "application/pdf"}, {"jpg", "image/jpeg"}, {"txt", "text/plain"},
                {"htm", "text/html"},       {"html", "text/html"},  {"eml", "message/rfc822"},
                {"rtf", "text/rtf"},        {"exe", "application/x-msdownload"}};
            return types.value(fileName.section(u'.', -1).toLower());
        },
        [] { return QDateTime(QDate(2002, 3, 5), QTime(9, 7, 3), Qt::OffsetFromUTC, 3600); },
        [] {
            static thread_local quint32 next = 0;
            return next++;
        },
    };
    return context;
}

// Fixtures are written with LF and sent with CR LF, as servers deliver them.
inline QByteArray Crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

}  // namespace kiv::test
