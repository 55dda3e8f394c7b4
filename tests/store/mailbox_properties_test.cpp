/*
 * Tests how a column choice turns into a new column order, and that mailbox properties such as
 * columns and a password go into the mailbox state file without disturbing its message counts.
 */
#include "common/ini_file.h"
#include "store/mailbox_password.h"
#include "store/mailbox_properties.h"
#include "store_fixture.h"

#include <QFile>

using namespace kiv;
using namespace kiv::test;

namespace {

ColumnChoice Choice(const QString& digits)
{
    // ShownColumns turns a string of column digits into a ColumnChoice.
    return ShownColumns(digits);
}

}  // namespace

TEST(MailboxPropertiesTest, ColumnOrderAfterAChoice)
{
    // Columns still chosen keep their old place, dropped ones vanish, and new ones are added in
    // ascending order: "321" with "1237" gives "3217", and an empty old order with "92" gives
    // "29".
    const struct {
        QString oldOrder;
        QString chosen;
        QString newOrder;
    } cases[] = {
        {"123456", "123456", "123456"},
        {"123456", "123456789", "123456789"},
        {"123456", "1356", "1356"},
        {"321", "1237", "3217"},
        {"4", "", ""},
        {"", "92", "29"},
        {"9215", "15", "15"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewColumnOrder(c.oldOrder, Choice(c.chosen)), c.newOrder) << c.oldOrder.toStdString();
    EXPECT_EQ(ShownColumns("135"), (ColumnChoice{true, false, true, false, true, false, false, false, false}));
}

TEST_F(StoreTest, PropertiesAreWrittenToTheStateFile)
{
    Fill("Box", 1);
    const MailboxLocation box = Box("Box");
    // Without stored properties, the default order passed in is returned and custom is false.
    EXPECT_EQ(ReadMailboxColumns(box.dat(), "123456").order, "123456");
    EXPECT_FALSE(ReadMailboxColumns(box.dat(), "123456").custom);

    ASSERT_TRUE(WriteMailboxProperties(box, MailboxColumns{true, "3217"}, "secret"));
    EXPECT_TRUE(ReadMailboxColumns(box.dat(), "123456").custom);
    EXPECT_EQ(ReadMailboxColumns(box.dat(), "123456").order, "3217");
    EXPECT_TRUE(IsMailboxProtected(box.dat()));
    EXPECT_TRUE(CheckMailboxPasswordLocked(box, "secret"));
    EXPECT_FALSE(CheckMailboxPasswordLocked(box, "Secret"));
    // The password itself never appears in the state file.
    EXPECT_FALSE(ReadAll(box.dat()).contains("secret"));
    EXPECT_EQ(QFile::permissions(box.dat()) & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_EQ(IniFile::Load(box.dat()).ReadInteger("State", "Total", -1), 1);  // the counts stay

    // An empty password removes the protection.
    ASSERT_TRUE(WriteMailboxProperties(box, MailboxColumns{false, "12"}, QString()));
    EXPECT_FALSE(IsMailboxProtected(box.dat()));
    // With no passwords queued, opening the mailbox must not ask for one.
    ui.passwords = {};
    ASSERT_TRUE(store.Open("Box"));  // no password asked any more
    EXPECT_TRUE(ui.captions.isEmpty());
}
