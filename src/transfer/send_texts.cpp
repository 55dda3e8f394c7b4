/*
 * Builds the HTML log texts of send runs: the heading with the current date and time, the summary
 * line of a queued run, and the note about a server the message asked for but did not get.
 */
#include "transfer/send_texts.h"

#include "common/date_time_text.h"
#include "transfer/smtp_route.h"

namespace kiv {

QString RunHeading(const QString& title, int dateFormat)
{
    // The order of the date-time text comes from the DateFormat setting.
    const QString now = DateTimeText(DateTimeText::OrderFromSetting(dateFormat)).Format(QDateTime::currentDateTime());
    return QStringLiteral("<br><font size=\"+1\">") + title + QStringLiteral(" (") + now +
           QStringLiteral(")...</font><br><ul>");
}

QString SendSummary(int sent, int failed)
{
    QString line = QStringLiteral("<li>");
    // Example: sent 2 and failed 1 give "<li>2 messages sent, 1 message failed"; the failed part
    // is added only when failed is above 0.
    if (sent == 0)
        line += QStringLiteral("No messages sent");
    else if (sent == 1)
        line += QStringLiteral("1 message sent");
    else
        line += QString::number(sent) + QStringLiteral(" messages sent");
    if (failed > 0)
        line += QStringLiteral(", ") + QString::number(failed) + QStringLiteral(" message failed");
    return line;
}

QString RefusedServerLine(const RouteChoice& choice)
{
    // The note names the route's host, so there is no line without a route, and none when nothing
    // was refused.
    if (choice.refusedServer.isEmpty() || !choice.route)
        return {};
    return QStringLiteral("<li>The message asks for the SMTP server ") + choice.refusedServer.toHtmlEscaped() +
           QStringLiteral(", which is not the server of its account; it is sent through ") +
           choice.route->HostText().toHtmlEscaped() + QStringLiteral(".");
}

}  // namespace kiv
