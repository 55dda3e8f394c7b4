#pragma once

#include "common/date_time_text.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace kiv {

// The program's HTML activity log: a running record of progress and error entries that lives
// as long as the program. It starts with its heading line and keeps only its last lines.
//
// Every text handed in here is HTML and goes into the log as it is. Callers escape outside
// text (server replies, subjects, account and file names, exception texts) with
// QString::toHtmlEscaped() before they pass it.
class ActivityLog : public QObject {
    Q_OBJECT
public:
    enum Level { Plain = 0, Progress = 1, Error = 2, Item = 3 };

    static constexpr int kEntryLimit = 200;    // lines kept after a single entry
    static constexpr int kRunLogLimit = 1000;  // lines kept after a run hands over its log

    // `dateText` formats the entries' date and time and must outlive the log.
    explicit ActivityLog(const DateTimeText& dateText,
                         std::function<QDateTime()> clock = &QDateTime::currentDateTime, QObject* parent = nullptr);

    // Appends one entry of the given level (a headed block, or an item for Level::Item) and
    // cuts the log to its last 200 lines. An empty text appends nothing. Gives back the level.
    int ErrorLevel(int level, const QString& html);

    // A run's own log lines, appended as they are; the log then keeps its last 1000 lines.
    void AppendRunLog(const QStringList& htmlLines);

    const QStringList& lines() const { return lines_; }
    QString Html() const;  // the whole log as one document, CR LF between lines

    // Writes the log as a UTF-8 HTML file, replacing the file atomically.
    bool SaveAs(const QString& path, QString* error = nullptr) const;

Q_SIGNALS:
    void changed();

private:
    void Append(const QStringList& htmlLines, int limit);

    const DateTimeText& dateText_;
    std::function<QDateTime()> clock_;
    QStringList lines_;
};

}  // namespace kiv
