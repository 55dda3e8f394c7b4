/*
 * Runs RunMimeTool in-process against a small multipart message written anew for each test. Each
 * run captures the tool's output, error text and exit code. The parse command is checked through
 * its JSON, and the convert command through the stored form it prints and the files it writes. The
 * argument checks go through the exit codes alone: 2 for bad usage and 1 for an input file that
 * cannot be read.
 */
#include "mime/tool/mime_tool.h"
#include "test_context.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv {
namespace {

struct ToolRun {
    int code = 0;
    QString out;
    QString err;
};

ToolRun RunTool(const QStringList& args)
{
    ToolRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    // The two streams write into the run's own strings, so the captured text is returned along
    // with the code.
    run.code = RunMimeTool(args, out, err);
    return run;
}

class MimeToolTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Members are initialised in declaration order, so dir exists and has its path before file is
    // built from it.
    QString file = dir.path() + "/m.eml";

    void SetUp() override
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Crlf turns the LF fixture into CR LF. The message has a UTF-8 text part and a base64 PDF
        // part that the tests expect to give a four-byte attachment.
        f.write(test::Crlf("From: \"Doe, J\" <j@x.org>\nTo: a@x.org\nSubject: =?utf-8?q?caf=C3=A9?=\n"
                           "Date: Tue, 5 Mar 2002 09:07:03 +0100\nMIME-Version: 1.0\n"
                           "Content-Type: multipart/mixed; boundary=o\n\n--o\nContent-Type: text/plain; charset=utf-8\n\n"
                           "h\xc3\xa9llo\nworld\n--o\nContent-Type: application/pdf; name=\"r.pdf\"\n"
                           "Content-Transfer-Encoding: base64\n\nJVBERg==\n--o--\n"));
    }
};

TEST_F(MimeToolTest, ParsePrintsWhatTheDecoderMade)
{
    const ToolRun run = RunTool({"parse", file});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(json["from"].toObject()["name"].toString(), "Doe, J");
    EXPECT_EQ(json["to"].toArray().at(0).toObject()["address"].toString(), "a@x.org");
    EXPECT_EQ(json["subject"].toString(), QString::fromUtf8("café"));
    // The date keeps its +01:00 offset rather than being moved to UTC.
    EXPECT_EQ(json["date"].toString(), "2002-03-05T09:07:03+01:00");
    EXPECT_EQ(json["content_type"].toString(), "multipart/mixed");
    EXPECT_EQ(json["charset"].toString(), "utf-8");
    // Eleven is a count of characters with the lines joined by one LF: "héllo\nworld" is 11
    // characters but 12 bytes in UTF-8.
    EXPECT_EQ(json["body_length"].toInt(), 11);
    // SHA-256 of "héllo\nworld" in UTF-8.
    EXPECT_EQ(json["body_sha256"].toString(), "abae5185f1963d7a7ea5ca6f238c2e283163fb4fb48a91ff52be9055dcf18871");
    const QJsonObject pdf = json["attachments"].toArray().at(0).toObject();
    EXPECT_EQ(pdf["name"].toString(), "r.pdf");
    EXPECT_EQ(pdf["size"].toInt(), 4);
    EXPECT_EQ(pdf["sha256"].toString(), "315d429b7714cedb6ad04ac31240145257692630457f3c88253c5beceac76027");
}

TEST_F(MimeToolTest, ConvertPrintsTheStoredForm)
{
    // --account sets the X-Account value written into the stored form.
    const ToolRun run = RunTool({"convert", file, "--attach-dir", dir.path() + "/att", "--account", "home"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("X-Account: home\r\nStatus: U\r\n"));
    // One whole line, as the mailbox keeps it, however long the folder's path.
    EXPECT_TRUE(run.out.contains("\r\nAttachment Converted: \"" + dir.path() + "/att/r.pdf\"\r\n"));
    // The attachment folder is created by the run; the fixture never makes it.
    EXPECT_TRUE(QFile::exists(dir.path() + "/att/r.pdf"));
}

TEST_F(MimeToolTest, ConvertNamesTheRiskyFilesOnStderr)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The first part names an executable through an RFC 2231 filename with a percent escape. The
    // second is a plain PDF that must not be reported.
    f.write(test::Crlf("MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=o\n\n"
                       "--o\nContent-Type: application/octet-stream\nContent-Disposition: attachment; "
                       "filename*=UTF-8''evil.e%2Axe\n\nMZ\n"
                       "--o\nContent-Type: application/pdf; name=r.pdf\n\n%PDF\n--o--\n"));
    f.close();
    const ToolRun run = RunTool({"convert", file, "--attach-dir", dir.path() + "/att"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // Exactly one line on stderr, naming the saved path evil.exe, while the exit code stays 0.
    EXPECT_EQ(run.err, "kivmail-tool mime: risky attachment: " + dir.path() + "/att/evil.exe\n");
}

TEST_F(MimeToolTest, UsageAndMissingFiles)
{
    // Cases: no arguments, a command without its file, convert without --attach-dir or without its
    // value, and a file that does not exist.
    struct Case {
        QStringList args;
        int code;
    } cases[] = {
        {{}, 2},
        {{"parse"}, 2},
        {{"convert", "x.eml"}, 2},
        {{"convert", "x.eml", "--attach-dir"}, 2},
        {{"parse", "/nonexistent/m.eml"}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunTool(c.args).code, c.code) << c.args.join(' ').toStdString();
}

}  // namespace
}  // namespace kiv
