/*
 * Table tests for FindUniqueName, which gives a new mailbox a name no sibling uses, and for
 * CheckLevelName, which returns the hint that refuses a name or an empty hint when the name is
 * accepted.
 */
#include "store/mailbox_names.h"

#include <gtest/gtest.h>

using namespace kiv;

// Names are compared without case. A taken name gets " 0", then " 1" and so on, up to " 10" after
// ten are taken. A name ending in a digit gets its number raised instead: Box9 becomes Box10, or
// Box11 when box10 is taken.
TEST(MailboxNamesTest, FindUniqueNameComparesWithoutCase)
{
    const struct {
        QStringList siblings;
        QString name;
        QString unique;
    } cases[] = {
        {{}, "New Mailbox", "New Mailbox"},
        {{"Other"}, "New Mailbox", "New Mailbox"},
        {{"New Mailbox"}, "New Mailbox", "New Mailbox 0"},
        {{"new mailbox", "NEW MAILBOX 0"}, "New Mailbox", "New Mailbox 1"},
        {{"Box9"}, "Box9", "Box10"},
        {{"Box9", "box10"}, "Box9", "Box11"},
        {{"x", "x 0", "x 1", "x 2", "x 3", "x 4", "x 5", "x 6", "x 7", "x 8", "x 9"}, "x", "x 10"},
        {{"In"}, "in", "in 0"},
        {{"Report"}, "report", "report 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindUniqueName(c.siblings, c.name), c.unique) << c.name.toStdString();
}

TEST(MailboxNamesTest, RefusesNamesThatCannotBeFiles)
{
    // A mailbox name must leave room for the mailbox file suffix. A folder may use all of
    // kMaxFileNameBytes.
    const QString mailboxLimit(kMaxFileNameBytes - kMailboxFileSuffixBytes, u'x');
    const struct {
        QString name;
        bool folder;
        QString hint;
    } cases[] = {
        {"Friends", false, ""},
        {QString::fromUtf8("Grüße ✉"), false, ""},
        {"a/b", false, kInvalidNameHint},
        {"a\\b", true, kInvalidNameHint},
        {"c:x", false, kInvalidNameHint},
        {"what?", false, kInvalidNameHint},
        {"\"quoted\"", true, kInvalidNameHint},
        {"a<b>c|d*", false, kInvalidNameHint},
        {QStringLiteral("bell\x07"), false, kInvalidNameHint},
        {QStringLiteral("line\nbreak"), true, kInvalidNameHint},
        {"..", true, kInvalidNameHint},
        {".", false, kInvalidNameHint},
        {"   ", false, kInvalidNameHint},
        {"", true, kInvalidNameHint},
        {mailboxLimit, false, ""},
        {mailboxLimit + u'x', false, kNameTooLongHint},
        {QString(kMaxFileNameBytes, u'x'), true, ""},
        {QString(kMaxFileNameBytes + 1, u'x'), true, kNameTooLongHint},
        {QString(119, QChar(0xe9)), false, kNameTooLongHint},  // 238 bytes in UTF-8
    };
    // Length is measured in UTF-8 bytes, so 119 copies of é already count as 238 bytes and exceed
    // the mailbox limit.
    for (const auto& c : cases)
        EXPECT_EQ(CheckLevelName(c.name, c.folder), c.hint) << c.name.left(20).toStdString();
}
