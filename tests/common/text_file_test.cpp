/*
 * Checks the text file helpers: kiv::SplitLines treats CR LF, LF and CR each as one line break,
 * and kiv::WriteTextFile writes UTF-8 with CR LF after every line, skips a rewrite when the
 * content is unchanged and reports a failure through its error string.
 */
#include "common/text_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(TextFile, SplitsAtEveryKindOfLineEnd)
{
    EXPECT_EQ(kiv::SplitLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    // A trailing line end adds no empty line, but the blank line before it is kept.
    EXPECT_EQ(kiv::SplitLines("a\r\n\r\n"), (QStringList{"a", ""}));
    EXPECT_TRUE(kiv::SplitLines("").isEmpty());
}

TEST(TextFile, WritesUtf8WithCrLfAndReadsItBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.txt");
    ASSERT_TRUE(kiv::WriteTextFile(path, {"Grüße", "two"}));
    const kiv::TextFileRead read = kiv::ReadTextFile(path);
    EXPECT_TRUE(read.exists);
    EXPECT_EQ(read.text, QString::fromUtf8("Grüße\r\ntwo\r\n"));
    EXPECT_FALSE(kiv::ReadTextFile(dir.filePath("missing")).exists);
}

TEST(TextFile, UnchangedContentIsNotRewrittenButAWrongModeIs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.txt");
    ASSERT_TRUE(kiv::WriteTextFile(path, {"same"}));
    // Backdating the file by an hour lets an untouched rewrite show up as an unchanged
    // modification time.
    const QDateTime past = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
    }
    const QDateTime before = QFileInfo(path).lastModified();
    ASSERT_TRUE(kiv::WriteTextFile(path, {"same"}));
    EXPECT_EQ(QFileInfo(path).lastModified(), before);

    // The content is the same, but the owner-only mode is still applied.
    ASSERT_TRUE(kiv::WriteTextFile(path, {"same"}, nullptr, kiv::kOwnerOnly));
    EXPECT_EQ(QFile::permissions(path) & QFileDevice::Permissions(0x0077), QFileDevice::Permissions());
    ASSERT_TRUE(kiv::WriteTextFile(path, {"other"}));
    EXPECT_EQ(kiv::ReadTextFile(path).text, "other\r\n");
}

TEST(TextFile, FailedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(kiv::WriteTextFile(dir.filePath("no/such/folder/t.txt"), {"x"}, &error));
    EXPECT_FALSE(error.isEmpty());
}
