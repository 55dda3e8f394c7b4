/*
 * Checks that ReadLocalImage returns bytes for a file: URL only when the URL resolves to a regular
 * file that is within the size cap and inside an allowed folder. It also checks that
 * AttachmentFile finds an attachment by its file name in the attachment folder. The fixture builds
 * a temporary tree with those folders, a look-alike sibling folder named Attachments, a file
 * outside them and a link from inside pointing to that file.
 */
#include "view/local_files.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv {
namespace {

class LocalFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        QDir(root_.path()).mkpath("Attach/sub");
        QDir(root_.path()).mkpath("icons");
        QDir(root_.path()).mkpath("Attachments");
        attach_ = root_.filePath("Attach");
        ASSERT_TRUE(test::WriteFile(attach_ + "/a.gif", "GIF89a"));
        ASSERT_TRUE(test::WriteFile(attach_ + "/big.gif", QByteArray(2000, 'x')));
        ASSERT_TRUE(test::WriteFile(root_.filePath("icons/i.gif"), "icon"));
        ASSERT_TRUE(test::WriteFile(root_.filePath("secret.txt"), "secret"));
        ASSERT_TRUE(test::WriteFile(root_.filePath("Attachments/x.gif"), "beside"));
        // The link has an image name but points at secret.txt, so only resolving it reveals that
        // the file lies outside.
        ASSERT_TRUE(QFile::link(root_.filePath("secret.txt"), attach_ + "/link.gif"));
    }

    QTemporaryDir root_;
    QString attach_;
};

TEST_F(LocalFilesTest, OnlyRegularFilesInsideTheFoldersAreRead)
{
    // The members, in order, are the allowed folders, the base that rootless file: paths resolve
    // against, a 1000-byte cap and no icon folder. The 2000 bytes of big.gif exceed the cap.
    // Attachments shares the text prefix of Attach but is a sibling folder, so it is refused.
    const ImageFiles files{{attach_, root_.filePath("icons")}, root_.path(), 1000, {}};
    struct Case {
        QString source;
        std::optional<QByteArray> bytes;
    } cases[] = {
        {QUrl::fromLocalFile(attach_ + "/a.gif").toString(), QByteArray("GIF89a")},
        {"file:///icons/i.gif", QByteArray("icon")},                                  // relative to the base
        {QUrl::fromLocalFile(attach_ + "/big.gif").toString(), std::nullopt},          // over the cap
        {QUrl::fromLocalFile(attach_ + "/link.gif").toString(), std::nullopt},         // leads outside
        {QUrl::fromLocalFile(attach_ + "/../secret.txt").toString(), std::nullopt},
        {"file:///Attach/../secret.txt", std::nullopt},
        {QUrl::fromLocalFile(root_.filePath("Attachments/x.gif")).toString(), std::nullopt},  // a prefix is not inside
        {QUrl::fromLocalFile(attach_ + "/sub").toString(), std::nullopt},              // a folder
        {QUrl::fromLocalFile(attach_ + "/none.gif").toString(), std::nullopt},
        {"http://a.example/a.gif", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadLocalImage(QUrl(c.source), files), c.bytes) << c.source.toStdString();
}

// Pages name the program's pictures "file:///icons/...", whatever the icon folder is called.
TEST_F(LocalFilesTest, IconSourcesReadTheIconFolder)
{
    QDir(root_.path()).mkpath("Pictures");
    ASSERT_TRUE(test::WriteFile(root_.filePath("Pictures/p.gif"), "picture"));
    const QString pictures = root_.filePath("Pictures");
    // With Pictures as the icon folder, an 'icons' first segment in any case maps there. A '..'
    // that ends up in Pictures is read, one that leaves the allowed folders is refused, and
    // 'iconsp.gif' has no such segment.
    const ImageFiles files{{attach_, pictures}, root_.path(), 1000, pictures};
    EXPECT_EQ(ReadLocalImage(QUrl("file:///icons/p.gif"), files), QByteArray("picture"));
    EXPECT_EQ(ReadLocalImage(QUrl("file:///ICONS/p.gif"), files), QByteArray("picture"));
    EXPECT_EQ(ReadLocalImage(QUrl("file:///icons/../Pictures/p.gif"), files), QByteArray("picture"));
    EXPECT_EQ(ReadLocalImage(QUrl("file:///icons/../secret.txt"), files), std::nullopt);
    EXPECT_EQ(ReadLocalImage(QUrl("file:///iconsp.gif"), files), std::nullopt);
}

// Only the file name counts, so a Windows path or a path from another folder still finds a.gif,
// and the result is its canonical path. A name absent from the folder, a link, a '..' name and an
// empty path all give an empty string.
TEST_F(LocalFilesTest, AttachmentsAreFoundInTheFolderByName)
{
    const QString a = QFileInfo(attach_ + "/a.gif").canonicalFilePath();
    EXPECT_EQ(AttachmentFile(attach_ + "/a.gif", attach_), a);
    EXPECT_EQ(AttachmentFile("C:\\Program Files\\KivMail\\Attach\\a.gif", attach_), a);  // moved from elsewhere
    EXPECT_EQ(AttachmentFile("/elsewhere/a.gif", attach_), a);
    EXPECT_EQ(AttachmentFile(root_.filePath("secret.txt"), attach_), QString());
    EXPECT_EQ(AttachmentFile(attach_ + "/link.gif", attach_), QString());
    EXPECT_EQ(AttachmentFile("/x/..", attach_), QString());
    EXPECT_EQ(AttachmentFile("", attach_), QString());
}

}  // namespace
}  // namespace kiv
