/*
 * Tests TFrmAccounts, the accounts dialog, by driving its child widgets through their object
 * names. Each test starts from an accounts.ini holding EveryFieldSet's account (Work) and Beta.
 * The window edits an owner-only copy, accounts.bak, beside it. OK writes back to accounts.ini and
 * removes the copy, while Cancel or closing leaves accounts.ini as it was and removes the copy.
 * The fixture's helpers open the window, find children, read the list with its check marks, select
 * rows and imitate typing a name and leaving the field. The tests cover list order and the default
 * account, name cleaning and refusal, deletion, encryption-password confirmation, enabling fields
 * from check boxes, page labels, the locked state and a screenshot.
 */
#include "transfer_test_support.h"
#include "test_support.h"
#include "transfer/account_keys.h"
#include "transfer/gui/accounts_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kiv;
using kiv::test::EveryFieldSet;

namespace {

// Builds a default account except for its name, check mark and both securities set to None; the
// comparisons against accounts read back after OK depend on these values.
Account Named(const QString& name, bool checkMail = true)
{
    Account account;
    account.name = name;
    account.checkMail = checkMail;
    account.popSecurity = account.smtpSecurity = Security::None;
    return account;
}

class AccountsWindowTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString ini = dir.path() + "/accounts.ini";
    QString bak = dir.path() + "/accounts.bak";
    AccountsFile file{ini};

    // Every test starts from the same two accounts, Work (from EveryFieldSet) and Beta.
    void SetUp() override { ASSERT_TRUE(file.WriteAll({EveryFieldSet(), Named("Beta")})); }

    // The window is shown so that isVisible checks reflect its real layout; locked opens it in the
    // state checked by AFailedPrivacyCheckLocksTheWindow.
    std::unique_ptr<TFrmAccounts> Open(const QString& defaultAccount = {}, bool locked = false)
    {
        AccountsWindowSetup setup{ini, defaultAccount, {"In", "Work\\In"}, {"Default", "Formal"}, dir.path(), locked};
        auto window = std::make_unique<TFrmAccounts>(setup);
        window->show();
        return window;
    }
    // Uses EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
    // returns a value.
    template <typename T>
    static T* Child(QWidget& window, const char* name)
    {
        T* child = window.findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Each row becomes its text plus "+" when checked or "-" when unchecked, in list order.
    static QStringList ListTexts(QWidget& window)
    {
        QStringList texts;
        auto* list = Child<QListWidget>(window, "AccountsList");
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text() + (list->item(row)->checkState() == Qt::Checked ? "+" : "-");
        return texts;
    }
    static void Select(QWidget& window, const QString& name)
    {
        auto* list = Child<QListWidget>(window, "AccountsList");
        // value(0) yields nullptr when no row matches, which leaves no current item.
        list->setCurrentItem(list->findItems(name, Qt::MatchExactly).value(0));
    }
    // Types a name into the name field and leaves it.
    static void TypeName(QWidget& window, const QString& name)
    {
        auto* edit = Child<QLineEdit>(window, "EditAccount");
        edit->setText(name);
        // setText does not emit textEdited, so both signals are emitted by hand, in the order a
        // user's typing and leaving the field would produce them.
        Q_EMIT edit->textEdited(name);
        Q_EMIT edit->editingFinished();
    }
    static void Click(QWidget& window, const char* button) { Child<QPushButton>(window, button)->click(); }
};

}  // namespace

// The list is sorted ignoring case, while the copy keeps file order. The default is matched
// case-insensitively by whole name ("mid" shows Mid). An empty, unknown or prefix-only name falls
// back to the first account in file order, Zed.
TEST_F(AccountsWindowTest, OpensWithSortedCheckedListTheDefaultShownAndAnOwnerOnlyWorkingCopy)
{
    ASSERT_TRUE(file.WriteAll({Named("Zed", false), Named("alpha"), Named("Mid")}));
    struct Row {
        const char* configured;
        const char* shown;
    } rows[] = {{"mid", "Mid"}, {"", "Zed"}, {"Nosuch", "Zed"}, {"Mi", "Zed"}};
    for (const Row& row : rows) {
        const auto window = Open(row.configured);
        EXPECT_EQ(ListTexts(*window), (QStringList{"alpha+", "Mid+", "Zed-"})) << row.configured;
        EXPECT_EQ(Child<QComboBox>(*window, "ComboAccount")->currentText(), row.shown) << row.configured;
        EXPECT_EQ(Child<QLineEdit>(*window, "EditAccount")->text(), row.shown) << row.configured;
        EXPECT_TRUE(test::IsOwnerOnly(bak));
        EXPECT_EQ(AccountsFile(bak).Names(), (QStringList{"Zed", "alpha", "Mid"}));
    }
    // Once the last window is destroyed, the working copy no longer exists.
    EXPECT_FALSE(QFile::exists(bak));
}

