/*
 * Tests the small stream helpers: a line reader over a byte array, a temporary file that removes
 * itself, a buffer that moves from memory into a file past a size limit, a counter that times out
 * after whole seconds, and the texts of the socket and mail errors. Each test builds its object
 * directly and checks only what the object reports or what is left on disk. The counter test
 * sleeps in real time, so it runs for more than two seconds.
 */
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include "net/errors.h"
#include "net/line_stream.h"
#include "net/spilling_buffer.h"
#include "net/temp_file_stream.h"
#include "net/time_counter.h"

namespace kiv {
namespace {

TEST(TLineStreamTest, SplitsAtEveryKindOfLineEndAndMarksTheEnd) {
    // The input mixes CRLF, a lone LF, a lone CR and an empty line between two CRLFs, and the last
    // line has no line end at all.
    TLineStream stream(QByteArray("a\r\nb\nc\rd\r\n\r\nlast"));
    const QList<QByteArray> expected = {"a", "b", "c", "d", "", "last"};
    for (const QByteArray& line : expected) {
        EXPECT_EQ(stream.NextLine(), line);
        // EndOfData stays false even after the last real line. It turns true only once NextLine
        // has handed back the end marker.
        EXPECT_FALSE(stream.EndOfData());
    }
    EXPECT_EQ(stream.NextLine(), TLineStream::EndMarker());
    EXPECT_TRUE(stream.EndOfData());
    // Rewind goes back to the first line and clears the end state.
    stream.Rewind();
    EXPECT_FALSE(stream.EndOfData());
    EXPECT_EQ(stream.NextLine(), "a");
}

TEST(TLineStreamTest, ReturnsLinesLongerThanOneBlockWhole) {
    // The line is longer than three whole blocks, so it cannot be returned from a single block's
    // worth of data.
    const QByteArray longLine(3 * TLineStream::BlockSize + 5, 'x');
    TLineStream stream(longLine + "\r\nshort\r\n");
    EXPECT_EQ(stream.NextLine(), longLine);
    EXPECT_EQ(stream.NextLine(), "short");
    EXPECT_EQ(stream.NextLine(), TLineStream::EndMarker());
}

TEST(TmsTempFileStreamTest, IsAFreshFileDeletedWithTheStream) {
    QString path;
    {
        // The inner scope ends the stream before the check below, which shows the file is removed
        // when the stream goes.
        TmsTempFileStream stream;
        path = stream.fileName();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QLatin1String("ms")));
        EXPECT_EQ(stream.write("data"), 4);
        EXPECT_TRUE(stream.seek(0));
        EXPECT_EQ(stream.readAll(), "data");
        EXPECT_TRUE(QFile::exists(path));
    }
    EXPECT_FALSE(QFile::exists(path));
}

// Written in pieces, the bytes read back whole and from any place, and a write in the middle
// replaces bytes; past the memory limit they move into a temporary file and go on there.
TEST(SpillingBufferTest, KeepsSmallStreamsInMemoryAndMovesLargeOnesToAFile) {
    struct Case {
        qint64 limit;
        int pieces;
        bool spilled;
    } cases[] = {{1000, 9, false}, {1000, 10, false}, {1000, 11, true}, {0, 1, true}};
    for (const Case& c : cases) {
        SpillingBuffer buffer(c.limit);
        QByteArray expected;
        for (int i = 0; i < c.pieces; ++i) {
            const QByteArray piece = QByteArray(99, static_cast<char>('a' + i)) + '\n';
            ASSERT_EQ(buffer.write(piece), 100);
            expected += piece;
        }
        EXPECT_EQ(buffer.spilled(), c.spilled) << c.limit << " " << c.pieces;
        EXPECT_EQ(buffer.size(), expected.size());
        ASSERT_TRUE(buffer.seek(0));
        EXPECT_EQ(buffer.readAll(), expected);
        ASSERT_TRUE(buffer.seek(50));
        // Offset 50 lies inside the first piece, which holds 99 copies of 'a' and a newline.
        EXPECT_EQ(buffer.read(10), expected.mid(50, 10));
        ASSERT_TRUE(buffer.seek(50));  // a write in the middle replaces what stood there
        ASSERT_EQ(buffer.write("ZZ"), 2);
        ASSERT_TRUE(buffer.seek(0));
        // replace changes expected in place. Overwriting two bytes keeps the size the same.
        EXPECT_EQ(buffer.readAll(), expected.replace(50, 2, "ZZ"));
    }
}

TEST(TmsTimeCounterTest, TimesOutAfterTheGivenSecondsAndRestartClearsIt) {
    TmsTimeCounter counter(1);
    counter.Start();
    EXPECT_FALSE(counter.TimedOut());
    // Remaining counts whole seconds, so a one-second counter reports 1 right after Start.
    EXPECT_EQ(counter.Remaining(), 1);
    // The extra 50 ms leaves a margin past the one second.
    QThread::msleep(1050);
    EXPECT_TRUE(counter.TimedOut());
    EXPECT_EQ(counter.Remaining(), 0);
    counter.Start();
    EXPECT_TRUE(counter.TimedOut()) << "Start keeps the flag";
    counter.Restart();
    EXPECT_FALSE(counter.TimedOut());
    counter.Stop();
    QThread::msleep(1050);
    EXPECT_FALSE(counter.TimedOut()) << "a stopped counter does not run out";
}

// Known codes give the code in brackets followed by a fixed text. Each text is matched exactly,
// including the full stop that ends only the 10013 text. An unknown code falls back to the
// "Winsock error no" form.
TEST(SocketErrorTest, TextsFollowTheClassicTable) {
    EXPECT_EQ(EWinsockError(10061).Message(), QStringLiteral("[10061] Connection refused"));
    EXPECT_EQ(EWinsockError(11001).Message(), QStringLiteral("[11001] Host not found"));
    EXPECT_EQ(EWinsockError(10013).Message(), QStringLiteral("[10013] Permission denied."));
    EXPECT_EQ(EWinsockError(12345).Message(), QStringLiteral("Winsock error no 12345"));
    EXPECT_EQ(EmsTimedOutError().Message(), QStringLiteral("Operation timed out"));
    EXPECT_EQ(EmsCanceledError().Message(), QStringLiteral("Operation has been canceled"));
    // what() gives back the server's text as it was passed in, non-ASCII letter included.
    EXPECT_STREQ(EmsServerError(QStringLiteral("-ERR nö")).what(), "-ERR nö");
}

}  // namespace
}  // namespace kiv
