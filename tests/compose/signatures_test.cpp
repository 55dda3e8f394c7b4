/*
 * Checks saving signatures as files under a temporary directory and loading them back, both as
 * stored and with placeholders expanded for an account.
 */
#include "compose/named_text_files.h"
#include "compose/signatures.h"

#include "compose/compose_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace kiv {
namespace {

class SignaturesTest : public ::testing::Test {
protected:
    void SetUp() override { context_ = test::FixedContext(dir_.path()); }

    QTemporaryDir dir_;
    // Declared after dir_, so the temporary directory exists before its path is taken here.
    SignatureFolder signatures_{dir_.filePath(QStringLiteral("Signatures"))};
    PlaceholderContext context_;
};

TEST_F(SignaturesTest, SavesUtf8WithCrLfAndLoadsExpandedForTheAccount)
{
    const QString text = QStringLiteral("-- \nGr\u00fc\u00dfe, %fullname% (%account%)");
    ASSERT_TRUE(signatures_.Save(QStringLiteral("Short"), text));
    QFile file(dir_.filePath(QStringLiteral("Signatures/Short.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Saving writes UTF-8, turns each LF into CRLF and adds a CRLF at the end.
    EXPECT_EQ(file.readAll(), QByteArray("-- \r\nGr\xc3\xbc\xc3\x9f" "e, %fullname% (%account%)\r\n"));

    const LoadedSignature loaded =
        LoadSignature(signatures_, QStringLiteral("Short"), QStringLiteral("Work"), context_);
    EXPECT_EQ(loaded.stored, QStringLiteral("-- \r\nGr\u00fc\u00dfe, %fullname% (%account%)\r\n"));
    EXPECT_EQ(loaded.expanded, QStringLiteral("-- \r\nGr\u00fc\u00dfe, Ann Lee (Work)\r\n"));
    EXPECT_EQ(signatures_.Names(), QStringList{QStringLiteral("Short")});
}

TEST_F(SignaturesTest, RefusesInvalidNamesAndWritesNothing)
{
    // Names holding path or reserved characters, "..", and the empty name are all refused with the
    // same message and create no file.
    for (const char* name : {"a/b", "..", "x|y", ""}) {
        QString error;
        EXPECT_FALSE(signatures_.Save(QString::fromLatin1(name), QStringLiteral("text"), &error)) << name;
        EXPECT_EQ(error, QStringLiteral("Invalid filename! Cannot use \\/:*?\"<>|"));
    }
    EXPECT_TRUE(signatures_.Names().isEmpty());
}

TEST_F(SignaturesTest, NoNameOrNoFileEmptiesThePane)
{
    // A name that climbs out of the folder loads nothing, just like an empty or missing name.
    for (const char* name : {"", "Missing", "../Signatures/Short"}) {
        const LoadedSignature loaded = LoadSignature(signatures_, QString::fromLatin1(name), {}, context_);
        EXPECT_TRUE(loaded.stored.isEmpty() && loaded.expanded.isEmpty()) << name;
    }
}

}  // namespace
}  // namespace kiv
