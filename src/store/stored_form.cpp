#include "store/stored_form.h"

#include "store/mailbox_file.h"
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

QByteArray Wrapper(const QByteArrayList& headerLines, const QByteArray& body)
{
    QByteArrayList lines{ToBytes(kUnknownSender)};
    lines += headerLines;
    lines += QByteArray("Status: X");
    lines += QByteArray();
    QByteArray text = JoinCrLf(lines) + body;
    if (!text.endsWith("\r\n"))
        text += "\r\n";
    return text;
}

}  // namespace

StoredForm MakeStoredForm(const QByteArray& messageText, const QString& mailerName, MessageCipher* cipher,
                          bool useAccountPassword)
{
    StoredForm form;
    QByteArrayList lines = SplitMessageLines(messageText);
    QByteArrayList headers;
    ExtractHeaders(headers, lines);
    const QString letters = QString::fromLatin1(HeaderValue(Header(kStatusHeader), headers));
    form.unread = HasStatusLetter(letters, status::kUnread);
    const QByteArray stored = BuildStoredText(messageText);
    if (!HasStatusLetter(letters, status::kEncrypted)) {
        form.bytes = stored;
        form.ok = true;
        return form;
    }
    const QByteArray date = "Date: " + SingleLineBytes(HeaderValue(QByteArrayLiteral("Date:"), headers));
    const QByteArray encryptedBy = SingleLineBytes(HeaderValue(Header(kEncryptedByHeader), headers));
    if (encryptedBy.toLower().contains(kProductTag.data())) {
        QByteArrayList body = lines.mid(1);
        form.bytes = Wrapper({Header(kEncryptedByHeader) + ' ' + encryptedBy, date}, JoinCrLf(body).trimmed());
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
    form.bytes = Wrapper({QByteArray("From:  "), Header(kEncryptedByHeader) + ' ' + SingleLineBytes(mailerName.toUtf8()), date},
                         *encrypted);
    form.ok = true;
    return form;
}

}  // namespace kiv
