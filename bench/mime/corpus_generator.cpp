/*
 * Writer turns one seeded QRandomGenerator into whole mail messages. Every helper draws from that
 * one generator in call order, so the same seed and the same sequence of calls give the same
 * bytes, and adding or moving any Pick changes every message after it. GenerateCorpus asks
 * Writer::Message for index 0, 1, 2… and writes each message to a zero-padded .eml file until the
 * running byte total reaches the target. GenerateBase64 uses its own generator: it fills fixed
 * chunks with random words and writes them as LF-terminated base64 lines.
 */
#include "corpus_generator.h"

#include "mime/codecs.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace kiv::bench {

namespace {

// Words picks from this list with Pick(21), so that count must follow the list if words are added
// or removed.
const char* const kWords[] = {"the",     "meeting", "report",  "budget", "quarter", "project", "deadline",
                              "please",  "review",  "attached", "thanks", "regards", "schedule", "customer",
                              "invoice", "update",  "next",    "week",   "team",    "release", "draft"};
// Seven entries, matched by Pick(7) in Words.
const char* const kAccented[] = {"Grüße", "café", "naïve", "Zürich", "señor", "déjà", "Ærø"};
// Four entries, matched by Pick(4) in Words.
const char* const kCyrillic[] = {"Привет", "отчёт", "встреча", "бюджет"};

class Writer {
public:
    explicit Writer(quint32 seed) : random_(seed) {}

    QByteArray Message(int index);

private:
    // Returns 0 to n-1; each call advances the shared generator.
    int Pick(int n) { return static_cast<int>(random_.bounded(n)); }
    QByteArray Words(int count, bool accented, bool cyrillic);
    QByteArray Paragraphs(int bytes, bool accented, bool cyrillic);
    QByteArray Headers(int index, const QByteArray& contentType);
    QByteArray Binary(int bytes);
    static QByteArray Base64Lines(const QByteArray& data);
    static QByteArray QuotedPrintable(const QByteArray& text);
    QByteArray TextPart(const QByteArray& text, const char* type, bool qp);
    QByteArray Attachment(int index);
    QByteArray Html(const QByteArray& text);

    QRandomGenerator random_;
};

QByteArray Writer::Words(int count, bool accented, bool cyrillic)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        // kind runs 0 to 19. With cyrillic set, 8 in 20 words are Cyrillic; otherwise, with
        // accented set, 3 in 20 are accented. When both flags are set, kind < 3 is already taken
        // by the Cyrillic branch, so no accented words appear.
        const int kind = Pick(20);
        if (cyrillic && kind < 8)
            out += kCyrillic[Pick(4)];
        else if (accented && kind < 3)
            out += kAccented[Pick(7)];
        else
            out += kWords[Pick(21)];
    }
    return out;
}

QByteArray Writer::Paragraphs(int bytes, bool accented, bool cyrillic)
{
    QByteArray out;
    // The size is checked only between paragraphs, so the text overshoots `bytes` by up to one
    // paragraph: 1 to 6 lines of 6 to 13 words, plus the blank line.
    while (out.size() < bytes) {
        for (int line = 0, lines = 1 + Pick(6); line < lines; ++line)
            out += Words(6 + Pick(8), accented, cyrillic) + "\r\n";
        out += "\r\n";
    }
    return out;
}

QByteArray Writer::Base64Lines(const QByteArray& data)
{
    return EncodeBase64Lines(data);
}

QByteArray Writer::QuotedPrintable(const QByteArray& text)
{
    QByteArray out;
    AppendQuotedPrintable(text, out);
    return out;
}

QByteArray Writer::Binary(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    // Each generate() gives 4 bytes, and the last step copies only what is left. For example,
    // bytes = 10 copies 4, 4, then 2.
    for (int i = 0; i < bytes; i += 4) {
        const quint32 v = random_.generate();
        memcpy(data.data() + i, &v, qMin(4, bytes - i));
    }
    return data;
}

