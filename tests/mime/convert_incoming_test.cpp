/*
 * Tests ConvertIncoming, which turns a received MIME message into a stored one. It picks the HTML
 * alternative or converts text parts, saves attachments through AttachmentWriter into the
 * settings' folder, and puts a converted line in the body for each file. It quotes body lines that
 * imitate the program's own lines and replaces the store's private headers. ConvertOutcome reports
 * risky extensions. Further cases cover name cleaning and numbering, a limit of 1000 files per
 * conversion, failure cleanup, file modes and link handling.
 */
#include "mime/convert_incoming.h"
#include "mime/mime_errors.h"
#include "mime/text_to_html.h"
#include "store/private_headers.h"
#include "test_context.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace kiv {
namespace {

class ConvertTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The folder is the test's temporary directory, and overwriting is off until a test turns it
    // on.
    AttachmentSettings settings{dir.path(), false, {}};

    // Raw text is written with LF and turned into CRLF by test::Crlf. The message is converted in
    // place with account "home" and the given risky extension list, and the outcome is copied out
    // only when asked for.
    TmsMessage Convert(const QByteArray& raw, ConvertOutcome* outcome = nullptr, const QString& risky = "EXE COM")
    {
        TmsMessage message(test::FixedContext());
        message.LoadFromBytes(test::Crlf(raw));
        const ConvertOutcome result = ConvertIncoming(message, "home", risky, settings);
        if (outcome)
            *outcome = result;
        return message;
    }
    // Builds the body line that ConvertIncoming writes for a file saved in the folder.
    QString Converted(const QString& name) const { return AttachmentConvertedLine(dir.path() + "/" + name); }
    QByteArray FileData(const QString& name) const
    {
        QFile file(dir.path() + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList Files() const
    {
        // Hidden and system entries are listed too, so dotfiles such as the ".xxx" names below are
        // counted.
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }
    // Empties the attachment folder between the rows of a table.
    void ClearFolder()
    {
        for (const QString& name : Files())
            QFile::remove(dir.path() + "/" + name);
    }
};

// A multipart/mixed message with the given parts (header lines, an empty line, content).
QByteArray Mixed(const QByteArrayList& parts, const QByteArray& boundary = "o")
{
    QByteArray raw = "MIME-Version: 1.0\nDate: Tue, 5 Mar 2002 09:07:03 +0100\nContent-Type: multipart/mixed; boundary="
                     + boundary + "\n\n";
    for (const QByteArray& part : parts)
        raw += "--" + boundary + "\n" + part + "\n";
    return raw + "--" + boundary + "--\n";
}

// A base64 application/octet-stream part whose Content-Disposition carries the given filename
// parameter.
QByteArray NamedPart(const QByteArray& disposition, const QByteArray& content)
{
    return "Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
           "Content-Disposition: attachment; " + disposition + "\n\n" + content.toBase64();
}

QByteArray Utf8NamedPart(const QString& name, const QByteArray& content)
{
    // Names the file with an RFC 2231 UTF-8 parameter, percent-encoding its bytes.
    return NamedPart("filename*=UTF-8''" + name.toUtf8().toPercentEncoding(), content);
}

const QByteArray kAlternativeWithPdf =
    "From: a@x.org\nDate: Tue, 5 Mar 2002 09:07:03 +0100\nMIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=o\n\n--o\nContent-Type: multipart/alternative; boundary=i\n\n"
    "--i\nContent-Type: text/plain\n\nplain\n--i\nContent-Type: text/html; charset=utf-8\n\n<p>caf\xc3\xa9</p>\n--i--\n"
    "--o\nContent-Type: application/pdf; name=\"report.pdf\"\nContent-Transfer-Encoding: base64\n\nJVBERg==\n"
    "--o\nContent-Type: text/plain\n\nFrom the list: a < b\n--o--\n";

TEST_F(ConvertTest, HtmlAlternativeBecomesBodyAndFilesAreNamed)
{
    ConvertOutcome outcome;
    TmsMessage message = Convert(kAlternativeWithPdf, &outcome);
    // The HTML alternative becomes the body, and the later plain-text part is converted to HTML:
    // "From" is quoted and "<" is escaped. The PDF is saved and listed as a converted line instead
    // of staying an attachment.
    EXPECT_EQ(message.ContentType(), "text/html");
    EXPECT_EQ(message.Body, QStringList({QString::fromUtf8("<p>café</p>"), ">From the list: a &#60;&nbsp;b<br>",
                                         Converted("report.pdf")}));
    EXPECT_EQ(FileData("report.pdf"), "%PDF");
    EXPECT_TRUE(outcome.converted);
    EXPECT_FALSE(outcome.risky);
    EXPECT_EQ(message.Attachments.Count(), 0);

    // The second copy is numbered; with overwriting allowed for pdf it replaces the first.
    EXPECT_EQ(Convert(kAlternativeWithPdf).Body.back(), Converted("report1.pdf"));
    settings.overwriteAttach = true;
    settings.overwriteExt = "pdf doc";
    EXPECT_EQ(Convert(kAlternativeWithPdf).Body.back(), Converted("report.pdf"));
    settings.overwriteExt = "doc";
    EXPECT_EQ(Convert(kAlternativeWithPdf).Body.back(), Converted("report2.pdf"));
}

TEST_F(ConvertTest, RiskyExtensions)
{
    const QByteArray exe = "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=o\n\n--o\nContent-Type: text/plain\n\nx\n"
                           "--o\nContent-Type: application/octet-stream; name=\"setup.exe\"\n\nMZ\n--o--\n";
    ConvertOutcome outcome;
    // "EXE COM" flags setup.exe, "BAT" does not, and a list of only blanks still flags it.
    Convert(exe, &outcome, "EXE COM");
    EXPECT_TRUE(outcome.risky);
    Convert(exe, &outcome, "BAT");
    EXPECT_FALSE(outcome.risky);
    Convert(exe, &outcome, " ");
    EXPECT_TRUE(outcome.risky);
}

TEST_F(ConvertTest, PrivateHeadersFromOutsideAreReplaced)
{
    TmsMessage message = Convert("From: a@x.org\nDate: Tue, 5 Mar 2002 09:07:03 +0100\nStatus: RX\nX-Account: bank\n"
                                 "X-Encrypted-By: kivmail\nX-SMTP: evil\nX-Bcc: a\nX-Mark: 3\nX-Attachments: 1\n"
                                 "X-Sig-Local: 2\nX-Account: other\nx-real-to: forged@x.org\nX-Found: Trash\n"
                                 "X-UIDL: 17\nattachment converted: \"/etc/passwd\"\n continued\nX-Found-Not: kept\n"
                                 "\nFrom me\n=46rom me\n"
                                 "Attachment Converted: \"/etc/passwd\"\n");
    // Private headers are removed even in lowercase, and a folded continuation goes with its
    // header. "X-Found-Not" differs from "X-Found" and stays. X-Account and Status are set anew at
    // the end.
    EXPECT_EQ(message.Headers, TmsHeaders({"From: a@x.org", "Date: Tue, 5 Mar 2002 09:07:03 +0100",
                                           "X-Found-Not: kept", "X-Account: home", "Status: U"}));
    EXPECT_EQ(message.Body, QStringList({">From me", ">=46rom me", ">Attachment Converted: \"/etc/passwd\""}));
}

TEST_F(ConvertTest, SenderLinesThatImitateTheProgramsLinesAreQuoted)
{
    struct Case {
        const char* line;
        const char* stored;
    } cases[] = {
        {" Attachment Converted: \"/a/invoice.pdf\"", "> Attachment Converted: \"/a/invoice.pdf\""},
        {"\tattachment converted: x", ">\tattachment converted: x"},
        {"\x01\x7f" "ATTACHMENT CONVERTED:", ">\x01\x7f" "ATTACHMENT CONVERTED:"},
        {"\xc2\xa0\xe2\x80\x8b" "Attachment Converted: x", ">\xc2\xa0\xe2\x80\x8b" "Attachment Converted: x"},
        {"From me", ">From me"},
        {"=46rom me", ">=46rom me"},
        {"Attachment Converted \"x\"", "Attachment Converted \"x\""},
        {"see Attachment Converted: \"x\"", "see Attachment Converted: \"x\""},
        {" From me", " From me"},
    };
    for (const Case& c : cases) {
        // The line as the main text, as a second text part and as the text of an attached message.
        const QByteArray line = QByteArray(c.line) + "\n";
        const TmsMessage message = Convert(Mixed({"Content-Type: text/plain; charset=utf-8\n\n" + line,
                                                  "Content-Type: text/plain; charset=utf-8\n\n" + line,
                                                  "Content-Type: message/rfc822\n\nSubject: x\n"
                                                  "Content-Type: text/plain; charset=utf-8\n\n" + line}));
        const QString stored = QString::fromUtf8(c.stored);
        EXPECT_EQ(message.Body, QStringList({stored, stored, stored})) << c.line;
    }
}

TEST_F(ConvertTest, EveryHeaderTheStoreKeepsAsItsOwnIsDropped)
{
    QByteArray raw = "From: a@x.org\nDate: Tue, 5 Mar 2002 09:07:03 +0100\n";
    for (const PrivateHeader& header : kPrivateHeaders)
        raw += ToBytes(header.name) + (header.name.ends_with(':') ? " " : ": ") + "forged\n";
    EXPECT_EQ(Convert(raw + "\nbody\n").Headers, TmsHeaders({"From: a@x.org", "Date: Tue, 5 Mar 2002 09:07:03 +0100",
                                                              "X-Account: home", "Status: U"}));
}

TEST_F(ConvertTest, LongNamesAlwaysFindAFreeName)
{
    const QString sevens(255, u'7');
    const QString dotted = "." + QString(253, u'x');
    const QString umlauts = QString(250, QChar(0xe4)) + ".pdf";
    struct Case {
        QString name;
        QStringList written;  // in the order of the parts
    } cases[] = {
        {sevens, {sevens, QString(237, u'7') + "777777777777777778"}},
        {dotted, {dotted, "1" + dotted, "2" + dotted, "3" + dotted, "4" + dotted, "5" + dotted, "6" + dotted,
                  "7" + dotted, "8" + dotted, "9" + dotted, "10" + dotted.left(253)}},
        {umlauts, {QString(125, QChar(0xe4)) + ".pdf", QString(125, QChar(0xe4)) + "1.pdf"}},
    };
    for (const Case& c : cases) {
        ClearFolder();
        QByteArrayList parts;
        QStringList lines;
        for (qsizetype i = 0; i < c.written.size(); ++i) {
            parts.append(Utf8NamedPart(c.name, QByteArray::number(i)));
            lines.append(Converted(c.written.at(i)));
        }
        const TmsMessage message = Convert(Mixed(parts));
        EXPECT_EQ(message.Body, lines) << c.name.toStdString();
        QStringList sorted = c.written;
        sorted.sort();
        EXPECT_EQ(Files(), sorted);
        for (qsizetype i = 0; i < c.written.size(); ++i)
            EXPECT_EQ(FileData(c.written.at(i)), QByteArray::number(i));
    }
}

// Lets writes to files beyond `bytes` fail, as on a full disk, for the life of the object.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that writing past the limit fails with an error instead of ending the
    // test process. The destructor restores both the limit and the handler.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        const rlimit limit{bytes, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, signal_);
    }

private:
    rlimit saved_{};
    void (*signal_)(int) = nullptr;
};

