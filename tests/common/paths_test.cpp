/*
 * Checks kiv::ExpandPath and kiv::ExpandDir, which place stored paths written with either slash
 * under a data root, and kiv::ResolveNoCase, which matches a relative path against existing
 * entries without regard to case.
 */
#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kiv::ExpandDir;
using kiv::ExpandPath;

TEST(Paths, RelativePathsHangOffTheDataRoot)
{
    const struct {
        const char* path;
        const char* expanded;
    } cases[] = {{"Mail\\", "/data/Mail/"},
                 {"Mail\\Sub\\x.mbx", "/data/Mail/Sub/x.mbx"},
                 {"/abs/Mail", "/abs/Mail"},
                 {"\\abs\\Mail", "/abs/Mail"},
                 {"C:\\Mail", "C:/Mail"},
                 {"", "/data/"}};
    // Backslashes become slashes, and a path that starts with either slash or a drive letter is
    // kept rather than joined to the root.
    for (const auto& c : cases)
        EXPECT_EQ(ExpandPath(c.path, "/data"), c.expanded) << c.path;
}

TEST(Paths, ExpandDirEndsWithOneSlash)
{
    EXPECT_EQ(ExpandDir("Mail", "/data/"), "/data/Mail/");
    EXPECT_EQ(ExpandDir("Mail\\\\", "/data/"), "/data/Mail/");
}

TEST(Paths, ResolveNoCaseFindsExistingEntries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Mail/Work"));
    QFile file(dir.filePath("Mail/Work/Clients.mbx"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(kiv::ResolveNoCase(dir.path(), "mail/WORK/clients.MBX"), dir.path() + "/Mail/Work/Clients.mbx");
    // A part that does not exist keeps the spelling it was given.
    EXPECT_EQ(kiv::ResolveNoCase(dir.path(), "mail\\new.mbx"), dir.path() + "/Mail/new.mbx");
}
