/*
 * Checks two paths for message objects: SaveBccHeaders and LoadBccHeaders, which move blind copies
 * between the BCC list and X-Bcc header lines, and the StoreMessage overload that files a
 * TmsMessage into a mailbox. WithBlindCopies builds messages whose blind copies are b1 to bN at
 * example.org.
 */
#include "store/bcc_headers.h"
#include "store/store_message_object.h"

#include "mime/message.h"
#include "store_fixture.h"

using namespace kiv;
using namespace kiv::test;

namespace {

TmsMessage WithBlindCopies(int count)
{
    TmsMessage message;
    for (int i = 1; i <= count; ++i)
        message.BCC.AddAddress(QStringLiteral("b%1@example.org").arg(i), QString());
    return message;
}

}  // namespace

TEST(BccHeaders, FiveAddressesToALineAndBackAgain)
{
    const struct {
        int count;
        QStringList lines;
    } cases[] = {
        {0, {}},
        {2, {"X-Bcc: b1@example.org,b2@example.org"}},
        {7,
         {"X-Bcc: b1@example.org,b2@example.org,b3@example.org,b4@example.org,b5@example.org",
          "X-Bcc: b6@example.org,b7@example.org"}},
    };
    for (const auto& c : cases) {
        TmsMessage message = WithBlindCopies(c.count);
        // A stale X-Bcc line is there before saving; with addresses it must be replaced, and with
        // none it stays.
        message.Headers.append(QStringLiteral("X-Bcc: stale@example.org"));
        SaveBccHeaders(message);
        // Seven addresses give two lines, five on the first and two on the second.
        const QStringList expected = c.count ? c.lines : QStringList{"X-Bcc: stale@example.org"};
        EXPECT_EQ(QStringList(message.Headers), expected) << c.count;

        TmsMessage readBack;
        readBack.Headers = message.Headers;
        // Loading moves every X-Bcc line back into the list and removes it; with no addresses
        // saved, the stale line gives one address.
        LoadBccHeaders(readBack);
        EXPECT_TRUE(readBack.Headers.isEmpty());
        EXPECT_EQ(readBack.BCC.Count(), c.count ? c.count : 1);
    }
}

TEST_F(StoreTest, MessageObjectsAreStoredWithTheirSeparatorBlindCopiesAndIndexEntry)
{
    // The mailbox is open before storing, so the stored message shows in the entries without a
    // reopen.
    ASSERT_TRUE(store.Open(QStringLiteral("Box"), false));
    TmsMessage message = WithBlindCopies(1);
    message.Sender = {QStringLiteral("Ann"), QStringLiteral("ann@example.org")};
    message.Recipients.AddAddress(QStringLiteral("bob@example.org"), QString());
    message.Subject = QString::fromUtf8("Grüße");
    message.Headers.append(QStringLiteral("Status: U"));
    // The first body line starts with From, so storing must quote it with > so that it cannot be
    // read as a separator.
    message.Body = {QStringLiteral("From here on"), QStringLiteral("bye")};

    const StoreResult result = StoreMessage(store, message, QStringLiteral("Box"));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(Subjects(), QStringList{QString::fromUtf8("Grüße")});
    const std::optional<QByteArray> stored = store.ReadMessage(0);
    ASSERT_TRUE(stored.has_value());
    // The separator is built from the sender address, and the blind copy travels as X-Bcc, never
    // as a BCC header.
    EXPECT_TRUE(stored->startsWith("From ann@example.org "));
    EXPECT_TRUE(stored->contains("\r\nX-Bcc: b1@example.org\r\n"));
    EXPECT_TRUE(stored->contains("\r\n>From here on\r\n"));
    EXPECT_FALSE(stored->contains("\r\nBCC:"));
}
