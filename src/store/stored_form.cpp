/*
 * Turns a message text into the bytes appended to a mailbox. The escaped stored text is kept as it
 * is when its Status letters lack X. Otherwise the message gets a wrapper of separator, a few
 * headers, "Status: X" and a blank line. The wrapper goes around its body when X-Encrypted-By
 * holds this program's tag, and around the cipher's output otherwise.
 */
#include "store/stored_form.h"

#include "store/mailbox_file.h"
#include "store/mailbox_scanner.h"
#include "store/mailbox_text.h"
#include "store/private_headers.h"

namespace kiv {
namespace {

QByteArray Header(std::string_view name)
{
    return ToBytes(name);
}

QByteArray JoinCrLf(const QByteArrayList& lines)
{
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text;
}

// The body of a stored text whose header block is `headerSize` bytes: what follows the line
// that ends the block, trimmed.
QByteArrayView BodyOf(QByteArrayView stored, qsizetype headerSize)
{
    // No newline after the header block means there is no body; otherwise the body starts right
    // after that line's newline.
    const qsizetype endLine = stored.indexOf('\n', headerSize);
    return endLine < 0 ? QByteArrayView() : stored.sliced(endLine + 1).trimmed();
}

QByteArray Wrapper(const QByteArrayList& headerLines, QByteArrayView body)
{
    QByteArrayList lines{ToBytes(kUnknownSender)};
    lines += headerLines;
    lines += QByteArray("Status: X");
    lines += QByteArray();
    QByteArray text = JoinCrLf(lines);
    text += body;
    // Keeps every appended message ending in CR LF, whatever the body's last bytes are.
    if (!text.endsWith("\r\n"))
        text += "\r\n";
    return text;
}

}  // namespace

StoredForm MakeStoredForm(const QByteArray& messageText, const QString& mailerName, MessageCipher* cipher,
                          bool useAccountPassword)
{
    StoredForm form;
    const QByteArray stored = BuildStoredText(messageText);
    // The header block as every reader of the mailbox will take it.
    const QByteArrayView headers = QByteArrayView(stored).first(MailboxScanner::HeaderSize(stored));
    const QString letters = QString::fromLatin1(HeaderValue(Header(kStatusHeader), headers));
    form.unread = HasStatusLetter(letters, status::kUnread);
    if (!HasStatusLetter(letters, status::kEncrypted)) {
        form.bytes = stored;
        form.ok = true;
        return form;
    }
    const QByteArray date = "Date: " + SingleLineBytes(HeaderValue("Date:", headers));
    const QByteArray encryptedBy = SingleLineBytes(HeaderValue(Header(kEncryptedByHeader), headers));
    // The message was already encrypted by this program, so its body is kept as it is, with no
    // second encryption.
    if (encryptedBy.toLower().contains(kProductTag.data())) {
        form.bytes = Wrapper({Header(kEncryptedByHeader) + ' ' + encryptedBy, date}, BodyOf(stored, headers.size()));
        form.ok = true;
        return form;
    }
    if (!cipher) {
        form.error = kNoCipherError;
        return form;
    }
    const QString account = QString::fromUtf8(HeaderValue(Header(kAccountHeader), headers));
    std::optional<QByteArray> encrypted = cipher->Encrypt(stored, account, useAccountPassword, &form.error);
    if (!encrypted)
        return form;
    // The wrapper's X-Encrypted-By carries mailerName, so a later store of this text is kept
    // unchanged when that name holds kProductTag.
    form.bytes = Wrapper({QByteArray("From:  "), Header(kEncryptedByHeader) + ' ' + SingleLineBytes(mailerName.toUtf8()), date},
                         *encrypted);
    form.ok = true;
    return form;
}

}  // namespace kiv
