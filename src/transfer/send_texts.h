#pragma once

#include <QString>

namespace kiv {

struct RouteChoice;

// The heading of a send run's log: "<br><font size=\"+1\">" + title + " (" + date-time
// text + ")...</font><br><ul>".
QString RunHeading(const QString& title, int dateFormat);

// The summary line of a queued run: "<li>2 messages sent, 1 message failed".
QString SendSummary(int sent, int failed);

// The log line for a message that asked for another server than its account's; empty when
// it did not, or when there is no route at all.
QString RefusedServerLine(const RouteChoice& choice);

}  // namespace kiv