QByteArray Writer::Headers(int index, const QByteArray& contentType)
{
    QByteArray h;
    // Writes 2 to 5 Received fields, each folded over three lines.
    for (int hop = 0, hops = 2 + Pick(4); hop < hops; ++hop) {
        h += "Received: from relay" + QByteArray::number(hop) + ".example.net (relay" + QByteArray::number(hop)
             + ".example.net [192.0.2." + QByteArray::number(Pick(250)) + "])\r\n"
             + "\tby mx.example.org (Postfix) with ESMTPS id " + QByteArray::number(random_.generate(), 16)
             + "\r\n\tfor <user@example.org>; Tue, 5 Mar 2024 09:07:03 +0100\r\n";
    }
    // The sender is either a quoted display name that contains a comma or an RFC 2047 encoded
    // word.
    h += "From: " + (Pick(2) ? QByteArray("\"Doe, Jane\" <jane@example.com>") : QByteArray("=?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?= <jm@example.de>")) + "\r\n";
    h += "To: user@example.org, \"Team\" <team@example.org>\r\n";
    if (Pick(3) == 0)
        h += "Cc: boss@example.org\r\n";
    // One subject in three is a base64 encoded word built from accented and Cyrillic words. Both
    // branches draw five words, but only the chosen branch runs.
    h += "Subject: " + (Pick(3) == 0 ? "=?UTF-8?B?" + Words(5, true, true).toBase64() + "?=" : Words(5, false, false)) + "\r\n";
    h += "Date: Tue, " + QByteArray::number(1 + Pick(28)) + " Mar 2024 09:07:03 +0100\r\n";
    h += "Message-ID: <" + QByteArray::number(index) + "." + QByteArray::number(random_.generate()) + "@example.com>\r\n";
    h += "MIME-Version: 1.0\r\n";
    // The block ends without a blank line, so callers add further header lines or the separating
    // CRLF.
    h += "Content-Type: " + contentType + "\r\n";
    return h;
}

QByteArray Writer::TextPart(const QByteArray& text, const char* type, bool qp)
{
    // Returns one body part: its own header block, then the text either quoted-printable encoded
    // or raw as 8bit.
    return QByteArray("Content-Type: ") + type + "; charset=\"utf-8\"\r\nContent-Transfer-Encoding: "
           + (qp ? "quoted-printable\r\n\r\n" + QuotedPrintable(text) : "8bit\r\n\r\n" + text);
}

QByteArray Writer::Html(const QByteArray& text)
{
    QByteArray html = "<html><head><style>p { font-family: Arial; }</style></head><body>\r\n";
    // Splitting on LF leaves a trailing CR, which trimmed() removes. Blank lines are dropped, so
    // each non-empty text line becomes its own paragraph.
    for (const QByteArray& para : text.split('\n')) {
        if (!para.trimmed().isEmpty())
            html += "<p class=\"MsoNormal\"><span style=\"font-size:11pt\">" + para.trimmed() + "</span></p>\r\n";
    }
    return html + "</body></html>\r\n";
}

QByteArray Writer::Attachment(int index)
{
    static const char* const kKinds[][2] = {{"application/pdf", "report-%1.pdf"}, {"image/jpeg", "IMG_%1.jpg"},
                                            {"image/png", "image001.png"},        {"application/zip", "files-%1.zip"}};
    // There are four kinds. The PNG name has no %1, so every PNG attachment is named image001.png.
    const auto& kind = kKinds[Pick(4)];
    QString pattern = QString::fromLatin1(kind[1]);
    const QByteArray name = pattern.replace(QStringLiteral("%1"), QString::number(index)).toLatin1();
    // One attachment in ten is 300,000 to 1,199,999 bytes, and the rest are 5,000 to 124,999
    // bytes, before base64 adds about a third.
    const int size = Pick(10) == 0 ? 300000 + Pick(900000) : 5000 + Pick(120000);
    return QByteArray("Content-Type: ") + kind[0] + "; name=\"" + name + "\"\r\nContent-Transfer-Encoding: base64\r\n"
           + "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n" + Base64Lines(Binary(size));
}

