/*
 * Fills in missing Date and Message-ID headers before a message is sent. A header counts as
 * missing when its value is blank; any blank copies are deleted before one new header is appended.
 * The Message-ID's domain comes from MessageIdDomain, which checks each candidate against a
 * host-name pattern.
 */
#include "transfer/message_identity.h"

#include "mime/header_routines.h"
#include "mime/message.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

namespace kiv {
namespace {

bool IsHostName(const QString& name)
{
    // Each dot-separated label is 1 to 63 letters, digits or hyphens, and neither starts nor ends
    // with a hyphen. A single label such as "localhost" also passes, and the whole name is capped
    // at 253 characters.
    static const QRegularExpression form(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    return name.size() <= 253 && form.match(name).hasMatch();
}

QString RandomPart()
{
    quint64 bits[2];
    // Two 64-bit values from the system generator, each padded to 16 hex digits, give 32 hex
    // characters.
    QRandomGenerator::system()->fillRange(bits);
    return QStringLiteral("%1%2").arg(bits[0], 16, 16, QLatin1Char('0')).arg(bits[1], 16, 16, QLatin1Char('0'));
}

}  // namespace

QString MessageIdDomain(const QString& domain)
{
    if (IsHostName(domain))
        return domain.toLower();
    const QString machine = QSysInfo::machineHostName();
    return IsHostName(machine) ? machine.toLower() : QStringLiteral("localhost");
}

QString EnsureDateAndMessageId(TmsMessage& message)
{
    if (GetRawHeader(message.Headers, QStringLiteral("Date")).trimmed().isEmpty()) {
        DeleteAllHeaders(message.Headers, QStringLiteral("Date"));
        // A clock supplied by the message's context is used when set; otherwise the current time
        // is used.
        const QDateTime now = message.Context().now ? message.Context().now() : QDateTime::currentDateTime();
        message.Headers.append(QStringLiteral("Date: ") + FormatDate(GetTimeZone(now), now));
    }
    QString id = GetRawHeader(message.Headers, QStringLiteral("Message-ID")).trimmed();
    if (id.isEmpty()) {
        DeleteAllHeaders(message.Headers, QStringLiteral("Message-ID"));
        const QString address = message.Sender.Address;
        // The text after the last @ is the candidate domain. An address without @ gives an empty
        // one, which fails the pattern and falls back to the machine name.
        const qsizetype at = address.lastIndexOf(u'@');
        id = u'<' + RandomPart() + u'@' + MessageIdDomain(at < 0 ? QString() : address.mid(at + 1)) + u'>';
        message.Headers.append(QStringLiteral("Message-ID: ") + id);
    }
    return id;
}

}  // namespace kiv
