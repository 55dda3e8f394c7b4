/*
 * Supplies the process-wide MimeContext backed by the system: Qt's MIME database for extensions,
 * the local clock, and Qt's global random generator.
 */
#include "mime/mime_context.h"

#include <QMimeDatabase>
#include <QRandomGenerator>

namespace kiv {

namespace {

QString SystemContentType(const QString& fileName)
{
    const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    // Qt's default type counts as unknown, so callers apply their own fallback.
    if (!type.isValid() || type.isDefault())
        return {};
    return type.name();
}

}  // namespace

const MimeContext& SystemMimeContext()
{
    static const MimeContext context{
        SystemContentType,
        [] { return QDateTime::currentDateTime(); },
        [] { return QRandomGenerator::global()->generate(); },
    };
    return context;
}

}  // namespace kiv