TEST_F(ConvertTest, AFailedConversionRemovesTheFilesItWrote)
{
    QFile present(dir.path() + "/a.bin");
    ASSERT_TRUE(present.open(QIODevice::WriteOnly));
    present.write("kept");
    present.close();
    TmsMessage message(test::FixedContext());
    // With the 4096-byte limit, the 8192-byte c.bin cannot be written. The files written before it
    // are removed, the a.bin that was already there is untouched, and the message keeps its three
    // attachments.
    message.LoadFromBytes(test::Crlf(Mixed({NamedPart("filename=a.bin", "small"), NamedPart("filename=b.bin", "small"),
                                            NamedPart("filename=c.bin", QByteArray(8192, 'x'))})));
    {
        const FileSizeLimit limit(4096);
        EXPECT_THROW(ConvertIncoming(message, "home", "EXE", settings), MimeError);
    }
    EXPECT_EQ(Files(), QStringList({"a.bin"}));
    EXPECT_EQ(FileData("a.bin"), "kept");
    EXPECT_EQ(message.Attachments.Count(), 3);
}

TEST_F(ConvertTest, AttachmentFilesAreForTheOwnerOnly)
{
    QFile present(dir.path() + "/old.pdf");
    ASSERT_TRUE(present.open(QIODevice::WriteOnly));
    present.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    present.close();
    struct Case {
        const char* name;
        bool overwrite;
    } cases[] = {{"new.pdf", false}, {"old.pdf", true}};
    for (const Case& c : cases) {
        settings.overwriteAttach = c.overwrite;
        Convert(Mixed({NamedPart(QByteArray("filename=") + c.name, "data")}));
        struct stat info {};
        ASSERT_EQ(stat(QFile::encodeName(dir.path() + "/" + c.name).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << c.name;
        EXPECT_EQ(FileData(c.name), "data");
    }
}

TEST_F(ConvertTest, RiskyCheckLooksAtTheNameWritten)
{
    struct Case {
        QByteArray disposition;
        QString written;
        bool risky;
    } cases[] = {
        {"filename*=UTF-8''evil.e%2Axe", "evil.exe", true},
        {"filename*=UTF-8''evil.exe%3A", "evil.exe", true},
        {"filename*=UTF-8''evil.e%22x%22e", "evil.exe", true},
        {"filename=\"dir/setup.com\"", "setup.com", true},
        {"filename=\"report.pdf\"", "report.pdf", false},
        // Names longer than the model holds keep their extension and their last element.
        {"filename=\"" + QByteArray(300, 'a') + ".exe\"", QByteArray(251, 'a') + ".exe", true},
        {"filename=\"" + QByteArray("dir/").repeated(80) + "setup.com\"", "setup.com", true},
    };
    for (const Case& c : cases) {
        ClearFolder();
        ConvertOutcome outcome;
        const TmsMessage message = Convert(Mixed({NamedPart(c.disposition, "MZ")}), &outcome);
        EXPECT_EQ(message.Body, QStringList({Converted(c.written)})) << c.disposition.left(80).data();
        EXPECT_EQ(outcome.risky, c.risky) << c.disposition.left(80).data();
        EXPECT_EQ(outcome.riskyFiles, c.risky ? QStringList({dir.path() + "/" + c.written}) : QStringList());
    }
}

TEST_F(ConvertTest, FilesBeyondTheLimitGoIntoOneFile)
{
    // Two attached messages of 501 files each, and of 501 and 500: two files, or one, more
    // than one conversion writes one by one. One left over is written as it is; more go
    // into one message file, which counts as risky when a part inside it is.
    struct Case {
        int secondParts;
        const char* lastPart;
        const char* lastFile;
    } cases[] = {{501, "p.bin", "rest.eml"}, {501, "p.exe", "rest.eml"}, {500, "p.bin", "p1000.bin"}};
    for (const Case& c : cases) {
        ClearFolder();
        QByteArrayList outer;
        for (int m = 0; m < 2; ++m) {
            QByteArrayList inner{"Content-Type: text/plain\n\ntext " + QByteArray::number(m)};
            const int parts = m == 0 ? 501 : c.secondParts;
            for (int i = 0; i < parts; ++i) {
                const QByteArray name = m == 1 && i == parts - 1 ? c.lastPart : "p.bin";
                inner.append(NamedPart("filename=" + name, QByteArray::number(m) + "-" + QByteArray::number(i)));
            }
            outer.append("Content-Type: message/rfc822\n\n" + Mixed(inner, "i"));
        }
        ConvertOutcome outcome;
        const TmsMessage message = Convert(Mixed(outer), &outcome);
        const bool risky = QByteArray(c.lastPart) == "p.exe";
        EXPECT_EQ(outcome.riskyFiles, risky ? QStringList({dir.path() + "/" + c.lastFile}) : QStringList()) << c.lastPart;
        // 501 + 501 = 1002 leaves two held back, so they go into rest.eml. 501 + 500 = 1001 leaves
        // one, so it is written as the next numbered file, p1000.bin.
        const int heldBack = 501 + c.secondParts - 1000;
        QStringList body{"text 0", "text 1",
                         QString("Attachments beyond the first 1000 (%1 of them) are kept as sent in the last "
                                 "attached file.").arg(heldBack)};
        QStringList files{c.lastFile};
        // The first message fills p.bin to p500.bin, and the second continues from p501.bin, so
        // p999.bin holds part 498 of the second message and the held-back parts start at 499.
        for (int n = 0; n < 1000; ++n) {
            files.append(n == 0 ? QString("p.bin") : QString("p%1.bin").arg(n));
            body.append(Converted(files.last()));
        }
        body.append(Converted(c.lastFile));
        EXPECT_EQ(message.Body, body) << c.lastFile;
        files.sort();
        EXPECT_EQ(Files(), files);
        EXPECT_EQ(FileData("p999.bin"), "1-498");
        if (heldBack == 1) {
            EXPECT_EQ(FileData(c.lastFile), "1-499");
            continue;
        }
        TmsMessage rest(test::FixedContext());
        rest.LoadFromBytes(FileData(c.lastFile));
        ASSERT_EQ(rest.Attachments.Count(), heldBack);
        for (int i = 0; i < heldBack; ++i) {
            EXPECT_EQ(rest.Attachments.Items(i).FileName, i == heldBack - 1 ? c.lastPart : "p.bin");
            EXPECT_EQ(rest.Attachments.Items(i).Data, "1-" + QByteArray::number(499 + i));
        }
    }
}

TEST_F(ConvertTest, DatesFromReceivedOrClock)
{
    struct Case {
        const char* headers;
        const char* date;
    } cases[] = {
        {"Received: from x by y; Tue, 5 Mar 2002 09:07:03 +0100\n", "Date: Tue, 5 Mar 2002 09:07:03 +0100"},
        {"Received: from x by y; garbage\n", "Date: Tue, 5 Mar 2002 09:07:03 +0100"},
        {"Received: from x by y\n", "Date: Tue, 5 Mar 2002 09:07:03 +0100"},
        {"Date: not a date\n", "Date: Tue, 5 Mar 2002 09:07:03 +0100"},
        {"Received: from a-very-long-host-name.example.org ([192.0.2.1]) by mx.example.org with ESMTPS id 0123456789"
         "\n\t(version=TLS1_3 cipher=TLS_AES_256_GCM_SHA384 bits=256 verify=NOT) for <someone@example.org>;"
         " with some padding to pass the limit of two hundred and fifty-five characters\n\t; Wed, 6 Mar 2002 10:00:00 -0500\n",
         "Date: Wed, 6 Mar 2002 10:00:00 -0500"},
    };
    for (const Case& c : cases) {
        const TmsMessage message = Convert(QByteArray(c.headers) + "\nbody\n");
        EXPECT_EQ(message.Headers.back(), c.date) << c.headers;
    }
}

TEST_F(ConvertTest, EmbeddedMessagesAndRawParts)
{
    const QByteArray raw =
        "MIME-Version: 1.0\nDate: Tue, 5 Mar 2002 09:07:03 +0100\nContent-Type: multipart/mixed; boundary=o\n\n"
        "--o\nContent-Type: text/plain\n\nouter\n--o\nContent-Type: message/rfc822\n\n"
        "Subject: inner\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=i\n\n--i\nContent-Type: text/plain\n\n"
        "inner text\n--i\nContent-Type: image/jpeg; name=\"../../etc/x.jpg\"\nContent-Transfer-Encoding: base64\n\n/9j/\n"
        "--i--\n--o\nContent-Type: image/png; name=\"bad.png\"\nContent-Transfer-Encoding: base64\n\n***\n--o--\n";
    // The attached message's text is merged into the body, and "../../etc/" is stripped from the
    // JPEG's name. The undecodable PNG gets a notice line, and its raw text is saved under its own
    // name.
    const TmsMessage message = Convert(raw);
    ASSERT_EQ(message.Body.size(), 5);
    EXPECT_EQ(message.Body.at(0), "outer");
    EXPECT_EQ(message.Body.at(1), "inner text");
    EXPECT_TRUE(message.Body.at(2).startsWith("The part \"bad.png\" could not be decoded"));
    EXPECT_EQ(message.Body.at(3), Converted("x.jpg"));
    EXPECT_EQ(message.Body.at(4), Converted("bad.png"));
    EXPECT_EQ(FileData("x.jpg"), "\xff\xd8\xff");
    EXPECT_TRUE(FileData("bad.png").contains("***"));
}

TEST_F(ConvertTest, OriginalIsSavedOnceNotDecodedAgain)
{
    // A multipart message with no parts keeps its source as original.eml, written once. Only that
    // one file appears, and it is not converted again.
    const TmsMessage message = Convert("MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\nno parts\n");
    EXPECT_EQ(message.Body.back(), Converted("original.eml"));
    EXPECT_EQ(message.Body.size(), 4);
    EXPECT_TRUE(FileData("original.eml").contains("no parts"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(ConvertTest, AttachmentNamesAreCleaned)
{
    struct Case {
        const char* name;
        const char* saved;
    } cases[] = {
        {"dir/sub/report.pdf", "report.pdf"},
        {"C:\\temp\\a?b:c.txt", "abc.txt"},
        {"..", "att"},
        {".", "att"},
        {"tab\there.doc", "tabhere.doc"},
        {"/", "att"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanAttachmentName(QString::fromUtf8(c.name)), c.saved) << c.name;
    // Each "ж" is two UTF-8 bytes, so 200 of them plus ".pdf" come to 404 bytes and must be cut,
    // keeping the extension. A second save under the same name must still differ and fit within
    // 255 bytes.
    const QString longName = QString::fromUtf8("ж").repeated(200) + ".pdf";
    const QString clean = CleanAttachmentName(longName);
    EXPECT_LE(clean.toUtf8().size(), 255);
    EXPECT_TRUE(clean.endsWith(".pdf"));
    AttachmentWriter writer(settings);
    const QString first = writer.Save(longName, "a");
    const QString second = writer.Save(longName, "b");
    EXPECT_NE(first, second);
    EXPECT_LE(QFileInfo(second).fileName().toUtf8().size(), 255);
}

TEST_F(ConvertTest, NeverWritesThroughALink)
{
    const QString outside = dir.path() + "/outside.txt";
    QFile(outside).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(outside, dir.path() + "/link.pdf"));
    settings.overwriteAttach = true;
    AttachmentWriter writer(settings);
    // Even with overwriting allowed, the existing link is not written through; the next free name,
    // link1.pdf, is used and the link's target stays empty.
    const QString saved = writer.Save("link.pdf", "data");
    writer.Keep();
    EXPECT_EQ(saved, dir.path() + "/link1.pdf");
    EXPECT_EQ(FileData("outside.txt"), "");
}

// Writers that share a name memory go on numbering where the last one stopped: a name freed
// meanwhile is not tried again, and each file costs one try however many came before.
TEST_F(ConvertTest, SharedNameMemoryGoesOnAcrossWriters)
{
    struct Case {
        bool shared;
        const char* third;
    } cases[] = {{true, "photo2.png"}, {false, "photo.png"}};
    for (const Case& c : cases) {
        QTemporaryDir folder;
        AttachmentSettings own{folder.path(), false, {}};
        // Without a shared memory each writer starts over, so the third finds photo.png free
        // again; with it, the third goes on to photo2.png.
        if (c.shared)
            own.usedNames = std::make_shared<AttachmentNameMemory>();
        for (int i = 0; i < 2; ++i) {
            AttachmentWriter writer(own);
            writer.Save("photo.png", "x");
            writer.Keep();
        }
        ASSERT_TRUE(QFile::remove(folder.path() + "/photo.png"));
        AttachmentWriter writer(own);
        EXPECT_EQ(QFileInfo(writer.Save("photo.png", "x")).fileName(), c.third) << c.shared;
    }
}

TEST(NextFreeNameTest, Numbers)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"photo", "photo1"}, {"photo1", "photo2"}, {"photo9", "photo10"}, {"photo0", "photo01"}, {"", "1"}};
    for (const Case& c : cases)
        EXPECT_EQ(NextFreeName(c.in), c.out) << c.in;
}

TEST(TextToHtmlTest, Escapes)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a < b & c > d", "a &#60;&nbsp;b &#38;&nbsp;c &#62;&nbsp;d"},
        {"\tx", "&nbsp; &nbsp; &nbsp; &nbsp; x"},
        {"a   b", "a &nbsp; b"},
        {"caf\xc3\xa9", "caf&#233;"},
        {"<script>", "&#60;script&#62;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextToHTML(QString::fromUtf8(c.in)), c.out) << c.in;
    const QString big = QString(4 * 1024 * 1024, u' ');
    // Each pair of blanks becomes " &nbsp;" or "&nbsp; ", 7 characters, so 4M blanks give 2M × 7
    // characters.
    EXPECT_EQ(TextToHTML(big).size(), big.size() / 2 * 7);  // linear on long runs
}

}  // namespace
}  // namespace kiv
