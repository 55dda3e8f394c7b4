#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace kiv {

// lmos.dat keeps, per account key ("user@host"), the messages left on the server: a header
// line "# USER: " + key, then one record line per message and one "LOSCRC:" summary line.
// A record is comma text of three values: the server's unique id of the message (or, from a
// server without UIDL, an id made from its header block), its Message-ID and its Date.

struct LosRecord {
    QString id;
    QString messageId;
    QString date;
};

// What the server mailbox held when the run left it, and the day of the run.
struct LosSummary {
    qint64 octets = 0;
    qint64 count = 0;
    qint64 day = 0;
};

// The key of an account's section: the user name, "@" and the host part of the POP server.
QString LosKey(const QString& popUser, const QString& popServer);

// A value as records keep it: trimmed, control characters removed (they would break the
// line or the comma text).
QString LosValue(const QString& value);

// The section's lines without blank lines; empty when the file or the section is missing.
QStringList ReadLosSection(const QString& path, const QString& key);
// Replaces the section's lines (creating the file or the section when needed), atomically.
bool WriteLosSection(const QString& path, const QString& key, const QStringList& lines, QString* error = nullptr);

// Reading and writing records and the summary within a section's lines.
std::optional<LosRecord> ParseLosRecord(const QString& line);
QString LosRecordLine(const LosRecord& record);
// Removes every record with this id.
void RemoveLosRecords(QStringList& lines, const QString& id);
std::optional<LosRecord> FindLosRecord(const QStringList& lines, const QString& id);

// Replaces the summary line, or puts one first.
void WriteLosSummary(QStringList& lines, const LosSummary& summary);
// Whole days of (now − 3 hours) counted from 30 December 1899.
qint64 LosDay(const QDateTime& now);

}  // namespace kiv
