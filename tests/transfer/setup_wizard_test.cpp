/*
 * GUI tests of first-run account setup and of the POP password prompt. The wizard is driven by
 * finding its child widgets by object name, typing into line edits and clicking dialog buttons.
 * Results are read from the accounts file it writes, its problem label and the temporary folder's
 * contents. The password prompt is answered by a timer that finds the active modal input dialog.
 */
#include "transfer_test_support.h"
#include "test_support.h"
#include "transfer/account.h"
#include "transfer/gui/pop_password_dialog.h"
#include "transfer/gui/setup_wizard.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kiv;

namespace {

struct Typed {
    const char* field;
    QString text;
};

// Fields are set in list order, so a later entry for the same object name overwrites an earlier
// one.
void Fill(QWidget& window, std::initializer_list<Typed> fields)
{
    for (const Typed& typed : fields)
        window.findChild<QLineEdit*>(typed.field)->setText(typed.text);
}

// Clicks the button in the window's first QDialogButtonBox.
void Press(QWidget& window, QDialogButtonBox::StandardButton which)
{
    window.findChild<QDialogButtonBox*>()->button(which)->click();
}

}  // namespace

TEST(SetupWizard, WritesTheFirstAccountOwnerOnly)
{
    QTemporaryDir dir;
    const QString ini = dir.path() + "/accounts.ini";
    SetupWizard wizard(ini);
    // Before any typing, the account name field holds "My Account".
    EXPECT_EQ(wizard.findChild<QLineEdit*>("EditAccount")->text(), "My Account");
    Fill(wizard, {{"EditEmail", "ann@example.org"}, {"EditName", "Ann Example"}, {"EditPOPServer", "pop.example.org"},
                  {"EditSMTP", "smtp.example.org:587"}, {"EditUser", "ann"}, {"EditPassword", "secret"}});
    wizard.findChild<QComboBox*>("ComboPOPSecurity")->setCurrentText("TLS");
    Press(wizard, QDialogButtonBox::Ok);

    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(wizard.AccountName(), "My Account");
    Account expected;
    expected.name = "My Account";
    expected.fullName = "Ann Example";
    expected.email = "ann@example.org";
    expected.popServer = "pop.example.org";
    expected.popSecurity = Security::Tls;
    expected.smtp = "smtp.example.org:587";
    expected.smtpSecurity = Security::StartTls;  // "By port"
    expected.smtpAuth = true;
    expected.popUser = "ann";
    expected.popPass = "secret";
    EXPECT_EQ(AccountsFile(ini).ReadAll(), QList<Account>{expected});
    // The accounts file must be readable by its owner only, as it holds the password.
    EXPECT_TRUE(test::IsOwnerOnly(ini));
}

TEST(SetupWizard, BadEntriesAreShownAndNothingIsWritten)
{
    struct Row {
        Typed typed;
        const char* says;
    } rows[] = {{{"EditAccount", "[Mine]"}, "\"[\" or \"]\""},
                {{"EditAccount", " "}, "needs a name"},
                {{"EditPOPServer", "pop.example.org:99999"}, "port"},
                {{"EditSMTP", "smtp.example.org:x"}, "port"}};
    for (const Row& row : rows) {
        QTemporaryDir dir;
        SetupWizard wizard(dir.path() + "/accounts.ini");
        // The valid servers come first and row.typed last, so a bad server entry replaces the
        // valid one.
        Fill(wizard, {{"EditPOPServer", "pop.example.org"}, {"EditSMTP", "smtp.example.org"}, row.typed});
        Press(wizard, QDialogButtonBox::Ok);
        EXPECT_NE(wizard.result(), QDialog::Accepted) << row.says;
        EXPECT_TRUE(wizard.findChild<QLabel*>("LabelProblem")->text().contains(row.says)) << row.says;
        // A refused entry must leave the folder empty: no accounts file and no other file.
        EXPECT_TRUE(test::Snapshot(dir.path()).isEmpty()) << row.says;
    }
    QTemporaryDir dir;
    SetupWizard cancelled(dir.path() + "/accounts.ini");
    Press(cancelled, QDialogButtonBox::Cancel);
    EXPECT_TRUE(test::Snapshot(dir.path()).isEmpty());
}

TEST(PopPasswordDialog, GivesTheTypedPasswordOrNothing)
{
    struct Row {
        bool accept;
        std::optional<QString> expected;
    } rows[] = {{true, QString("typed secret")}, {false, std::nullopt}};
    for (const Row& row : rows) {
        QString title;
        // The timer fires 50 ms later, inside the modal loop of AskPopPasswordDialog, and answers
        // the dialog.
        QTimer::singleShot(50, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            dialog->setTextValue("typed secret");
            // Accepting gives the typed text; rejecting gives nullopt, whatever was typed.
            row.accept ? dialog->accept() : dialog->reject();
        });
        EXPECT_EQ(AskPopPasswordDialog(nullptr, "Work, ann@pop.example.org"), row.expected);
        EXPECT_EQ(title, "Work, ann@pop.example.org");
    }
}
