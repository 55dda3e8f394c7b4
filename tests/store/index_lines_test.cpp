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

// However the file is cut into pieces, and by however many threads they are read, every line
// is read once and in order: with more pieces than lines, the cuts fall on every kind of byte
// (line start, CR, LF, inside a quoted text).
TEST_F(IndexLinesTest, PartsReadEveryLineOnceInOrder)
{
    const QByteArray header = "\"0\", 9, 5\r\n";
    const QByteArray body = "3,2,\"one, quoted\"\r\n"
                            "2,2,two\n"
                            "\r\n"
                            "4,2,\"long enough to hold several cuts of the file\"\r\n"
                            "5,2,last";
    const QString path = Write(header + body);
    const QStringList expected = {"3 one, quoted", "2 two", "1 ", "4 long enough to hold several cuts of the file",
                                  "5 last"};
    // The numbers are checked off in a bitmap, or sorted for a counter far above the entries.
    for (int counter : {9, 2000000000}) {
        for (int pieces = 1; pieces <= 60; ++pieces) {
            for (int threads = 1; threads <= 3; ++threads) {
                const std::optional<IndexEntries> lines =
                    ReadIndexLines(path, header.size(), {threads, pieces}, nullptr, counter);
                ASSERT_TRUE(lines.has_value()) << pieces;
                EXPECT_EQ(Listed(*lines), expected.join(u'|').toStdString()) << pieces << " pieces, " << threads;
            }
        }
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
                          Case{"negative number", body + "-3,2,e\r\n" + body, 9},
                          // the same number in two parts, checked off as read or, for a counter
                          // far above the entries, by sorting
                          Case{"number twice", body + "9,2,e\r\n1,2,f\r\n", 9},
                          Case{"number twice, counter far above", body + "3,2,e\r\n", 2000000000}}) {
        const QString path = Write(c.lines);
        for (int pieces = 1; pieces <= 4; ++pieces)
            EXPECT_FALSE(ReadIndexLines(path, 0, {2, pieces}, nullptr, c.counter).has_value()) << c.name << pieces;
    }
}

TEST_F(IndexLinesTest, UnreadableDatesFailOnlyWhenChecked)
{
    const QString path = Write("1,2,s,f,\"31/31/2024 10:00:00\"\r\n");
    const DateTimeText dates;
    EXPECT_FALSE(ReadIndexLines(path, 0, {}, &dates, 1).has_value());
    EXPECT_TRUE(ReadIndexLines(path, 0, {}, nullptr, 1).has_value());
}

TEST(SplitIndexReading, OneThreadAndOnePieceForSmallIndexes)
{
    for (qint64 bytes : {qint64{0}, qint64{1} << 20}) {
        const IndexSplit split = SplitIndexReading(bytes);
        EXPECT_EQ(split.threads, 1);
        EXPECT_EQ(split.pieces, 1);
    }
    const IndexSplit large = SplitIndexReading(qint64{1} << 30);
    EXPECT_GE(large.threads, 1);
    EXPECT_LE(large.threads, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    EXPECT_GE(large.pieces, large.threads);
}
