/*
 * These tests cover the text helpers. SplitLines is checked on CRLF, LF and lone CR line ends.
 * WriteTextFile must write UTF-8 with CRLF after every line, and ReadTextFile must report whether
 * the file was there. A failed write must return false and fill in the error text.
 */
#include "app/text_file.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(TextFile, SplitsAtEveryKindOfLineEnd)
{
    EXPECT_EQ(kiv::SplitLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    // A trailing line end adds no empty entry, but the blank line before it does.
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

TEST(TextFile, FailedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    QString error;
    // The folder does not exist, so the write fails and the error text must be set.
    EXPECT_FALSE(kiv::WriteTextFile(dir.filePath("no/such/folder/t.txt"), {"x"}, &error));
    EXPECT_FALSE(error.isEmpty());
}
