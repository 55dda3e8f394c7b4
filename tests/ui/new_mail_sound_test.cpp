/*
 * Tests the built-in new-mail sound. The wave bytes must form a mono PCM RIFF file whose header
 * sizes match its real length. The file helper must write those bytes into a folder, replacing
 * whatever file is already there. An unwritable folder must give an empty path. Word and Half read
 * little-endian fields at fixed byte offsets of the header.
 */
#include "ui/new_mail_sound.h"

#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

quint32 Word(const QByteArray& bytes, int at)
{
    // Reads four bytes with no bounds check; callers must make sure they exist, as the test does
    // by asserting a size over 44.
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 Half(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// A player reads the sizes from the header: they must agree with the bytes.
TEST(NewMailSoundTest, IsAWellFormedPcmWave)
{
    const QByteArray wave = NewMailSoundWave();
    ASSERT_GT(wave.size(), 44);
    EXPECT_EQ(wave.left(4), "RIFF");
    EXPECT_EQ(Word(wave, 4), quint32(wave.size() - 8));
    EXPECT_EQ(wave.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(Half(wave, 20), 1);  // PCM
    EXPECT_EQ(Half(wave, 22), 1);  // mono
    // The byte rate must equal the sample rate times the block align.
    EXPECT_EQ(Word(wave, 28), Word(wave, 24) * Half(wave, 32));
    EXPECT_EQ(wave.mid(36, 4), "data");
    EXPECT_EQ(Word(wave, 40), quint32(wave.size() - 44));
    // Duration is data bytes divided by byte rate; for example 8820 bytes at 22050 bytes per
    // second is 0.4 s.
    const double seconds = double(Word(wave, 40)) / Word(wave, 28);
    EXPECT_GT(seconds, 0.1);
    EXPECT_LT(seconds, 1.0);
}

TEST(NewMailSoundTest, FileIsWrittenAndAnythingElseInItsPlaceIsReplaced)
{
    QTemporaryDir dir;
    const QString path = NewMailSoundFile(dir.path());
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(ReadAll(path), NewMailSoundWave());
    // Other content in the file's place checks that a later call rewrites the file rather than
    // keeping what is there.
    ASSERT_TRUE(test::WriteFile(path, "not a sound"));
    EXPECT_EQ(NewMailSoundFile(dir.path()), path);
    EXPECT_EQ(ReadAll(path), NewMailSoundWave());
}

TEST(NewMailSoundTest, UnwritableFolderGivesNoFile)
{
    EXPECT_TRUE(NewMailSoundFile("/nonexistent-folder/for/the/sound").isEmpty());
}
