/*
 * Tests the drag text of address entries. DroppedEntryMailboxName turns a nickname into a valid
 * mailbox name, and AddressEntryDragText and ParseAddressEntryDrag must round-trip an entry. Each
 * case is named, so a failure shows which one broke.
 */
#include "store/address_entry_drag.h"
#include "store/mailbox_names.h"

#include <gtest/gtest.h>

namespace kiv::test {
namespace {

// Nicknames up to 255 bytes long give names that can be mailboxes.
TEST(DroppedEntryMailboxNameTest, CutsAndCleansTheNickname)
{
    // Forbidden characters are dropped and the name is cut to 48 characters. The cut counts
    // characters, not UTF-16 units, so 48 emoji stay whole. The last case shows the cut comes
    // first: 47 "?" plus "Bob" is cut to 47 "?" plus "B", and cleaning then leaves "B".
    const struct {
        const char* name;
        QString nickname;
        QString mailbox;
    } cases[] = {
        {"plain", u"Bob Miller"_qs, u"Bob Miller"_qs},
        {"forbidden characters", u"a\\b/c:d*e?f\"g<h>i|j"_qs, u"abcdefghij"_qs},
        {"255 letters", u"x"_qs.repeated(255), u"x"_qs.repeated(48)},
        {"255 bytes of two-byte letters", u"é"_qs.repeated(127) + u"a"_qs, u"é"_qs.repeated(48)},
        {"255 bytes of four-byte letters", u"😀"_qs.repeated(63) + u"abc"_qs, u"😀"_qs.repeated(48)},
        {"cut before cleaning", u"?"_qs.repeated(47) + u"Bob"_qs, u"B"_qs},
    };
    for (const auto& c : cases) {
        const QString mailbox = DroppedEntryMailboxName(c.nickname);
        EXPECT_EQ(mailbox, c.mailbox) << c.name;
        // CheckLevelName returns an empty string for a name it accepts.
        EXPECT_EQ(CheckLevelName(mailbox, false), QString()) << c.name;
    }
}

TEST(AddressEntryDragTest, ReadsBackWhatItWrites)
{
    // Each line-break character of a nickname reads back as a space, so "\r\n" becomes two spaces.
    // Several addresses in one entry come back unchanged.
    const struct {
        const char* name;
        AddressEntryDrag entry;
        QString nickname;  // as read back
    } cases[] = {
        {"one address", {u"Bob"_qs, u"bob@example.com"_qs}, u"Bob"_qs},
        {"nickname with line breaks", {u"Bob\r\nMiller"_qs, u"bob@example.com, ann@example.org"_qs}, u"Bob  Miller"_qs},
        {"no nickname", {QString(), u"bob@example.com"_qs}, QString()},
    };
    for (const auto& c : cases) {
        const std::optional<AddressEntryDrag> read = ParseAddressEntryDrag(AddressEntryDragText(c.entry));
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(read->nickname, c.nickname) << c.name;
        EXPECT_EQ(read->addresses, c.entry.addresses) << c.name;
    }
    // A text that holds only a nickname, with or without a line end or trailing blanks, has no
    // address part and is rejected.
    for (const QByteArray& text : {QByteArray("Bob"), QByteArray("Bob\n"), QByteArray("Bob\n  ")})
        EXPECT_FALSE(ParseAddressEntryDrag(text)) << text.constData();
}

}  // namespace
}  // namespace kiv::test
