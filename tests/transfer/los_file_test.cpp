/*
 * Checks the per-user section file read by ReadLosSection and written by WriteLosSection: the
 * layout of a new file, lookup by whole key whatever its case, and records whose ids look like
 * summary or section lines. It also checks how LosKey builds a key from user and server, and where
 * LosDay draws the line between days.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "test_support.h"
#include "transfer/los_file.h"

namespace kiv {
namespace {

class LosFileTest : public ::testing::Test {
protected:
    QString Path() const { return dir.filePath(QStringLiteral("lmos.dat")); }
    // An unopenable or missing file reads as empty bytes, so a comparison simply fails.
    QByteArray Bytes() const {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(LosFileTest, ANewFileHasTheCreatorLineAndOneSection) {
    ASSERT_TRUE(WriteLosSection(Path(), QStringLiteral("me@pop.example"), {QStringLiteral("LOSCRC:10/1;46000"),
                                                                           QStringLiteral("u1,<a@b>,\"Mon, 1 Jan\"")}));
    // Layout of a new file: the creator line with the build number, a blank line, the "# USER:
    // key" header, the given lines, and a closing blank line, all ending in CR LF.
    EXPECT_EQ(Bytes(), QByteArray("Creator: KivMail 1.1.1." KIVMAIL_BUILD_NUMBER "\r\n\r\n# USER: me@pop.example\r\n"
                                  "LOSCRC:10/1;46000\r\nu1,<a@b>,\"Mon, 1 Jan\"\r\n\r\n"));
}

// Sections are found by their whole key: a key that is part of another's is its own section.
TEST_F(LosFileTest, SectionsAreMatchedByTheWholeKeyWithoutRegardToCase) {
    const QByteArray before =
        "Creator: KivMail 1.1.1.7\r\n\r\n# USER: bob@host\r\nb1,,\r\n\r\n# USER: x@other\r\nx1,,\r\n\r\n";
    ASSERT_TRUE(test::WriteFile(Path(), before));
    struct Case {
        const char* key;
        QStringList lines;
    };
    const Case cases[] = {
        {"bob@host", {"b1,,"}},
        {"BOB@HOST", {"b1,,"}},
        {"ob@host", {}},
        {"bob@hos", {}},
        {"x@other", {"x1,,"}},
    };
    for (const Case& c : cases) {
        // "ob@host" is a suffix and "bob@hos" a prefix of an existing key, and neither finds that
        // section.
        EXPECT_EQ(ReadLosSection(Path(), QString::fromLatin1(c.key)), c.lines) << c.key;
    }
    // A key with no section gets a new one appended at the end, and the earlier bytes are left
    // exactly as they were.
    ASSERT_TRUE(WriteLosSection(Path(), QStringLiteral("ob@host"), {QStringLiteral("o1,,")}));
    EXPECT_EQ(Bytes(), before + "# USER: ob@host\r\no1,,\r\n\r\n");
    // A different-case key replaces the existing bob@host section where it stands, keeping the
    // stored key's spelling and leaving the other sections in order.
    ASSERT_TRUE(WriteLosSection(Path(), QStringLiteral("Bob@Host"), {QStringLiteral("b2,,"), QStringLiteral("b3,,")}));
    EXPECT_EQ(Bytes(), QByteArray("Creator: KivMail 1.1.1.7\r\n\r\n# USER: bob@host\r\nb2,,\r\nb3,,\r\n\r\n"
                                  "# USER: x@other\r\nx1,,\r\n\r\n# USER: ob@host\r\no1,,\r\n\r\n"));
}

// Ids come from the server: whatever they hold, a record reads back as the same record and
// never as a summary line or the start of a section.
TEST_F(LosFileTest, HostileIdsStayRecords) {
    const QString ids[] = {
        QStringLiteral("LOSCRC:1/2;3"), QStringLiteral("loscrc:9"), QStringLiteral("# USER: me@pop.example"),
        QStringLiteral("#x"), QStringLiteral("a,b\"c"), QStringLiteral("with\rcontrol\x01" "bytes"),
    };
    for (const QString& id : ids) {
        const LosRecord record{id, QStringLiteral("<m@x>"), QStringLiteral("Mon, 1 Jan 2024 10:00:00 +0000")};
        QStringList lines{LosRecordLine(record)};
        // back[0] shows that the summary line comes before the record line once read back.
        WriteLosSummary(lines, {5, 1, 2});
        ASSERT_TRUE(WriteLosSection(Path(), QStringLiteral("me@pop.example"), lines));
        const QStringList back = ReadLosSection(Path(), QStringLiteral("me@pop.example"));
        ASSERT_EQ(back.size(), 2) << id.toStdString();
        EXPECT_EQ(back[0], QStringLiteral("LOSCRC:5/1;2"));
        // The record is looked up by LosValue(id), the form in which the record line stores the
        // id.
        const std::optional<LosRecord> read = FindLosRecord(back, LosValue(id));
        ASSERT_TRUE(read.has_value()) << id.toStdString();
        EXPECT_EQ(read->messageId, record.messageId);
        EXPECT_EQ(read->date, record.date);
    }
}

TEST(LosKeyTest, TheKeyIsTheUserAndTheHostWithoutPort) {
    const struct {
        const char* server;
        const char* key;
    } cases[] = {
        {"pop.example", "me@pop.example"},
        {"pop.example:995", "me@pop.example"},
        {" [::1]:110 ", "me@[::1]"},
    };
    // The last case shows the server text is trimmed and the port dropped, while an IPv6 host
    // keeps its brackets.
    for (const auto& c : cases) {
        EXPECT_EQ(LosKey(QStringLiteral("me"), QString::fromLatin1(c.server)), QString::fromLatin1(c.key));
    }
}

TEST(LosDayTest, DaysRunFromThreeToThree) {
    // Day 0 starts at 03:00 on 30 Dec 1899; one second earlier is already day -1.
    const QDateTime dayZero(QDate(1899, 12, 30), QTime(3, 0));
    EXPECT_EQ(LosDay(dayZero), 0);
    EXPECT_EQ(LosDay(dayZero.addSecs(-1)), -1);
    // 02:59 on 14 Dec 2026 is still counted as the day of 13 Dec.
    EXPECT_EQ(LosDay(QDateTime(QDate(2026, 12, 14), QTime(2, 59))), QDate(1899, 12, 30).daysTo(QDate(2026, 12, 13)));
}

}  // namespace
}  // namespace kiv
