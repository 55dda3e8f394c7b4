/*
 * Tests the dot-stuffing pair. DotStreamDecoder reads lines that end at a lone dot line, removes
 * one leading dot from each line, writes the rest to a device and returns how many bytes it
 * consumed. DotStuffer does the reverse. Each case is run with the input split at every position,
 * so state carried across Feed calls is exercised. A round trip checks that stuffing and then
 * decoding gives back the original.
 */
#include "net/dot_codec.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace kiv {
namespace {

struct DecodeCase {
    const char* wire;      // as the server sends it, terminator included
    const char* message;   // what must come out
};

// Rows show a ".." line becoming ".", "...x" losing just one dot, and ".x", which is not the final
// line, becoming "x". Lines ending in a bare LF are also accepted.
const DecodeCase kDecodeCases[] = {
    {".\r\n", ""},
    {"a\r\n.\r\n", "a\r\n"},
    {"..\r\n.\r\n", ".\r\n"},
    {"a\r\n..\r\nb\r\n.\r\n", "a\r\n.\r\nb\r\n"},
    {"...x\r\n..\r\n.\r\n", "..x\r\n.\r\n"},
    {"a.b\r\n.x\r\n.\r\n", "a.b\r\nx\r\n"},
    {"\r\n\r\n.\r\n", "\r\n\r\n"},
    {"bare lf\n.\n", "bare lf\n"},
};

// Feeds the wire bytes in two pieces split at every position, and one byte at a time.
TEST(DotStreamDecoderTest, UnstuffsAndStopsAtTheFinalLineWhereverTheDataIsSplit) {
    for (const DecodeCase& c : kDecodeCases) {
        // The four bytes of "NEXT" after the final line stand for whatever the server sends next.
        // The decoder must stop before them, so the bytes taken must equal dataSize.
        const QByteArray wire = QByteArray(c.wire) + "NEXT";
        const qsizetype dataSize = wire.size() - 4;
        for (qsizetype split = 0; split <= dataSize; ++split) {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            DotStreamDecoder decoder(out);
            qsizetype taken = decoder.Feed(wire.constData(), split);
            // The second Feed starts where the first stopped, since the first may take fewer bytes
            // than offered.
            taken += decoder.Feed(wire.constData() + taken, wire.size() - taken);
            EXPECT_TRUE(decoder.Done()) << c.wire << " split " << split;
            EXPECT_EQ(taken, dataSize) << c.wire << " split " << split;
            EXPECT_EQ(out.data(), QByteArray(c.message)) << c.wire << " split " << split;
        }
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        DotStreamDecoder decoder(out);
        for (qsizetype i = 0; i < dataSize; ++i) {
            EXPECT_EQ(decoder.Feed(wire.constData() + i, 1), 1);
        }
        EXPECT_TRUE(decoder.Done());
        // Once Done, Feed takes nothing more.
        EXPECT_EQ(decoder.Feed("N", 1), 0);
        EXPECT_EQ(out.data(), QByteArray(c.message));
    }
}

TEST(DotStreamDecoderTest, IsNotDoneWithoutTheFinalLine) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    DotStreamDecoder decoder(out);
    const QByteArray partial("line\r\n.\r");
    // ".\r" without its LF is not yet the final line. Only "line" is complete, so LineCount is 1.
    EXPECT_EQ(decoder.Feed(partial.constData(), partial.size()), partial.size());
    EXPECT_FALSE(decoder.Done());
    EXPECT_EQ(decoder.LineCount(), 1);
}

struct StuffCase {
    const char* message;
    const char* wire;
};

// Rows show a missing final line break added, a trailing lone CR completed to CR LF and bare LF
// turned into CR LF. Only leading dots are doubled, so "mid.dot" passes as is.
const StuffCase kStuffCases[] = {
    {"", ".\r\n"},
    {"a\r\n", "a\r\n.\r\n"},
    {"a", "a\r\n.\r\n"},
    {".\r\n", "..\r\n.\r\n"},
    {"x\r\n.y\r\n..\r\nz", "x\r\n..y\r\n...\r\nz\r\n.\r\n"},
    {"lf\n.dot\n", "lf\r\n..dot\r\n.\r\n"},
    {"cr at end\r", "cr at end\r\n.\r\n"},
    {"mid.dot\r\n", "mid.dot\r\n.\r\n"},
};

TEST(DotStufferTest, DoublesLeadingDotsAndEndsWithOneFinalLine) {
    for (const StuffCase& c : kStuffCases) {
        const QByteArray message(c.message);
        for (qsizetype split = 0; split <= message.size(); ++split) {
            DotStuffer stuffer;
            QByteArray wire = stuffer.Feed(message.constData(), split);
            wire += stuffer.Feed(message.constData() + split, message.size() - split);
            // Finish adds the closing dot line and completes any unfinished last line.
            wire += stuffer.Finish();
            EXPECT_EQ(wire, QByteArray(c.wire)) << c.message << " split " << split;
        }
    }
}

TEST(DotCodecTest, StuffedDataDecodesToTheOriginal) {
    // The message holds an empty line, a lone dot line, a double dot and a leading dot: every form
    // that stuffing changes.
    const QByteArray message("From: a\r\n\r\n.\r\n..\r\n.leading\r\nend\r\n");
    DotStuffer stuffer;
    const QByteArray wire = stuffer.Feed(message.constData(), message.size()) + stuffer.Finish();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    DotStreamDecoder decoder(out);
    EXPECT_EQ(decoder.Feed(wire.constData(), wire.size()), wire.size());
    EXPECT_EQ(out.data(), message);
}

}  // namespace
}  // namespace kiv
