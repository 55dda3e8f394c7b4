/*
 * Tests the byte-level comma field scanner and the index line reader. ScannedValues runs
 * ScanCommaFields over a line into a fixed number of CommaField slots and keeps only as many
 * values as the scan reports. This lets the first tests compare the scanner with FromCommaText,
 * the text reader, on the same input. The IndexLineReader tests then read whole index lines and
 * check each field of the resulting IndexItem, for odd, overlong, missing or out-of-range input.
 * The last test checks that one reader keeps the texts of separate reads apart.
 */
#include "common/comma_text.h"
#include "store/comma_fields.h"
#include "store/index_line.h"

#include <gtest/gtest.h>

#include <array>

using namespace kiv;

namespace {

// Only the first count slots are read, because ScanCommaFields returns how many it filled; the
// other default-built slots are ignored. Each value's bytes are turned into text as UTF-8.
QStringList ScannedValues(QByteArrayView line, size_t slots = 20)
{
    std::vector<CommaField> fields(slots);
    const qsizetype count = ScanCommaFields(line, fields);
    QStringList values;
    for (qsizetype i = 0; i < count; ++i)
        values.append(QString::fromUtf8(fields[static_cast<size_t>(i)].Value()));
    return values;
}

}  // namespace

// The byte scan finds the same values as the comma text reader.
TEST(CommaFields, AgreeWithCommaText)
{
    // The lines cover quoting, doubled quotes, empty fields, blanks around values, a quote that is
    // never closed, and values that cross sixteen-byte boundaries. The empty line at the end
    // checks that both readers give the same result for no input.
    for (const char* line : {"1,2,plain",
                             "\"with, comma\",\"say \"\"hi\"\"\",x",
                             "\"\"\"\",\"\"",
                             ",,a,,",
                             "  lead , trail  ,\tmid",
                             "two words,\"kept words\"",
                             "\"ab\"cd,e",
                             "\"unclosed, to the end",
                             "\"ends with doubled\"\"",
                             "Gr\xc3\xbc\xc3\x9f\x65,\"K\xc3\xb6ln, \"\"Dom\"\"\"",
                             // values longer than sixteen bytes, ending at and around a boundary
                             "reader@example.net,Normal,0,0,0,0,0,1918,,,",
                             "0123456789abcdef,0123456789abcde\tx,0123456789abcdefg h",
                             "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9,tail",
                             ""})
        EXPECT_EQ(ScannedValues(line), FromCommaText(QString::fromUtf8(line))) << line;
}

// With two slots the scan keeps "a" and "b" and drops the rest. The views with an explicit length
// hold a NUL byte, and the expected values show it splits fields like a comma, both in a short
// value and after a twenty-byte one.
TEST(CommaFields, StopsAtTheSlotsAndPassesNul)
{
    EXPECT_EQ(ScannedValues("a,b,c,d", 2), QStringList({"a", "b"}));
    EXPECT_EQ(ScannedValues(QByteArrayView("a\0b,c", 5)), QStringList({"a", "b", "c"}));
    EXPECT_EQ(ScannedValues(QByteArrayView("0123456789abcdefghij\0k,l", 24)),
              QStringList({"0123456789abcdefghij", "k", "l"}));
}

// The plain case shows the field positions: in "4,2,Hi,f,,1,t,Normal,1,0,0,3,10,20" the number
// comes from field 0 (4), the icon from field 1 (2), the subject from field 2, unread from field 8
// ("1"), the mark from field 11 (3) and the offset from field 12 (10). With no fields at all, the
// reader gives number 1, offset -1, unread true and mark 0.
TEST(IndexLineReader, ReadsUnusualFieldsAsTheirText)
{
    const QByteArray longSubject(300, 'x');
    struct Case {
        const char* name;
        QByteArray line;
        QString subject;
        int number;
        qint64 offset;
        bool unread;
        int mark;
        // The default of 2 means most cases need not state an icon.
        int icon = 2;
    };
    const std::array<Case, 14> cases{{
        {"plain", "4,2,Hi,f,,1,t,Normal,1,0,0,3,10,20", "Hi", 4, 10, true, 3},
        {"quoted numbers and words as flags", "\" 5 \",2,Hi,f,,1,t,Normal,no,0,0,\"2\",\"+7\",20", "Hi", 5, 7, false, 2},
        {"overlong text is cut", "1,2," + longSubject, QString(255, u'x'), 1, -1, true, 0},
        {"control characters become blanks", "1,2,\"a\tb\x01\x63\"", "a b c", 1, -1, true, 0},
        {"a control character after a long printable run", "1,2,\"sixteen and more x\x7f\"", "sixteen and more x ", 1, -1, true, 0},
        {"UTF-8", "1,2,\"Gr\xc3\xbc\xc3\x9f\x65, K\xc3\xb6ln\"", QString::fromUtf8("Grüße, Köln"), 1, -1, true, 0},
        {"Windows charset", "1,2,Caf\xe9", QString::fromUtf8("Café"), 1, -1, true, 0},
        {"UTF-8 separators and C1 controls become blanks", "1,2,\"a\xe2\x80\xa8" "b\xc2\x85" "c\"", "a b c", 1, -1, true, 0},
        {"overlong UTF-8 text is cut by characters", "1,2," + QByteArray("\xc3\xa9").repeated(300), QString(255, u'é'), 1, -1, true, 0},
        {"missing fields", "", "", 1, -1, true, 0},
        {"texts beyond 64 KB into a long line", "1,2" + QByteArray(70000, ' ') + ",Far", "Far", 1, -1, true, 0},
        // an icon outside 0 to 16 is the plain one, however far outside
        {"highest icon", "1,16,s", "s", 1, -1, true, 0, 16},
        {"icon above 255", "1,272,s", "s", 1, -1, true, 0, 2},
        {"negative icon", "1,-1,s", "s", 1, -1, true, 0, 2},
    }};
    // One reader serves every case, so no read may depend on what the reader kept from the one
    // before.
    IndexLineReader reader;
    for (const Case& c : cases) {
        bool readable = false;
        const IndexItem item = reader.Read(c.line, &readable);
        EXPECT_TRUE(readable) << c.name;
        EXPECT_EQ(item.subject(), c.subject) << c.name;
        EXPECT_EQ(item.number, c.number) << c.name;
        EXPECT_EQ(item.offset, c.offset) << c.name;
        EXPECT_EQ(item.unread, c.unread) << c.name;
        EXPECT_EQ(item.mark, c.mark) << c.name;
        EXPECT_EQ(item.icon, c.icon) << c.name;
    }
}

// In the first line, the from, to and priority texts come from fields 3, 6 and 7, and the user
// columns from fields 14 to 16, the middle one empty.
TEST(IndexLineReader, KeepsTheTextsOfEachEntryApart)
{
    IndexLineReader reader;
    bool readable = false;
    const IndexItem first = reader.Read("1,2,one,ann,,1,bob,High,0,0,0,0,0,9,u1,,u3", &readable);
    // The second read comes after the first but before its texts are checked, so the first item
    // must still hold its own texts and the second must not take the first's "from".
    const IndexItem second = reader.Read("2,2,two", &readable);
    EXPECT_EQ(first.subject(), "one");
    EXPECT_EQ(first.from(), "ann");
    EXPECT_EQ(first.to(), "bob");
    EXPECT_EQ(first.priority(), "High");
    EXPECT_EQ(first.userColumn(0), "u1");
    EXPECT_EQ(first.userColumn(1), "");
    EXPECT_EQ(first.userColumn(2), "u3");
    EXPECT_EQ(second.subject(), "two");
    EXPECT_EQ(second.from(), "");
}
