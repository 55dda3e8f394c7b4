/*
 * Checks that an attachment added from a file encodes to the same message bytes as the same data
 * held in memory. The file is read block by block while encoding, both through SaveToStream and
 * through SaveToBytes. It also checks that a file removed after AddFile makes saving throw.
 */
#include "mime/message.h"
#include "mime/mime_errors.h"
#include "test_context.h"
#include "test_support.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv {
namespace {

// 57 bytes make one 76-character base64 line, so a block of 57 × 18 × 1024 = 1,050,624 bytes holds
// exactly 18,432 whole base64 lines.
constexpr qsizetype kBlock = 57 * 18 * 1024;  // what the source reads at a time

// A message whose only part is one attachment, so that no boundary differs between runs.
TmsMessage WithAttachment(const TmsAttItem& item)
{
    TmsMessage message(test::FixedContext());
    message.Sender = {"Ann", "ann@x.org"};
    message.Recipients.AddAddress("b@x.org", "");
    message.Attachments.Add(item);
    return message;
}

// The message is taken by value, written through SaveToStream into a memory buffer, and compared
// against SaveToBytes.
QByteArray Streamed(TmsMessage message)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    message.SaveToStream(out);
    return out.data();
}

// Repeats the line until the size is reached and then cuts, so the last line may end mid-way
// without its break.
QByteArray Text(qsizetype size, QByteArrayView line)
{
    QByteArray text;
    while (text.size() < size)
        text += line;
    text.truncate(size);
    return text;
}

TEST(AttachmentSourceTest, FileEncodesAsTheSameBytesInMemory)
{
    const struct {
        const char* what;
        QByteArray content;
        TmsAttEncoding encoding;
    } cases[] = {
        {"empty base64", {}, TmsAttEncoding::aeBase64},
        {"one base64 line", QByteArray(57, 'x'), TmsAttEncoding::aeBase64},
        {"one whole block", QByteArray(kBlock, '\xff'), TmsAttEncoding::aeBase64},
        {"a block and a byte", QByteArray(kBlock + 1, 'a'), TmsAttEncoding::aeBase64},
        {"two whole blocks", QByteArray(2 * kBlock, 'b'), TmsAttEncoding::aeBase64},
        {"empty text", {}, TmsAttEncoding::aeQuotedPrintable},
        {"text lines over blocks", Text(2 * kBlock + 5, "line = caf\xc3\xa9\r\n"), TmsAttEncoding::aeQuotedPrintable},
        {"CR LF across a block end", Text(kBlock - 1, "x") + "\r\nnext", TmsAttEncoding::aeQuotedPrintable},
        {"one line longer than blocks", Text(3 * kBlock, "long ") + "\nend\n", TmsAttEncoding::aeQuotedPrintable},
        {"seven-bit lines", Text(kBlock + 100, "plain\n"), TmsAttEncoding::aeNone},
        {"eight-bit lines", Text(kBlock + 100, "plain\r\n") + "\xe9", TmsAttEncoding::aeNone},
    };
    QTemporaryDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.filePath(QStringLiteral("part.dat"));
        ASSERT_TRUE(test::WriteFile(path, c.content));
        TmsAttList fromFile;
        // AddFile records the path but does not load the data, as the Data check shows. The
        // in-memory copy then drops the path and carries the same bytes as the reference.
        ASSERT_TRUE(fromFile.AddFile(path, test::FixedContext()));
        TmsAttItem onDisk = fromFile.Items(0);
        onDisk.Encoding = c.encoding;
        EXPECT_TRUE(onDisk.Data.isEmpty());
        TmsAttItem inMemory = onDisk;
        inMemory.SourcePath.clear();
        inMemory.Data = c.content;
        const QByteArray expected = WithAttachment(inMemory).SaveToBytes();
        EXPECT_TRUE(Streamed(WithAttachment(onDisk)) == expected);
        EXPECT_TRUE(WithAttachment(onDisk).SaveToBytes() == expected);
    }
}

TEST(AttachmentSourceTest, AFileGoneBeforeEncodingIsAnError)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("gone.pdf"));
    ASSERT_TRUE(test::WriteFile(path, "data"));
    TmsAttList list;
    ASSERT_TRUE(list.AddFile(path, test::FixedContext()));
    // The file is deleted between AddFile and encoding, so reading it while saving fails with
    // MimeError. AddFile on the missing path returns false.
    ASSERT_TRUE(QFile::remove(path));
    TmsMessage message = WithAttachment(list.Items(0));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_THROW(message.SaveToStream(out), MimeError);
    EXPECT_FALSE(TmsAttList().AddFile(path, test::FixedContext()));
}

}  // namespace
}  // namespace kiv
