/*
 * Checks OutputFile, which appends pieces written from memory and byte ranges copied from an open
 * descriptor to a target file, in call order, with either the kernel copy or plain reads and
 * writes. A range that runs past the end of its source fails the copy and the later Finish as
 * well. The last test copies a large file in pieces while an IoHintThread drops cached source
 * pages already copied. Each OutputFile is given a hint thread that lives longer than it does.
 */
#include "store/output_file.h"
#include "store/io_hint_thread.h"
#include "store_fixture.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

using namespace kiv;
using namespace kiv::test;

namespace {

// Numbered CRLF lines up to at least 3 MiB, so a range of two million bytes fits and every line
// differs, which shows up any misplaced piece.
QByteArray Sample()
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < (3 << 20); ++i)
        bytes += "line " + QByteArray::number(i) + "\r\n";
    return bytes;
}

}  // namespace

// Written pieces and copied ranges come out in order, whether the kernel copies or the
// program does, and also from another file system (where the kernel copy may refuse).
TEST(OutputFile, CopiesRangesByEitherMethod)
{
    QTemporaryDir dir;
    const QByteArray source = Sample();
    QStringList sources{dir.filePath("source")};
    // /dev/shm gives a source on another file system; the process id keeps the name apart from
    // other runs.
    if (QDir("/dev/shm").exists())
        sources.append(QDir("/dev/shm").filePath("kivmail-output-file-test-" + QString::number(::getpid())));
    for (const QString& sourcePath : sources) {
        WriteAll(sourcePath, source);
        const int fd = ::open(QFile::encodeName(sourcePath).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        for (const OutputFile::CopyMethod method : {OutputFile::CopyMethod::Kernel, OutputFile::CopyMethod::ReadWrite}) {
            const QString target = dir.filePath("target");
            IoHintThread hints;
            OutputFile out(target, hints, method);
            out.Write("head\r\n", 6);
            // Copies 2,000,000 bytes from offset 100 between two writes from memory, so the target
            // mixes file and memory pieces.
            EXPECT_TRUE(out.CopyRange(fd, 100, 2'000'000));
            out.Write("middle\r\n", 8);
            out.Write(source.constData(), source.size());
            EXPECT_TRUE(out.CopyRange(fd, 0, source.size()));
            ASSERT_TRUE(out.Finish()) << sourcePath.toStdString();
            // Expected: the 6 bytes of head, source bytes 100 to 2,000,099, the 8 bytes of middle,
            // then the source twice, once written and once copied.
            EXPECT_EQ(ReadAll(target), "head\r\n" + source.mid(100, 2'000'000) + "middle\r\n" + source + source) << sourcePath.toStdString();
        }
        ::close(fd);
        QFile::remove(sourcePath);
    }
}

TEST(OutputFile, FailsWhenTheRangeRunsPastTheEnd)
{
    QTemporaryDir dir;
    WriteAll(dir.filePath("source"), "short");
    const int fd = ::open(QFile::encodeName(dir.filePath("source")).constData(), O_RDONLY | O_CLOEXEC);
    for (const OutputFile::CopyMethod method : {OutputFile::CopyMethod::Kernel, OutputFile::CopyMethod::ReadWrite}) {
        IoHintThread hints;
        OutputFile out(dir.filePath("target"), hints, method);
        // The source holds 5 bytes, so 10 from offset 2 runs 7 past the end; the failure must make
        // Finish fail too.
        EXPECT_FALSE(out.CopyRange(fd, 2, 10));
        EXPECT_FALSE(out.Finish());
    }
    ::close(fd);
}

// A file larger than the steps at which writing out starts, copied piece by piece while
// the source's cached pages behind the copy are dropped, comes out whole.
TEST(OutputFile, LargeCopyWithHintsComesOutWhole)
{
    QTemporaryDir dir;
    QByteArray source;
    // Whole copies of Sample up to at least 40 MiB, so the copy passes many 3 MiB pieces.
    while (source.size() < (40 << 20))
        source += Sample();
    WriteAll(dir.filePath("source"), source);
    const int fd = ::open(QFile::encodeName(dir.filePath("source")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        IoHintThread hints;
        OutputFile out(dir.filePath("target"), hints);
        constexpr qint64 kPiece = 3 << 20;
        // Each 3 MiB piece is followed by a CRLF from memory, then cached source pages up to the
        // end of that piece are dropped; the last piece may be shorter.
        for (qint64 offset = 0; offset < source.size(); offset += kPiece) {
            const qint64 length = std::min(kPiece, source.size() - offset);
            ASSERT_TRUE(out.CopyRange(fd, offset, length));
            out.Write("\r\n", 2);
            hints.DropCache(fd, 0, offset + length);
        }
        // The block ends the writer and the hint thread before the descriptor they used is closed
        // below.
        ASSERT_TRUE(out.Finish());
        hints.Drain();
    }
    ::close(fd);
    QByteArray expected;
    for (qint64 offset = 0; offset < source.size(); offset += 3 << 20)
        expected += source.mid(offset, 3 << 20) + "\r\n";
    EXPECT_EQ(ReadAll(dir.filePath("target")), expected);
}
