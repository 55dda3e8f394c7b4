#pragma once

#include <QString>

namespace kiv {

// The heading of a send run's log: "<br><font size=\"+1\">" + title + " (" + date-time
// text + ")...</font><br><ul>".
QString RunHeading(const QString& title, int dateFormat);

// The summary line of a queued run: "<li>2 messages sent, 1 message failed".
QString SendSummary(int sent, int failed);

}  // namespace kiv
