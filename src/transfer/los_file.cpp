/*
 * Reads and rewrites the per-account sections of the left-on-server file and the lines within
 * them. Whole-file work goes through FileLines and WriteTextFile. A section runs from its header
 * to the next line starting with "# USER", or to the end of the file; writing replaces just that
 * span and leaves the other sections as they are. Record values pass through LosValue both ways.
 * Callers read a section, change its records and summary with the list helpers, then write it
 * back.
 */
#include "transfer/los_file.h"

#include "common/comma_text.h"
#include "common/text_file.h"

namespace kiv {

namespace {

// The section-end test uses the prefix without the colon, so any line beginning "# USER" ends a
// section, while FindSection needs the colon form.
const QString kUserPrefix = QStringLiteral("# USER");
const QString kHeaderPrefix = QStringLiteral("# USER:");
const QString kSummaryPrefix = QStringLiteral("LOSCRC:");

bool IsSectionStart(const QString& line) {
    return line.startsWith(kUserPrefix, Qt::CaseInsensitive);
}

bool IsSummary(const QString& line) {
    return line.startsWith(kSummaryPrefix, Qt::CaseInsensitive);
}

// The index of the key's header line (the last one, when a file holds it twice), or -1.
qsizetype FindSection(const QStringList& lines, const QString& key) {
    // Scanning from the end makes the last duplicate header win. Keys are trimmed and compared
    // without case, so "# USER:  Ann@Host " matches "ann@host".
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString& line = lines[i];
        if (line.startsWith(kHeaderPrefix, Qt::CaseInsensitive) &&
            line.mid(kHeaderPrefix.size()).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

qsizetype SectionEnd(const QStringList& lines, qsizetype header) {
    // The end is exclusive: it is the index of the next section's header, or lines.size().
    qsizetype end = header + 1;
    while (end < lines.size() && !IsSectionStart(lines[end])) {
        ++end;
    }
    return end;
}

QStringList FileLines(const QString& path) {
    return SplitLines(ReadTextFile(path).text);
}

QString CreatorLine() {
    return QStringLiteral("Creator: KivMail 1.1.1." KIVMAIL_BUILD_NUMBER);
}

}  // namespace

QString LosKey(const QString& popUser, const QString& popServer) {
    // The port is dropped: "pop.example.org:995" gives "pop.example.org". A bracketed form such as
    // "[::1]:995" keeps "[::1]", whose colons would otherwise cut it short.
    const QString server = popServer.trimmed();
    const QString host = server.startsWith(QLatin1Char('['))
                             ? server.section(QLatin1Char(']'), 0, 0) + QLatin1Char(']')
                             : server.section(QLatin1Char(':'), 0, 0);
    return popUser.trimmed() + QLatin1Char('@') + host;
}

QString LosValue(const QString& value) {
    QString clean;
    clean.reserve(value.size());
    for (const QChar c : value) {
        // Drops every character below 0x20, tabs and line breaks included, and DEL, before
        // trimming.
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f) {
            clean.append(c);
        }
    }
    return clean.trimmed();
}

QStringList ReadLosSection(const QString& path, const QString& key) {
    const QStringList lines = FileLines(path);
    const qsizetype header = FindSection(lines, key);
    QStringList section;
    if (header < 0) {
        return section;
    }
    // Blank lines are skipped, so the separator line that WriteLosSection leaves after each
    // section never shows up as content.
    for (qsizetype i = header + 1; i < SectionEnd(lines, header); ++i) {
        if (!lines[i].trimmed().isEmpty()) {
            section.append(lines[i]);
        }
    }
    return section;
}

bool WriteLosSection(const QString& path, const QString& key, const QStringList& section, QString* error) {
    QStringList lines = FileLines(path);
    // When the file yields no lines, it starts with the creator line and a blank line.
    if (lines.isEmpty()) {
        lines << CreatorLine() << QString();
    }
    qsizetype header = FindSection(lines, key);
    if (header < 0) {
        // A new header is kept apart from earlier text by one blank line.
        if (!lines.last().trimmed().isEmpty()) {
            lines.append(QString());
        }
        lines.append(kHeaderPrefix + QLatin1Char(' ') + key);
        header = lines.size() - 1;
    }
    const qsizetype end = SectionEnd(lines, header);
    // Removes the old body, from just after the header up to the next section start.
    lines.remove(header + 1, end - header - 1);
    QStringList body = section;
    // Empty entries are dropped and one blank line is appended as the separator after the new
    // body.
    body.removeAll(QString());
    body.append(QString());
    for (qsizetype i = 0; i < body.size(); ++i) {
        lines.insert(header + 1 + i, body[i]);
    }
    return WriteTextFile(path, lines, error);
}

std::optional<LosRecord> ParseLosRecord(const QString& line) {
    // The summary line and blank lines are not records; values missing from the comma text come
    // out empty through value().
    if (IsSummary(line) || line.trimmed().isEmpty()) {
        return std::nullopt;
    }
    const QStringList values = FromCommaText(line);
    return LosRecord{LosValue(values.value(0)), LosValue(values.value(1)), LosValue(values.value(2))};
}

QString LosRecordLine(const LosRecord& record) {
    const QString id = LosValue(record.id);
    QString line = ToCommaText({id, LosValue(record.messageId), LosValue(record.date)});
    // An id that reads like the summary or a section header is quoted, so it stays a record.
    if (!line.startsWith(QLatin1Char('"')) && (IsSummary(line) || line.startsWith(QLatin1Char('#')))) {
        line = QLatin1Char('"') + id + QLatin1Char('"') + line.mid(id.size());
    }
    return line;
}

std::optional<LosRecord> FindLosRecord(const QStringList& lines, const QString& id) {
    for (const QString& line : lines) {
        const std::optional<LosRecord> record = ParseLosRecord(line);
        // Empty ids never match, so searching for an empty id finds nothing; the first matching
        // line wins.
        if (record && !record->id.isEmpty() && record->id == id) {
            return record;
        }
    }
    return std::nullopt;
}

void RemoveLosRecords(QStringList& lines, const QString& id) {
    // As in FindLosRecord, an empty id removes nothing; non-record lines, the summary among them,
    // stay.
    lines.removeIf([&id](const QString& line) {
        const std::optional<LosRecord> record = ParseLosRecord(line);
        return record && !record->id.isEmpty() && record->id == id;
    });
}

void WriteLosSummary(QStringList& lines, const LosSummary& summary) {
    // For example, 5000 octets in 3 messages on day 45000 gives "LOSCRC:5000/3;45000".
    const QString line = kSummaryPrefix + QString::number(summary.octets) + QLatin1Char('/') +
                         QString::number(summary.count) + QLatin1Char(';') + QString::number(summary.day);
    // Only the first summary line found is rewritten.
    for (QString& existing : lines) {
        if (IsSummary(existing)) {
            existing = line;
            return;
        }
    }
    lines.prepend(line);
}

qint64 LosDay(const QDateTime& now) {
    static const QDate kDayZero(1899, 12, 30);
    // Shifting back three hours makes a run before 03:00 count as the previous day; daysTo gives 0
    // on day zero itself and 1 on the day after.
    return kDayZero.daysTo(now.addSecs(-3 * 3600).date());
}

}  // namespace kiv