QByteArray Writer::Message(int index)
{
    // shape runs 0 to 99. Below 35 gives single-part text (35%); 35 to 64 gives
    // multipart/alternative (30%); 65 to 99 gives multipart/mixed with the alternative nested
    // inside and 1 to 3 attachments (35%).
    const int shape = Pick(100);
    const bool accented = Pick(3) == 0;
    const bool cyrillic = Pick(8) == 0;
    // The text and the boundary are drawn before the branch, so every shape uses the same draws up
    // to this point.
    const QByteArray text = Paragraphs(1500 + Pick(20000), accented, cyrillic);
    // The mixed part uses b, and the nested alternative uses b plus "a", so the two boundaries
    // always differ.
    const QByteArray b = "----=_Part_" + QByteArray::number(index) + "_" + QByteArray::number(random_.generate());
    if (shape < 35) {
        const bool qp = Pick(2);
        // Adds the transfer-encoding field after the last header line, then the blank line, then
        // the body.
        return Headers(index, "text/plain; charset=\"utf-8\"") + "Content-Transfer-Encoding: "
               + (qp ? "quoted-printable\r\n\r\n" + QuotedPrintable(text) : "8bit\r\n\r\n" + text);
    }
    const QByteArray alternative = "--" + b + "a\r\n" + TextPart(text, "text/plain", true) + "\r\n--" + b + "a\r\n"
                                   + TextPart(Html(text), "text/html", true) + "\r\n--" + b + "a--\r\n";
    if (shape < 65)
        return Headers(index, "multipart/alternative; boundary=\"" + b + "a\"") + "\r\n" + alternative;
    QByteArray mixed = Headers(index, "multipart/mixed; boundary=\"" + b + "\"")
                       + "\r\nThis is a multi-part message in MIME format.\r\n\r\n--" + b
                       + "\r\nContent-Type: multipart/alternative; boundary=\"" + b + "a\"\r\n\r\n" + alternative;
    // Attachment numbers are index*10 + i. With at most 3 attachments, names from different
    // messages do not collide.
    for (int i = 0, n = 1 + Pick(3); i < n; ++i)
        mixed += "\r\n--" + b + "\r\n" + Attachment(index * 10 + i);
    return mixed + "\r\n--" + b + "--\r\n";
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failure to open, or a short write, aborts the whole program.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

}  // namespace

void GenerateCorpus(const QString& dir, qint64 megabytes, quint32 seed)
{
    QDir().mkpath(dir);
    Writer writer(seed);
    qint64 total = 0;
    // The total is checked after each message is written, so the corpus exceeds the target by at
    // most one message. A target of 0 or less writes nothing.
    for (int index = 0; total < megabytes * 1024 * 1024; ++index) {
        const QByteArray message = writer.Message(index);
        // Six-digit zero padding keeps name order equal to index order up to 999999.
        WriteFile(QStringLiteral("%1/%2.eml").arg(dir).arg(index, 6, 10, QChar(u'0')), message);
        total += message.size();
    }
}

void GenerateBase64(const QString& path, qint64 megabytes, quint32 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QRandomGenerator random(seed);
    const qint64 target = megabytes * 1024 * 1024;
    // 57 bytes encode to exactly 76 characters with no padding, so each chunk gives 16384 full
    // lines. 57*16384 = 933,888 is also divisible by 4 for fillRange.
    QByteArray chunk(57 * 16384, Qt::Uninitialized);  // whole lines of 76 characters
    // written counts encoded characters including LFs. Writing stops after the chunk that crosses
    // the target, so the file can overshoot by up to 16384*77 = 1,261,568 bytes.
    for (qint64 written = 0; written < target;) {
        random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        const QByteArray encoded = chunk.toBase64();
        QByteArray text;
        // Reserves room for one LF per 76-character line.
        text.reserve(encoded.size() + encoded.size() / 76 + 1);
        for (qsizetype pos = 0; pos < encoded.size(); pos += 76)
            text += encoded.mid(pos, 76) + '\n';  // LF only, as base64 -d expects
        file.write(text);
        written += text.size();
    }
}

}  // namespace kiv::bench
