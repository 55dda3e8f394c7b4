/*
 * Parses a mailto text into composer fields: the prefix is dropped, the rest is split at "?" and
 * "&", and each item is read by its name, with addresses split and every value percent-decoded.
 */
#include "compose/mail_to.h"

#include <QByteArray>

namespace kiv {
namespace {

// An item's text with its %-escapes decoded (RFC 6068: UTF-8; "+" stays a plus sign).
QString Decoded(QStringView text)
{
    // Escapes become bytes first and the bytes are read as UTF-8, so a character escaped as
    // several bytes comes out whole.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

// Addresses of an item: split at commas, blanks and line breaks outside double quotes.
QStringList SplitAddresses(QStringView text)
{
    QStringList addresses;
    QString current;
    bool quoted = false;
    const auto take = [&] {
        if (!current.isEmpty())
            addresses.append(current);
        current.clear();
    };
    for (const QChar c : text) {
        // The quote character is kept in the address; line breaks split even inside quotes.
        if (c == u'"')
            quoted = !quoted;
        const bool breaks = c == u'\r' || c == u'\n';
        if (breaks || (!quoted && (c == u',' || c == u' ')))
            take();
        else
            current += c;
    }
    take();
    return addresses;
}

QString OneLine(QString text)
{
    return text.replace(u'\r', u' ').replace(u'\n', u' ');
}

bool TakeValue(QStringView item, QStringView name, QString& value)
{
    // The name matches without case, so "CC=" works as "cc=".
    if (!item.startsWith(name, Qt::CaseInsensitive))
        return false;
    value = Decoded(item.sliced(name.size()));
    return true;
}

void ReadItem(QStringView item, MailToFields& fields)
{
    QString value;
    // An item without "=" is taken as addresses, like the part before "?"; items with unknown
    // names are dropped, and body values add up.
    if (!item.contains(u'='))
        fields.to += SplitAddresses(Decoded(item));
    else if (TakeValue(item, u"cc=", value))
        fields.cc += SplitAddresses(value);
    else if (TakeValue(item, u"bcc=", value))
        fields.bcc += SplitAddresses(value);
    else if (TakeValue(item, u"subject=", value))
        fields.subject = OneLine(value);
    else if (TakeValue(item, u"body=", value))
        fields.body += value;
}

}  // namespace

MailToFields InitMailTo(const QString& text)
{
    QStringView rest = QStringView(text).trimmed();
    if (rest.startsWith(u"mailto:", Qt::CaseInsensitive))
        rest = rest.sliced(7);
    MailToFields fields;
    for (const QStringView part : rest.tokenize(u'?')) {
        for (const QStringView item : part.tokenize(u'&'))
            ReadItem(item, fields);
    }
    if (!fields.to.isEmpty())
        fields.focus = fields.subject.isEmpty() ? MailToFocus::Subject : MailToFocus::Editor;
    return fields;
}

}  // namespace kiv
