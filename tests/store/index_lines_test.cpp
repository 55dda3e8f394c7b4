#include "store/index_line.h"
#include "store/index_lines.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kiv;

namespace {

// Number and subject of every entry, in order.
std::string Listed(const IndexEntries& items)
{
    QStringList listed;
    for (const IndexItem& item : items) {
        listed.append(QString::number(item.number) + u' ' + item.subject());
    }
    return listed.join(u'|').toStdString();
}

class IndexLinesTest : public ::testing::Test {
protected:
    QString Write(const QByteArray& bytes)
    {
        const QString path = dir.filePath("box.idx");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
};

}  // namespace

// However the file is cut into parts, every line is read once and in order: with more parts
// than lines, the cuts fall on every kind of byte (line start, CR, LF, inside a quoted text).
TEST_F(IndexLinesTest, PartsReadEveryLineOnceInOrder)
{
    const QByteArray header = "\"0\", 9, 5\r\n";
    const QByteArray body = "1,2,\"one, quoted\"\r\n"
                            "2,2,two\n"
                            "\r\n"
                            "4,2,\"long enough to hold several cuts of the file\"\r\n"
                            "5,2,last";
    const QString path = Write(header + body);
    const QStringList expected = {"1 one, quoted", "2 two", "1 ", "4 long enough to hold several cuts of the file",
                                  "5 last"};
    for (int parts = 1; parts <= 60; ++parts) {
        const std::optional<IndexEntries> lines = ReadIndexLines(path, header.size(), parts, nullptr, 9);
        ASSERT_TRUE(lines.has_value()) << parts;
        EXPECT_EQ(Listed(*lines), expected.join(u'|').toStdString()) << parts << " parts";
    }
}

TEST_F(IndexLinesTest, ABadLineInAnyPartFailsTheWhole)
{
    const QByteArray body = "1,2,a\r\n2,2,b\r\n3,2,c\r\n4,2,d\r\n";
    struct Case {
        const char* name;
        QByteArray lines;
        int counter;
    };
    for (const Case& c : {Case{"number above the counter", body + "9,2,e\r\n", 4},
                          Case{"number zero", QByteArray("0,2,z\r\n") + body, 9},
                          Case{"negative number", body + "-3,2,e\r\n" + body, 9}}) {
        const QString path = Write(c.lines);
        for (int parts = 1; parts <= 4; ++parts)
            EXPECT_FALSE(ReadIndexLines(path, 0, parts, nullptr, c.counter).has_value()) << c.name << parts;
    }
}

TEST_F(IndexLinesTest, UnreadableDatesFailOnlyWhenChecked)
{
    const QString path = Write("1,2,s,f,\"31/31/2024 10:00:00\"\r\n");
    const DateTimeText dates;
    EXPECT_FALSE(ReadIndexLines(path, 0, 1, &dates, 1).has_value());
    EXPECT_TRUE(ReadIndexLines(path, 0, 1, nullptr, 1).has_value());
}

TEST(IndexReadParts, OnePartForSmallIndexes)
{
    EXPECT_EQ(IndexReadParts(0), 1);
    EXPECT_EQ(IndexReadParts(1 << 20), 1);
    EXPECT_GE(IndexReadParts(qint64{1} << 30), 1);
    EXPECT_LE(IndexReadParts(qint64{1} << 30), static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}