TEST_F(AccountsWindowTest, OkWritesEveryFieldBackWithCheckMarksAndGivesTheDefault)
{
    // The file is first made group- and world-readable, so the test can check that OK tightens it
    // back to owner-only.
    const QFile::Permissions loose = kOwnerOnly | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(ini, loose));
    const auto window = Open("beta");
    EXPECT_EQ(Child<QComboBox>(*window, "ComboAccount")->currentText(), "Beta");
    Select(*window, "Work");
    EXPECT_EQ(Child<QLineEdit>(*window, "EditPassword")->text(), EveryFieldSet().popPass);
    EXPECT_EQ(Child<QLineEdit>(*window, "EditEncryptPass")->text(), "lock");
    // Row 0 is Beta, because the list is sorted.
    Child<QListWidget>(*window, "AccountsList")->item(0)->setCheckState(Qt::Unchecked);  // Beta
    Select(*window, "Beta");
    Child<QComboBox>(*window, "ComboAccount")->setCurrentText("Work");
    Click(*window, "BtnOK");

    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(window->DefaultAccount(), "Work");
    // After OK the file holds the accounts in list order, Beta then Work, with Beta's unchecked
    // mark saved as checkMail false and Work's fields unchanged.
    EXPECT_EQ(file.ReadAll(), (QList<Account>{Named("Beta", false), EveryFieldSet()}));
    EXPECT_TRUE(test::IsOwnerOnly(ini));
    EXPECT_FALSE(QFile::exists(bak));
}

TEST_F(AccountsWindowTest, CancelOrClosingKeepsTheFileAndRemovesTheWorkingCopy)
{
    // Both Cancel and close are tried. The whole folder must match the earlier snapshot, so
    // neither the rename nor the new account reaches disk, and the copy is removed.
    const auto before = test::Snapshot(dir.path());
    for (const bool cancel : {true, false}) {
        const auto window = Open();
        TypeName(*window, "Renamed");
        Click(*window, "BtnNew");
        EXPECT_TRUE(QFile::exists(bak));
        if (cancel)
            Click(*window, "BtnCancel");
        else
            window->close();
        EXPECT_EQ(test::Snapshot(dir.path()), before) << cancel;
    }
}

// Brackets and surrounding spaces are removed from typed names. A name matching another account
// (beta), "unnamed" in any case, one that is empty after cleaning, or one with a tab is refused. A
// refused name keeps its account shown with the cleaned text, OK does not accept, and the folder
// is unchanged apart from the working copy.
TEST_F(AccountsWindowTest, NamesAreCleanedAndUnusableNamesKeepTheAccountShown)
{
    struct Row {
        const char* typed;
        const char* stored;  // nullptr: refused
    } rows[] = {
        {"[Sales]", "Sales"}, {"Sa[l]es", "Sales"}, {" Home ", "Home"}, {"beta", nullptr},
        {"unnamed", nullptr}, {"UNNAMED", nullptr}, {"", nullptr},      {"[]", nullptr},
        {"Tab\there", nullptr},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(file.WriteAll({EveryFieldSet(), Named("Beta")}));
        const auto before = test::Snapshot(dir.path());
        const auto window = Open("Work");
        TypeName(*window, row.typed);
        auto* list = Child<QListWidget>(*window, "AccountsList");
        Click(*window, "BtnNew");
        Select(*window, "Beta");
        Click(*window, "BtnOK");
        if (!row.stored) {
            EXPECT_EQ(list->count(), 2) << row.typed;
            EXPECT_EQ(Child<QLineEdit>(*window, "EditAccount")->text(), QString(row.typed).remove('[').remove(']'))
                << row.typed;
            EXPECT_NE(window->result(), QDialog::Accepted) << row.typed;
            auto after = test::Snapshot(dir.path());
            // The working copy is removed from the comparison, because the window is still open.
            after.remove(bak);
            EXPECT_EQ(after, before) << row.typed;
            continue;
        }
        // The new account kept the focus with its name "Unnamed": nothing was switched or written.
        EXPECT_EQ(list->count(), 3) << row.typed;
        EXPECT_EQ(Child<QLineEdit>(*window, "EditAccount")->text(), "Unnamed") << row.typed;
        TypeName(*window, "Fresh");
        Click(*window, "BtnOK");
        EXPECT_EQ(window->result(), QDialog::Accepted) << row.typed;
        // Names are listed sorted: Beta, Fresh, then the cleaned name ("Home" or "Sales").
        EXPECT_EQ(window->DefaultAccount(), row.stored) << row.typed;  // the default follows its rename
        EXPECT_EQ(file.Names(), (QStringList{"Beta", "Fresh", row.stored})) << row.typed;
        Account renamed = EveryFieldSet();
        renamed.name = row.stored;
        EXPECT_EQ(*file.Read(row.stored), renamed) << row.typed;
        EXPECT_EQ(*file.Read("Fresh"), Named("Fresh")) << row.typed;
    }
}

