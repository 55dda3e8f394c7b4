/*
 * Keeps an HTML activity log as a list of lines that starts with a fixed heading. ErrorLevel
 * formats an entry by level, with a timestamp from the injected clock, and appends it under the
 * entry limit. AppendRunLog adds lines under its own limit. Each append trims the oldest lines and
 * emits changed(). Html joins the lines with CRLF, and SaveAs writes that text plus a final CRLF
 * atomically.
 */
#include "transfer/activity_log.h"

#include "common/atomic_file.h"

namespace kiv {
namespace {

const QString kHeading = QStringLiteral("<font size=\"+1\"><b>Progress and error messages</b></font><br>");

// The heading of a headed entry: a coloured title line in a larger font.
QString EntryHeading(const QString& color, const QString& title)
{
    return QStringLiteral("<br><font size=\"+1\" color=\"#%1\">%2</font><br>").arg(color, title);
}

}  // namespace

ActivityLog::ActivityLog(const DateTimeText& dateText, std::function<QDateTime()> clock, QObject* parent)
    : QObject(parent), dateText_(dateText), clock_(std::move(clock)), lines_{kHeading}
{
}

int ActivityLog::ErrorLevel(int level, const QString& html)
{
    // Empty text adds nothing and emits nothing; the level is returned unchanged either way.
    if (html.isEmpty())
        return level;
    const QString when = dateText_.Format(clock_()).toHtmlEscaped();
    const QString text = html + QStringLiteral("<br>");
    switch (level) {
    case Progress:
        Append({EntryHeading(QStringLiteral("006600"), QStringLiteral("Progress on ") + when), text}, kEntryLimit);
        break;
    case Error:
        Append({EntryHeading(QStringLiteral("660000"), QStringLiteral("Error on ") + when), text}, kEntryLimit);
        break;
    case Item:
        // Item entries carry no timestamp. Their text is inserted unescaped, as it is for the
        // other levels; only the date is escaped.
        Append({QStringLiteral("<ul><li><b>") + html + QStringLiteral("</b></ul><br>")}, kEntryLimit);
        break;
    default:
        Append({EntryHeading(QStringLiteral("000000"), when), text}, kEntryLimit);
        break;
    }
    return level;
}

void ActivityLog::AppendRunLog(const QStringList& htmlLines)
{
    Append(htmlLines, kRunLogLimit);
}

void ActivityLog::Append(const QStringList& htmlLines, int limit)
{
    if (htmlLines.size() >= limit) {
        lines_ = htmlLines.last(limit);
    } else {
        lines_ += htmlLines;
        // Trimming removes the oldest lines from the front, the heading first.
        if (lines_.size() > limit)
            lines_.remove(0, lines_.size() - limit);
    }
    Q_EMIT changed();
}

QString ActivityLog::Html() const
{
    return lines_.join(QStringLiteral("\r\n"));
}

bool ActivityLog::SaveAs(const QString& path, QString* error) const
{
    return WriteFileAtomically(path, (Html() + QStringLiteral("\r\n")).toUtf8(), error);
}

}  // namespace kiv
