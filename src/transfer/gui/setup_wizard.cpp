/*
 * Runs the first-run dialog that collects one account and writes it to the accounts file. The
 * constructor lays out a form of named fields and routes OK to Finish. Finish asks Problem for a
 * reason to refuse; if there is one, it shows it in the problem label and stops. Otherwise it
 * builds an Account from the fields and writes it. A write error is shown the same way and keeps
 * the dialog open; only a successful write stores the account name and accepts.
 */
#include "transfer/gui/setup_wizard.h"

#include "transfer/account.h"
#include "transfer/account_keys.h"
#include "transfer/gui/security_combo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kiv {
namespace {

// Gives each field an object name so it can be looked up by name; the text defaults to empty.
QLineEdit* Edit(QWidget* parent, const char* name, const QString& text = {})
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

}  // namespace

SetupWizard::SetupWizard(QString accountsFile, QWidget* parent)
    : QDialog(parent), accountsFile_(std::move(accountsFile))
{
    setObjectName(QStringLiteral("SetupWizard"));
    setWindowTitle(QStringLiteral("KivMail Set-up"));
    auto* intro = new QLabel(QStringLiteral("Enter the details of your first e-mail account. "
                                            "You can add more accounts later under E-mail Accounts."),
                             this);
    intro->setWordWrap(true);
    auto* form = new QFormLayout;
    // Each row label carries an & mnemonic, and QFormLayout makes the label the field's buddy, so
    // Alt plus that letter moves the focus to the field.
    form->addRow(QStringLiteral("Accoun&t Name:"), name_ = Edit(this, "EditAccount", QStringLiteral("My Account")));
    form->addRow(QStringLiteral("Full &Name:"), fullName_ = Edit(this, "EditName"));
    form->addRow(QStringLiteral("E-&mail Address:"), email_ = Edit(this, "EditEmail"));
    form->addRow(QStringLiteral("&POP Server:"), popServer_ = Edit(this, "EditPOPServer"));
    form->addRow(QStringLiteral("POP securit&y:"), popSecurity_ = MakeSecurityCombo(ServerRole::Pop, this));
    popSecurity_->setObjectName(QStringLiteral("ComboPOPSecurity"));
    form->addRow(QStringLiteral("&SMTP Server:"), smtp_ = Edit(this, "EditSMTP"));
    form->addRow(QStringLiteral("SMTP sec&urity:"), smtpSecurity_ = MakeSecurityCombo(ServerRole::Smtp, this));
    smtpSecurity_->setObjectName(QStringLiteral("ComboSMTPSecurity"));
    // An empty label puts the check box in the field column, under the SMTP rows.
    form->addRow(QString(), smtpAuth_ = new QCheckBox(QStringLiteral("Use Authentication"), this));
    smtpAuth_->setObjectName(QStringLiteral("chkSMTPAuth"));
    // Authentication starts on; Finish copies the box's state into smtpAuth.
    smtpAuth_->setChecked(true);
    form->addRow(QStringLiteral("&Username:"), user_ = Edit(this, "EditUser"));
    form->addRow(QStringLiteral("Pass&word:"), password_ = Edit(this, "EditPassword"));
    // The typed characters are hidden; Finish stores the password as entered, without trimming.
    password_->setEchoMode(QLineEdit::Password);
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("LabelProblem"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
    // accepted goes to Finish rather than to accept, so the dialog closes only after the checks
    // pass and the write succeeds.
    connect(buttons, &QDialogButtonBox::accepted, this, &SetupWizard::Finish);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString SetupWizard::Problem() const
{
    // The name is checked first, so its message wins over any server message; an empty string
    // means the name is acceptable.
    if (const QString problem = AccountNameProblem(name_->text()); !problem.isEmpty())
        return problem;
    // Only the first unusable server is named; the POP server is checked before SMTP.
    for (const QLineEdit* server : {popServer_, smtp_}) {
        if (!IsValidServer(server->text()))
            return QStringLiteral("The server \"%1\" needs a host name and a port from 1 to 65535.").arg(server->text());
    }
    return {};
}

void SetupWizard::Finish()
{
    // The label is set on every press, so an old message disappears once the fields pass.
    problem_->setText(Problem());
    if (!problem_->text().isEmpty())
        return;
    Account account;
    // The name, address, servers and user are trimmed; the full name and password keep their
    // spaces.
    account.name = name_->text().trimmed();
    account.fullName = fullName_->text();
    account.email = email_->text().trimmed();
    account.popServer = popServer_->text().trimmed();
    account.popSecurity = ChosenSecurity(popSecurity_);
    account.smtp = smtp_->text().trimmed();
    account.smtpSecurity = ChosenSecurity(smtpSecurity_);
    account.smtpAuth = smtpAuth_->isChecked();
    account.popUser = user_->text().trimmed();
    account.popPass = password_->text();
    QString error;
    // A temporary AccountsFile writes the account; on failure its message replaces the label text
    // and the dialog stays open.
    if (!AccountsFile(accountsFile_).Write(account, &error)) {
        problem_->setText(error);
        return;
    }
    // Set just before accept, so AccountName stays empty after Cancel or a failed write.
    accountName_ = account.name;
    accept();
}

}  // namespace kiv
