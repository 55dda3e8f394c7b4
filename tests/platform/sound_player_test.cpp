/*
 * Tests SoundPlayer against a shell script placed first on PATH. The script writes each argument
 * it receives on its own line into a file next to itself. SetUp writes the script and puts its
 * folder on PATH, TearDown restores the old PATH, and RecordedArguments reads back what the script
 * wrote.
 */
#include "platform/sound_player.h"

#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

// A stand-in player on a private PATH that records the arguments it was given.
class FakePlayer : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const QString script = dir_.filePath("fakeplay");
        // "$0.args" turns into fakeplay.args beside the script, and the script rewrites it on each
        // run.
        ASSERT_TRUE(test::WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"));
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        oldPath_ = qgetenv("PATH");
        qputenv("PATH", dir_.path().toUtf8() + ":" + oldPath_);
    }
    void TearDown() override { qputenv("PATH", oldPath_); }

    QByteArray RecordedArguments() const
    {
        QFile args(dir_.filePath("fakeplay.args"));
        // The check polls for up to 100 × 20 ms = 2 s, because the script may write its file after
        // Play has returned.
        for (int i = 0; i < 100 && !args.exists(); ++i)
            QThread::msleep(20);
        return args.open(QIODevice::ReadOnly) ? args.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    QByteArray oldPath_;
};

}  // namespace

TEST_F(FakePlayer, HandsTheFileOverAsOneArgument)
{
    // The name starts with a dash and contains a semicolon and spaces, to show that it reaches the
    // player unchanged.
    const QString sound = dir_.filePath("-new mail; rm -rf x.wav");
    ASSERT_TRUE(test::WriteFile(sound, "RIFF"));
    // The first candidate cannot be found, so the player falls back to fakeplay.
    ASSERT_TRUE(SoundPlayer({"no-such-player", "fakeplay"}).Play(sound));
    // The recorded arguments are "--" to end the options, then the path as a single argument.
    EXPECT_EQ(RecordedArguments(), "--\n" + sound.toUtf8() + "\n");
}

TEST_F(FakePlayer, MissingFileOrPlayerPlaysNothing)
{
    EXPECT_FALSE(SoundPlayer({"fakeplay"}).Play(dir_.filePath("missing.wav")));
    const QString sound = dir_.filePath("new.wav");
    ASSERT_TRUE(test::WriteFile(sound, "RIFF"));
    EXPECT_FALSE(SoundPlayer({"no-such-player"}).Play(sound));
    // PlayerProgram is empty when none of the candidates is found.
    EXPECT_TRUE(SoundPlayer({"no-such-player"}).PlayerProgram().isEmpty());
}
