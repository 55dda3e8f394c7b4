/*
 * Reads each message's status and marking from an index file, and brings the "Status:" and
 * "X-Mark:" fields of a kept message's header block in line with them. ReadIndexedStates goes
 * through the index line by line, picks the number, icon and mark fields out of the comma text,
 * and keys the result by message number. RewriteKeptHeader walks the header's raw fields. It
 * replaces only the first status field and the first marking field, copies everything else
 * unchanged, and adds missing fields when the block ends with a blank line.
 */
#include "store/kept_header.h"

#include "store/comma_fields.h"
#include "store/index_item.h"
#include "store/line_reader.h"
#include "store/mailbox_text.h"
#include "store/private_headers.h"

#include <QFile>

#include <array>

namespace kiv {
namespace {

// The first letter `lower` or its capital at or after `from`; -1 when there is none.
qsizetype FindLetterNoCase(QByteArrayView line, char lower, qsizetype from)
{
    // Valid only for a lowercase ASCII letter: 'x' gives 'X', 'd' gives 'D'.
    const char upper = static_cast<char>(lower - 'a' + 'A');
    for (qsizetype i = from; i < line.size(); ++i) {
        if (line[i] == lower || line[i] == upper)
            return i;
    }
    return -1;
}

// A number field as the index writes it; 0 when it is missing or unreadable.
int FieldNumber(const CommaField& field, bool* ok)
{
    // An empty or non-numeric field sets ok to false, which callers use to skip the line or to
    // fall back to 0.
    const int value = field.Value().trimmed().toInt(ok);
    return *ok ? value : 0;
}

bool IsOurEncryptionLine(QByteArrayView line)
{
    return HasPrefixNoCase(line, "x-encrypted-by:") &&
           line.toByteArray().toLower().contains(QByteArrayView(kProductTag.data(), kProductTag.size()));
}

QByteArray KeptStatusLine(QByteArrayView line, bool encrypted, const IndexedState* indexed)
{
    if (encrypted)
        return "Status: X\r\n";
    // The index's status line is stored without a line end, so one is added; without the index the
    // raw field is kept, line end included.
    QByteArray status = indexed ? indexed->statusLine + "\r\n" : line.toByteArray();
    // The search starts at 7, just past "Status:". For "Status: X\r\n", x is 8; left(8) is
    // "Status: " and the trimmed rest is empty, so the result is "Status: R\r\n".
    const qsizetype x = FindLetterNoCase(status, 'x', 7);
    if (x >= 0)
        status = status.left(x) + status.mid(x + 1).trimmed() + "R\r\n";
    return status;
}

}  // namespace

std::unordered_map<int, IndexedState> ReadIndexedStates(const QString& idxPath)
{
    std::unordered_map<int, IndexedState> states;
    QFile file(idxPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return states;
    LineReader lines(file);
    QByteArrayView line;
    // The first line is the header line, so its content is never looked at.
    lines.Next(&line);  // the header line
    std::unordered_map<int, QByteArray> statusLines;  // by icon
    while (lines.Next(&line)) {
        // Only fields 0 (number), 1 (icon) and 11 (mark) are used.
        std::array<CommaField, 12> f{};
        ScanCommaFields(line, f);
        bool ok = false;
        const int number = FieldNumber(f[0], &ok);
        // A line whose number does not read is skipped; when a number comes twice, the later line
        // wins.
        if (!ok)
            continue;
        const int icon = FieldNumber(f[1], &ok);
        auto status = statusLines.find(icon);
        // Caches status lines by icon, so ImageToStatus runs once for each distinct icon.
        if (status == statusLines.end())
            status = statusLines.emplace(icon, "Status: " + ImageToStatus(icon, QString()).toLatin1()).first;
        const int mark = FieldNumber(f[11], &ok);
        // An unreadable mark, or one outside 0..kMaxMark, is stored as "0".
        states[number] = {status->second, QByteArray::number(mark >= 0 && mark <= kMaxMark ? mark : 0)};
    }
    return states;
}

bool IsMarkedDeleted(QByteArrayView header)
{
    bool deleted = false;
    HeaderFieldReader fields(header);
    QByteArrayView field;
    while (fields.NextRaw(&field))
        deleted = deleted || (HasPrefixNoCase(field, "status:") && FindLetterNoCase(field, 'd', 7) >= 0);
    return deleted;
}

// Folded fields are taken whole: a status or marking that gives way takes its continuation
// lines with it. Line ends hold none of the letters and words looked for, so the fields are
// read as they stand.
QByteArray RewriteKeptHeader(QByteArrayView header, bool hasBlankLine, const IndexedState* indexed)
{
    // The pending flags make only the first status and marking fields get rewritten; later ones
    // pass through. The encryption field sets statusPending again, so a status field after it
    // becomes "Status: X".
    bool statusPending = true;
    bool markPending = true;
    bool encrypted = false;
    QByteArray out;
    out.reserve(header.size() + 64);
    HeaderFieldReader fields(header);
    QByteArrayView raw;
    while (fields.NextRaw(&raw)) {
        if (IsOurEncryptionLine(raw)) {
            encrypted = true;
            statusPending = true;
            out.append(raw);
        } else if (raw.startsWith("Status:") && statusPending) {
            out.append(KeptStatusLine(raw, encrypted, indexed));
            statusPending = false;
        } else if (raw.startsWith("X-Mark:") && markPending) {
            out.append(indexed ? "X-Mark: " + indexed->mark + "\r\n" : raw.toByteArray());
            markPending = false;
        } else {
            out.append(raw);
        }
    }
    // Whatever follows the last field the reader returned is copied unchanged.
    out.append(header.sliced(fields.position()));
    if (hasBlankLine) {
        // Added only when the block ends with a blank line: "Status: X" for encrypted messages,
        // otherwise "Status: R". A marking is added only when the index lists the message.
        if (statusPending)
            out.append(encrypted ? "Status: X\r\n" : "Status: R\r\n");
        if (markPending && indexed)
            out.append("X-Mark: " + indexed->mark + "\r\n");
    }
    return out;
}

}  // namespace kiv
