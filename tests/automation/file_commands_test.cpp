// The commands on files and folders.
#include "value_command_fixture.h"

#include "automation/folder_listing.h"
#include "common/file_writes.h"

#include <QDir>
#include <QFile>
#include <cerrno>

namespace kiv::test {
namespace {

// "<missing>" lets a check tell a file that could not be opened from an empty one.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failing ASSERT_TRUE here returns from this helper only; the calling test goes on.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Sorted so the checks do not depend on the order the folder is listed in.
QStringList Sorted(QStringList lines)
{
    lines.sort();
    return lines;
}

using FileCommands = ValueCommandTest;

// Worked example: "a\nb\r\nc" is saved as "a\r\nb\r\nc\r\n", with both line ends made CR LF and a
// final CR LF added. A second plain save replaces the file rather than adding to it. After
// "appendtofile yes" the text is added and an empty body adds nothing. After "off", an empty body
// leaves the file empty.
TEST_F(FileCommands, SaveAppendAndOpenKeepCrLfLines)
{
    const QString file = Path("mail/out.txt");
    Set({{"$t", "a\nb\r\nc"}, {"$empty", ""}});
    Do(QStringLiteral("savebody $t out.txt"));
    EXPECT_EQ(ReadAll(file), "a\r\nb\r\nc\r\n");
    Do(QStringLiteral("savebody $t out.txt"));
    EXPECT_EQ(ReadAll(file), "a\r\nb\r\nc\r\n");
    Do(QStringLiteral("appendtofile yes"));
    Do(QStringLiteral("savebody $t out.txt"));
    Do(QStringLiteral("savebody $empty out.txt"));
    EXPECT_EQ(ReadAll(file), "a\r\nb\r\nc\r\na\r\nb\r\nc\r\n");
    Do(QStringLiteral("openbody $back out.txt"));
    EXPECT_EQ(Var("$back"), "a\r\nb\r\nc\r\na\r\nb\r\nc\r\n");
    Do(QStringLiteral("appendtofile off"));
    Do(QStringLiteral("savebody $empty out.txt"));
    EXPECT_EQ(ReadAll(file), "");
    EXPECT_EQ(ErrorCode(), 0);
}

// In append mode a file that does not exist yet is created.
TEST_F(FileCommands, AppendCreatesTheFile)
{
    Set({{"$t", "x"}});
    Do(QStringLiteral("appendtofile 1"));
    Do(QStringLiteral("savebody $t new.txt"));
    EXPECT_EQ(ReadAll(Path("mail/new.txt")), "x\r\n");
}

// A missing folder gives 1014 when replacing and 1012 when appending. Opening a missing file gives
// 1025 and empties $t; opening "." (a folder) gives 1020.
TEST_F(FileCommands, FailuresSetTheirErrors)
{
    const QString missing = Path("mail/none/x.txt");
    const QString quoted = QLatin1Char('"') + missing + QLatin1Char('"');
    Set({{"$t", "x"}});
    Do(QStringLiteral("savebody $t none/x.txt"));
    EXPECT_EQ(ErrorCode(), 1014);
    EXPECT_EQ(Var("$ErrorResult"), "Could not save to file: " + quoted);
    Do(QStringLiteral("appendtofile 1"));
    Do(QStringLiteral("savebody $t none/x.txt"));
    EXPECT_EQ(ErrorCode(), 1012);
    Do(QStringLiteral("openbody $t none/x.txt"));
    EXPECT_EQ(ErrorCode(), 1025);
    EXPECT_EQ(Var("$ErrorResult"), "File not found: " + quoted);
    EXPECT_EQ(Var("$t"), "");
    Do(QStringLiteral("openbody $t ."));
    EXPECT_EQ(ErrorCode(), 1020);
}

// A full disk leaves the old file whole when replacing, and is reported in both modes.
TEST_F(FileCommands, FullDiskIsReported)
{
    // 10000 characters give the write enough bytes to reach the injected failure.
    WriteBytes(Path("mail/keep.txt"), "old\r\n");
    Set({{"$t", QString(10000, u'x')}});
    InjectedWriteFailure full(100, ENOSPC);
    Do(QStringLiteral("savebody $t keep.txt"));
    EXPECT_EQ(ErrorCode(), 1014);
    EXPECT_EQ(ReadAll(Path("mail/keep.txt")), "old\r\n");
    Do(QStringLiteral("appendtofile 1"));
    Do(QStringLiteral("savebody $t keep.txt"));
    EXPECT_EQ(ErrorCode(), 1012);
}

TEST_F(FileCommands, ExistsSizeAndDelete)
{
    WriteBytes(Path("mail/a.txt"), "12345");
    QDir(Path("mail")).mkdir(QStringLiteral("sub"));
    // A folder does not count as an existing file. Masks match without regard to case, so "*.TXT"
    // sizes a.txt. "s?b" matches only the folder, which has no size, so the answer is 0 with 1025.
    Check({
        {{}, "fileexists &e a.txt", "&e", "1"},
        {{}, "fileexists &e b.txt", "&e", "0"},
        {{}, "fileexists &e sub", "&e", "0"},
        {{}, "filesize #n a.txt", "#n", "5"},
        {{}, "filesize #n *.TXT", "#n", "5"},
        {{}, "filesize #n s?b", "#n", "0", 1025},
        {{}, "filesize #n none.txt", "#n", "0", 1025},
        {{}, "deletefile b.txt", "$ErrorResult", "File not found: \"" + Path("mail/b.txt") + "\"", 1025},
    });
    Do(QStringLiteral("deletefile a.txt"));
    EXPECT_FALSE(QFile::exists(Path("mail/a.txt")));
}

// A path that a message named in its attachment lines is deleted only inside the attachment
// folder, also when a link in that folder leads elsewhere; paths the script builds stay free.
TEST_F(FileCommands, DeleteKeepsAttachmentPathsToTheirFolder)
{
    // report.pdf lies inside the attachment folder; kivmail.ini and elsewhere.txt lie outside it.
    for (const char* name : {"attach/report.pdf", "kivmail.ini", "mail/own.txt", "elsewhere.txt"})
        WriteBytes(Path(QLatin1String(name)), "x");
    // attach/up leads back to the root, so attach/up/elsewhere.txt only looks as if it lies inside
    // attach.
    ASSERT_TRUE(QFile::link(root.path(), Path("attach/up")));
    const struct {
        QString path;
        bool deleted;
    } cases[] = {
        {Path("attach/report.pdf"), true},
        {Path("attach/../kivmail.ini"), false},
        {Path("kivmail.ini"), false},
        {Path("attach/up/elsewhere.txt"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A fresh run per case keeps one case's noted attachment paths out of the next.
        NewRun();
        run->attachmentPaths.Note(c.path);
        Set({{"$f", c.path}});
        Do(QStringLiteral("deletefile $f"));
        EXPECT_EQ(QFileInfo::exists(c.path), !c.deleted);
        EXPECT_EQ(ErrorCode(), c.deleted ? 0 : 1025);
    }
    // own.txt was never noted as an attachment path, so it is deleted even outside the attachment
    // folder.
    Do(QStringLiteral("deletefile own.txt"));
    EXPECT_FALSE(QFile::exists(Path("mail/own.txt")));
}

TEST_F(FileCommands, DirListSelectsByMaskAndAttributes)
{
    // ro.txt is made read-only, .hidden is a dot file and sub is a folder, so each attribute
    // filter below has one match.
    for (const char* name : {"mail/a.txt", "mail/b.log", "mail/.hidden", "mail/README", "mail/ro.txt"})
        WriteBytes(Path(QLatin1String(name)), "x");
    QFile::setPermissions(Path("mail/ro.txt"), QFileDevice::ReadOwner);
    QDir(Path("mail")).mkdir(QStringLiteral("sub"));
    // With no attribute only files are listed, hidden ones included. 16 gives folders, 1 read-only
    // files and 2 hidden files. A non-numeric attribute counts as none, and a missing folder lists
    // nothing.
    const struct {
        const char* line;
        QStringList names;
    } cases[] = {
        {"dirlist $v .", {".hidden", "README", "a.txt", "b.log", "ro.txt"}},
        {"dirlist $v . *.TXT", {"a.txt", "ro.txt"}},
        {"dirlist $v . * 16", {"sub"}},
        {"dirlist $v . * 1", {"ro.txt"}},
        {"dirlist $v . * 2", {".hidden"}},
        {"dirlist $v . * x", {".hidden", "README", "a.txt", "b.log", "ro.txt"}},
        {"dirlist $v nowhere", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Presetting "old" shows that every listing, even an empty one, replaces the variable.
        Set({{"$v", "old"}});
        Do(QLatin1String(c.line));
        EXPECT_EQ(Sorted(ScriptLines(Var("$v"))), c.names);
    }
    // Even a single name ends with CR LF.
    Do(QStringLiteral("dirlist $v . a.txt"));
    EXPECT_EQ(Var("$v"), "a.txt\r\n");
}

TEST(WildcardMatch, MatchesAsTheDesktopDoes)
{
    // "*.*" also matches names without a dot, matching ignores case, "?" is exactly one character,
    // "[x]" is taken literally, "*" matches the empty name and an empty mask matches nothing.
    const struct {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"README", "*.*", true},     {"a.txt", "*.*", true},     {"A.TXT", "*.txt", true},
        {"a.txt", "?.txt", true},    {"ab.txt", "?.txt", false}, {"report", "report.*", true},
        {"a.txt.bak", "*.txt", false}, {"[x].txt", "[x].*", true}, {"abc", "a*b*c", true},
        {"abd", "a*b*c", false},     {"", "*", true},            {"x", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WildcardMatch(QLatin1String(c.name), QLatin1String(c.mask)), c.match) << c.name << " " << c.mask;
}

// A mask of many stars against a long name takes time in proportion to their product.
TEST(WildcardMatch, ManyStarsStayCheap)
{
    // Worked example: 255 a's against 150 stars, 50 a's and a final "b". The name holds no "b", so
    // every placement of the stars fails and the answer is false.
    const QString name = QString(255, u'a');
    const QString mask = QString(100, u'*') + QStringLiteral("a*").repeated(50) + QStringLiteral("b");
    EXPECT_FALSE(WildcardMatch(name, mask));
}

}  // namespace
}  // namespace kiv::test
