/*
 * Implements the "mime" verbs of the command-line tool. parse loads a raw message file and prints,
 * as indented JSON, what the decoder recovered: addresses, subject, zoned date, content type, body
 * length and hash, each attachment's size and hash, and the decode notes. convert loads a file,
 * runs ConvertIncoming to save its attachments into a directory, reports risky files on err, and
 * writes the mailbox form to out. Exit codes are 0 on success, 1 for unreadable input or a
 * conversion error, 2 for bad arguments.
 */
#include "mime/tool/mime_tool.h"

#include "mime/convert_incoming.h"
#include "mime/message.h"
#include "mime/mime_errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kiv {

namespace {

QJsonObject AddressJson(const TmsMailAddress& address)
{
    return {{"name", address.Name}, {"address", address.Address}};
}

QJsonArray AddressListJson(const TmsAddressList& list)
{
    QJsonArray array;
    for (const TmsMailAddress& address : list)
        array.append(AddressJson(address));
    return array;
}

QString Sha256Hex(QByteArrayView bytes)
{
    // The hex digest is plain ASCII, so reading it as Latin-1 is exact.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QJsonValue DateJson(const TmsHeaders& headers)
{
    const QDateTime date = ToZonedDateTime(ParseDate(GetHeader(headers, QStringLiteral("Date"))));
    // A missing or unparseable Date comes out as JSON null rather than a string.
    return date.isValid() ? QJsonValue(date.toString(Qt::ISODate)) : QJsonValue();
}

// The text's characters counted in its UTF-8 bytes: every byte that does not continue one.
qint64 CharacterCount(QByteArrayView utf8)
{
    qint64 count = 0;
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xc0) != 0x80 ? 1 : 0;
    return count;
}

QJsonObject MessageJson(TmsMessage& message)
{
    // The lines joined with LF, read straight from the body's own UTF-8.
    const QByteArrayView body = QByteArrayView(message.Body.utf8()).chopped(message.Body.isEmpty() ? 0 : 1);
    QJsonArray attachments;
    for (const TmsAttItem& item : message.Attachments) {
        attachments.append(QJsonObject{{"name", item.FileName},
                                       {"content_type", item.ContentType},
                                       {"size", item.Data.size()},
                                       {"sha256", Sha256Hex(item.Data)}});
    }
    return {
        {"from", AddressJson(message.Sender)},
        {"to", AddressListJson(message.Recipients)},
        {"cc", AddressListJson(message.CC)},
        {"subject", message.Subject},
        {"date", DateJson(message.Headers)},
        {"content_type", message.ContentType()},
        {"charset", message.BodyCharset},
        {"body_length", CharacterCount(body)},
        {"body_sha256", Sha256Hex(body)},
        {"attachments", attachments},
        {"notes", QJsonArray::fromStringList(message.DecodeNotes)},
    };
}

// Bytes go to a device as they are, without a copy in UTF-16 on the way.
void WriteBytes(QTextStream& out, const QByteArray& bytes)
{
    if (QIODevice* device = out.device()) {
        // Flushing first keeps text already queued in the stream ahead of the raw bytes.
        out.flush();
        device->write(bytes);
    } else {
        // A stream without a device, such as one writing to a string, gets the bytes decoded as
        // UTF-8.
        out << QString::fromUtf8(bytes);
    }
}

bool LoadFile(const QString& path, TmsMessage& message, QTextStream& err)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "kivmail-tool mime: cannot read " << path << ": " << file.errorString() << "\n";
        return false;
    }
    message.LoadFromStream(file);
    return true;
}

int Parse(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 1) {
        err << "usage: kivmail-tool mime parse FILE\n";
        return 2;
    }
    TmsMessage message;
    if (!LoadFile(args.front(), message, err))
        return 1;
    out << QJsonDocument(MessageJson(message)).toJson(QJsonDocument::Indented);
    return 0;
}

int Convert(QStringList args, QTextStream& out, QTextStream& err)
{
    QString attachDir;
    QString account;
    QString file;
    bool wellFormed = true;
    // An option that takes a value consumes the next argument; a single positional file is
    // allowed; a second file, an unknown "--" option, or an option without its value stops the
    // loop as malformed.
    while (!args.isEmpty() && wellFormed) {
        const QString arg = args.takeFirst();
        if (arg == u"--attach-dir" && !args.isEmpty())
            attachDir = args.takeFirst();
        else if (arg == u"--account" && !args.isEmpty())
            account = args.takeFirst();
        else if (file.isEmpty() && !arg.startsWith(u"--"))
            file = arg;
        else
            wellFormed = false;
    }
    if (!wellFormed || file.isEmpty() || attachDir.isEmpty()) {
        err << "usage: kivmail-tool mime convert FILE --attach-dir DIR [--account NAME]\n";
        return 2;
    }
    if (!QDir().mkpath(attachDir)) {
        err << "kivmail-tool mime: cannot create " << attachDir << "\n";
        return 1;
    }
    TmsMessage message;
    if (!LoadFile(file, message, err))
        return 1;
    try {
        // Files with the listed extensions are only reported; they do not change the exit code.
        const ConvertOutcome outcome = ConvertIncoming(message, account, QStringLiteral("EXE COM OCX DLL BAT"), {attachDir, false, {}});
        for (const QString& path : outcome.riskyFiles)
            err << "kivmail-tool mime: risky attachment: " << path << "\n";
    } catch (const MimeError& error) {
        err << "kivmail-tool mime: " << error.text() << "\n";
        return 1;
    }
    WriteBytes(out, message.SaveToMailboxBytes());
    return 0;
}

}  // namespace

int RunMimeTool(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // value(0) gives an empty verb when there are no arguments, which falls through to the usage
    // text and exit 2.
    const QString verb = args.value(0);
    if (verb == u"parse")
        return Parse(args.mid(1), out, err);
    if (verb == u"convert")
        return Convert(args.mid(1), out, err);
    err << kMimeToolCommand.usage;
    return 2;
}

}  // namespace kiv