TEST_F(AccountsWindowTest, TheOnlyAccountCannotBeDeleted)
{
    // Deleting Work leaves only Beta, moves the default to Beta and updates the working copy at
    // once; the second delete changes nothing.
    const auto window = Open("Work");
    Click(*window, "BtnDelete");
    EXPECT_EQ(ListTexts(*window), QStringList{"Beta+"});
    EXPECT_EQ(Child<QLineEdit>(*window, "EditAccount")->text(), "Beta");
    EXPECT_EQ(Child<QComboBox>(*window, "ComboAccount")->currentText(), "Beta");
    EXPECT_EQ(AccountsFile(bak).Names(), QStringList{"Beta"});
    Click(*window, "BtnDelete");
    EXPECT_EQ(ListTexts(*window), QStringList{"Beta+"});
    Click(*window, "BtnOK");
    EXPECT_EQ(file.Names(), QStringList{"Beta"});
    EXPECT_EQ(window->DefaultAccount(), "Beta");
}

TEST_F(AccountsWindowTest, EncryptionPasswordChangesOnlyWhenBothBoxesAgree)
{
    struct Row {
        const char* password;
        const char* confirm;
        const char* stored;
    } rows[] = {{"new", "new", "new"}, {"new", "New", "lock"}, {"", "lock", "lock"}, {"", "", ""}};
    for (const Row& row : rows) {
        ASSERT_TRUE(file.WriteAll({EveryFieldSet(), Named("Beta")}));
        const auto window = Open("Work");
        Child<QLineEdit>(*window, "EditEncryptPass")->setText(row.password);
        Child<QLineEdit>(*window, "EditConfirmPass")->setText(row.confirm);
        Click(*window, "BtnOK");
        EXPECT_EQ(file.Read("Work")->encryptPass, row.stored) << row.password << "/" << row.confirm;
    }
}

TEST_F(AccountsWindowTest, CheckBoxesEnableTheirFieldsAndPagesAreCounted)
{
    const auto window = Open("Beta");
    struct Row {
        const char* box;
        QStringList fields;
    } rows[] = {{"chkSkipBig", {"EditSkipBig"}},
                {"chkLMOS", {"EditLMOSDays"}},
                {"cbDownload", {"MemoDownload"}},
                {"cbDontDownload", {"MemoDontDownload"}},
                {"cbEncryptIn", {"EditEncryptPass", "EditConfirmPass", "LabelWarning"}},
                {"cbEncryptOut", {"EditEncryptPass", "EditConfirmPass", "LabelWarning"}}};
    // Each box enables its fields when checked and disables them when unchecked. The two
    // encryption boxes govern the same three widgets, and every box ends unchecked.
    for (const Row& row : rows) {
        auto* box = Child<QCheckBox>(*window, row.box);
        for (const bool on : {true, false}) {
            box->setChecked(on);
            for (const QString& field : row.fields)
                EXPECT_EQ(window->findChild<QWidget*>(field)->isEnabled(), on) << row.box << " " << field.toStdString();
        }
    }
    auto* pages = Child<QTabWidget>(*window, "PageControl");
    QStringList seen;
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        seen << pages->tabText(page) + ": " + Child<QLabel>(*window, "LabelPage")->text();
    }
    // Each of the four pages shows its position as "Page n of 4".
    EXPECT_EQ(seen, (QStringList{"General: Page 1 of 4", "Optional: Page 2 of 4", "Virtual: Page 3 of 4",
                                 "Privacy: Page 4 of 4"}));
}

TEST_F(AccountsWindowTest, AFailedPrivacyCheckLocksTheWindow)
{
    // A locked window hides the pages, disables OK and shows the locked label.
    const auto window = Open({}, true);
    EXPECT_FALSE(Child<QTabWidget>(*window, "PageControl")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(*window, "BtnOK")->isEnabled());
    EXPECT_TRUE(Child<QLabel>(*window, "LabelLocked")->isVisible());
    EXPECT_EQ(Child<QLabel>(*window, "LabelLocked")->text(), "You entered incorrect password!");
}

TEST_F(AccountsWindowTest, Screenshot)
{
    const auto window = Open("Work");
    window->resize(760, 560);
    const QPixmap picture = window->grab();
    ASSERT_FALSE(picture.isNull());
    // The picture is always taken, but it is saved only when KIVMAIL_SCREENSHOT_DIR names a
    // folder.
    const QString folder = qEnvironmentVariable("KIVMAIL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + "/accounts.png"));
    }
}
