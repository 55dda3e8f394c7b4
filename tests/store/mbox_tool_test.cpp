#include "store/deletion_list.h"
#include "store_fixture.h"

#include <QProcess>

using namespace kiv;
using namespace kiv::test;

namespace {

struct ToolRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun Tool(const QStringList& args, const QByteArray& input = {})
{
    QProcess process;
    process.start(QStringLiteral(KIVMAIL_TOOL), args);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

}  // namespace

TEST_F(StoreTest, ToolAppendsListsShowsReindexesAndCompresses)
{
    const QString mbx = Box("Box").mbx();
    ASSERT_EQ(Tool({"mbox", "append", mbx}, Message("first\tone")).code, 0);
    ASSERT_EQ(Tool({"mbox", "append", mbx}, "Subject: second\n\nFrom here\n").code, 0);
    ASSERT_EQ(Tool({"mbox", "append", mbx}, Message("third", "R")).code, 0);

    const ToolRun list = Tool({"mbox", "list", mbx});
    EXPECT_EQ(list.code, 0);
    const QByteArrayList lines = list.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].split('\t').mid(3), (QByteArrayList{"U", "\"Ann Example\" <Ann@Example.org>", "first one"}));
    const QByteArrayList second = lines[1].split('\t');
    EXPECT_EQ(second[0], "2");

    const ToolRun show = Tool({"mbox", "show", mbx, "2"});
    EXPECT_EQ(show.code, 0);
    EXPECT_EQ(show.out, ReadAll(mbx).mid(second[1].toLongLong(), second[2].toLongLong()));
    EXPECT_TRUE(show.out.endsWith("\r\n>From here\r\n"));

    const ToolRun reindex = Tool({"mbox", "reindex", mbx});
    EXPECT_EQ(reindex.code, 0);
    EXPECT_EQ(reindex.out, "3\n");
    EXPECT_TRUE(QFile::exists(Box("Box").idx()));

    ASSERT_TRUE(WriteDeletionList(Box("Box").deletions(), {1}));
    EXPECT_EQ(Tool({"mbox", "list", mbx}).out.split('\n')[0].split('\t')[3], "UD");
    EXPECT_EQ(Tool({"mbox", "compress", mbx}).code, 0);
    EXPECT_EQ(Tool({"mbox", "list", mbx}).out.count('\n'), 2);
}

TEST_F(StoreTest, ToolErrorsGoToStderrWithANonZeroExit)
{
    const QString mbx = Box("Box").mbx();
    for (const QStringList& args : {QStringList{"mbox"}, QStringList{"mbox", "frob", mbx}, QStringList{"mbox", "list", mbx},
                                    QStringList{"mbox", "show", mbx, "x"}, QStringList{"mbox", "list", Path("box.txt")},
                                    QStringList{"nosuch"}}) {
        const ToolRun run = Tool(args);
        EXPECT_NE(run.code, 0) << args.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty()) << args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << args.join(' ').toStdString();
    }
    EXPECT_NE(Tool({"mbox", "append", mbx}, "").code, 0);
    EXPECT_NE(Tool({"mbox", "append", mbx}, Message("secret", "UX")).code, 0);
    EXPECT_FALSE(QFile::exists(mbx));
    const ToolRun help = Tool({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("mbox reindex FILE.mbx"));
}

// The old encoder put the encoded words of a long subject on a continuation line.
TEST_F(StoreTest, ToolListsFoldedSubjectsDecoded)
{
    const QString mbx = Box("Box").mbx();
    const QByteArray folded = "From: Ann <ann@example.org>\r\n"
                              "Subject:\r\n =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_M=C3=BCnchen_-_Besprechung_am_Montag?=\r\n"
                              "Status: U\r\n\r\nbody\r\n";
    ASSERT_EQ(Tool({"mbox", "append", mbx}, folded).code, 0);
    const QByteArrayList fields = Tool({"mbox", "list", mbx}).out.trimmed().split('\t');
    ASSERT_EQ(fields.size(), 6);
    EXPECT_EQ(QString::fromUtf8(fields[5]), QStringLiteral("Grüße aus München - Besprechung am Montag"));
    EXPECT_EQ(fields[3], "U");
}
