/*
 * Edits the accounts file through a backup copy: Init copies every account into the backup, each
 * shown account is saved into it when the user moves away, and OK writes all rows back to the
 * accounts file from it. The list shows the names with their CheckMail ticks, the name box renames
 * the current row as it is typed, and the default combo follows the list. The backup file is
 * removed when the dialog closes and again when it is destroyed.
 */
#include "transfer/gui/accounts_window.h"

#include "platform/gui/desktop_services.h"
#include "transfer/account_keys.h"
#include "transfer/gui/account_pages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kiv {
namespace {

const QString kTitle = QStringLiteral("E-mail Accounts");

// Account names sort as they compare: without regard to case.
class AccountItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    // The list is sorted, so new and renamed rows take their place by this comparison.
    bool operator<(const QListWidgetItem& other) const override
    {
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};

QString BackupPath(const QString& accountsFile)
{
    // The backup sits beside the accounts file.
    return QFileInfo(accountsFile).absolutePath() + QStringLiteral("/accounts.bak");
}

}  // namespace

TFrmAccounts::TFrmAccounts(AccountsWindowSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)), backup_(BackupPath(setup_.accountsFile))
{
    setObjectName(QStringLiteral("TFrmAccounts"));
    setWindowTitle(kTitle);
    BuildWindow();
    Init();
}

TFrmAccounts::~TFrmAccounts()
{
    QFile::remove(backup_.path());
}

void TFrmAccounts::BuildWindow()
{
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("AccountsList"));
    list_->setSortingEnabled(true);
    newButton_ = new QPushButton(QStringLiteral("N&ew"), this);
    deleteButton_ = new QPushButton(QStringLiteral("&Delete"), this);
    newButton_->setObjectName(QStringLiteral("BtnNew"));
    deleteButton_->setObjectName(QStringLiteral("BtnDelete"));
    for (QPushButton* button : {newButton_, deleteButton_})
        button->setAutoDefault(false);
    auto* left = new QVBoxLayout;
    left->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(newButton_);
    buttons->addWidget(deleteButton_);
    left->addLayout(buttons);

    defaultCombo_ = new QComboBox(this);
    defaultCombo_->setObjectName(QStringLiteral("ComboAccount"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("EditAccount"));
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("De&fault Account:"), defaultCombo_);
    top->addRow(QStringLiteral("Accoun&t Name:"), name_);
    pages_ = new AccountPages(setup_.mailboxes, setup_.signatures, this);
    pageLabel_ = new QLabel(pages_->PageText(), this);
    pageLabel_->setObjectName(QStringLiteral("LabelPage"));
    lockedLabel_ = new QLabel(QStringLiteral("You entered incorrect password!"), this);
    lockedLabel_->setObjectName(QStringLiteral("LabelLocked"));
    lockedLabel_->setVisible(false);
    auto* right = new QVBoxLayout;
    right->addLayout(top);
    right->addWidget(pages_);
    right->addWidget(lockedLabel_);
    right->addWidget(pageLabel_, 0, Qt::AlignRight);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton_ = box->button(QDialogButtonBox::Ok);
    okButton_->setObjectName(QStringLiteral("BtnOK"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BtnCancel"));
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(box);

    connect(list_, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current, QListWidgetItem* previous) {
                // Null, or the same item again, needs no save or load.
                if (!current || current == previous)
                    return;
                // A shown name that can't be used keeps its row: the old selection comes back with
                // signals blocked, so this handler does not run again for it.
                if (!LeaveShownAccount()) {
                    const QSignalBlocker blocker(list_);
                    list_->setCurrentItem(previous);
                    return;
                }
                AccountsListClick(current);
            });
    connect(newButton_, &QPushButton::clicked, this, &TFrmAccounts::BtnNewClick);
    connect(deleteButton_, &QPushButton::clicked, this, &TFrmAccounts::BtnDeleteClick);
    // textEdited fires only for typing, not for setText, so loading an account does not rename its
    // row.
    connect(name_, &QLineEdit::textEdited, this, &TFrmAccounts::EditAccountChange);
    connect(name_, &QLineEdit::editingFinished, this, &TFrmAccounts::EditAccountExit);
    // The page label follows the tab shown.
    connect(pages_, &QTabWidget::currentChanged, this, [this] { pageLabel_->setText(pages_->PageText()); });
    connect(pages_, &AccountPages::signaturesFolderRequested, this,
            [this] { OpenWithDesktop(setup_.signaturesFolder); });
    connect(box, &QDialogButtonBox::accepted, this, &TFrmAccounts::BtnOKClick);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TFrmAccounts::Init()
{
    // Any backup left over is removed before this dialog writes its own.
    QFile::remove(backup_.path());
    const QList<Account> accounts = AccountsFile(setup_.accountsFile).ReadAll();
    QString error;
    // A failed backup write is reported but the dialog still opens.
    if (!backup_.WriteAll(accounts, &error))
        QMessageBox::warning(this, kTitle, error);
    // Blocked while the list is filled and selected, so the change handler saves nothing during
    // Init.
    const QSignalBlocker blocker(list_);
    for (const Account& account : accounts)
        AddItem(account.name, account.checkMail);
    // An empty file still gives one row: blank-named and ticked.
    if (accounts.isEmpty())
        AddItem(QString(), true);
    list_->setCurrentRow(0);
    // Row 0 is the first name in the sorted order, which need not be the file's first account.
    LoadAccountInfo(list_->item(0)->text());

    // The default account is looked for among the file's names, trimmed and ignoring case.
    const bool named = std::any_of(accounts.begin(), accounts.end(), [&](const Account& account) {
        return account.name.compare(setup_.defaultAccount.trimmed(), Qt::CaseInsensitive) == 0;
    });
    // Falls back to the file's first account. Example: default "Work", file accounts "b" then "A":
    // chosen is "b", though "A" sorts first.
    const QString chosen = named || accounts.isEmpty() ? setup_.defaultAccount : accounts.first().name;
    FillDefaultCombo(chosen);
    const QList<QListWidgetItem*> found = list_->findItems(chosen, Qt::MatchFixedString);
    // The blocker above is still in place, so this reselection does not go through the change
    // handler either.
    if (!chosen.isEmpty() && !found.isEmpty()) {
        list_->setCurrentItem(found.first());
        LoadAccountInfo(found.first()->text());
    }
    // A locked window hides the pages and cannot be confirmed.
    if (setup_.locked) {
        pages_->setVisible(false);
        okButton_->setEnabled(false);
        lockedLabel_->setVisible(true);
    }
}

QListWidgetItem* TFrmAccounts::AddItem(const QString& name, bool checked)
{
    auto* item = new AccountItem(name);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    list_->addItem(item);
    return item;
}

QString TFrmAccounts::ShownName() const
{
    return name_->text().trimmed();
}

int TFrmAccounts::CountOfName(const QString& name) const
{
    int count = 0;
    for (int row = 0; row < list_->count(); ++row)
        count += list_->item(row)->text().trimmed().compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return count;
}

bool TFrmAccounts::NameUsable(const QString& name) const
{
    // At most one row, because the shown name is also the current row's own text.
    return AccountNameProblem(name).isEmpty() && name.compare(QLatin1String("unnamed"), Qt::CaseInsensitive) != 0 &&
           CountOfName(name) <= 1;
}

bool TFrmAccounts::LeaveShownAccount()
{
    const QString name = ShownName();
    // The user is sent back to the name box to correct it.
    if (!NameUsable(name)) {
        name_->setFocus();
        name_->selectAll();
        return false;
    }
    SaveAccountInfo(name);
    return true;
}

void TFrmAccounts::SaveAccountInfo(const QString& name)
{
    // Starting from the saved record keeps the fields not on the pages; a row never saved starts
    // from a default Account.
    Account account = savedName_.isEmpty() ? Account() : backup_.Read(savedName_).value_or(Account());
    pages_->Store(account);
    account.name = name;
    QString error;
    // Only a change beyond case counts as a rename, and only a rename removes the old record.
    const bool renamed = !savedName_.isEmpty() && savedName_.compare(name, Qt::CaseInsensitive) != 0;
    // A failed Remove skips the Write; either failure is only reported, and savedName_ still moves
    // to the new name.
    if ((renamed && !backup_.Remove(savedName_, &error)) || !backup_.Write(account, &error))
        QMessageBox::warning(this, kTitle, error);
    savedName_ = name;
}

void TFrmAccounts::LoadAccountInfo(const QString& name)
{
    // A blank name has no record and shows the new-account values.
    const std::optional<Account> account = name.trimmed().isEmpty() ? std::nullopt : backup_.Read(name);
    if (account)
        pages_->Load(*account);
    else
        pages_->Clear();
    // With no record, savedName_ is empty, so the next save starts from a default Account and
    // removes nothing.
    savedName_ = account ? account->name : QString();
    name_->setText(name);
}

void TFrmAccounts::FillDefaultCombo(const QString& wanted)
{
    // Blocked so that refilling the combo emits no change signals.
    const QSignalBlocker blocker(defaultCombo_);
    defaultCombo_->clear();
    for (int row = 0; row < list_->count(); ++row) {
        // Blank names are left out of the default combo.
        if (!list_->item(row)->text().trimmed().isEmpty())
            defaultCombo_->addItem(list_->item(row)->text().trimmed());
    }
    // A name not in the combo falls back to its first entry.
    defaultCombo_->setCurrentIndex(std::max(0, defaultCombo_->findText(wanted.trimmed(), Qt::MatchFixedString)));
}

void TFrmAccounts::AccountsListClick(QListWidgetItem* item)
{
    LoadAccountInfo(item->text());
}

void TFrmAccounts::BtnNewClick()
{
    // The shown account is saved first; a name that can't be used stops the new row.
    if (!LeaveShownAccount())
        return;
    {
        const QSignalBlocker blocker(list_);
        // Blocked so the change handler neither saves nor loads for the new row.
        list_->setCurrentItem(AddItem(QStringLiteral("Unnamed"), true));
    }
    pages_->Clear();
    // The new row has no record yet: its first save writes a fresh one.
    savedName_.clear();
    name_->setText(QStringLiteral("Unnamed"));
    // Refilled with the current choice kept; the new "Unnamed" row appears in it.
    FillDefaultCombo(defaultCombo_->currentText());
    name_->setFocus();
    // "Unnamed" is not a usable name, so the user must rename the row before leaving it.
    name_->selectAll();
}

void TFrmAccounts::BtnDeleteClick()
{
    QListWidgetItem* item = list_->currentItem();
    // The last remaining row can't be deleted.
    if (!item || list_->count() <= 1)
        return;
    const int row = list_->row(item);
    QString error;
    // A row never saved has no record to remove; a failed remove leaves the row in place.
    if (!savedName_.isEmpty() && !backup_.Remove(savedName_, &error)) {
        QMessageBox::warning(this, kTitle, error);
        return;
    }
    {
        const QSignalBlocker blocker(list_);
        delete item;
        // The same row index is kept, or the last row when the deleted one was last: deleting row
        // 2 of rows 0 to 2 selects row 1.
        list_->setCurrentRow(std::min(row, list_->count() - 1));
    }
    // Loading replaces savedName_, so nothing is saved for the deleted row.
    LoadAccountInfo(list_->currentItem()->text());
    FillDefaultCombo(defaultCombo_->currentText());
}

void TFrmAccounts::EditAccountChange(const QString& text)
{
    QListWidgetItem* item = list_->currentItem();
    if (!item)
        return;
    const int inCombo = defaultCombo_->findText(item->text().trimmed(), Qt::MatchFixedString);
    // The combo entry is renamed only when no other row shares the old name, so a duplicate's
    // entry stays.
    if (inCombo >= 0 && CountOfName(item->text().trimmed()) == 1)
        defaultCombo_->setItemText(inCombo, text.trimmed());
    item->setText(text);
}

void TFrmAccounts::EditAccountExit()
{
    // Square brackets are dropped and the ends trimmed: " [Home] " becomes "Home".
    const QString name = QString(name_->text()).remove(u'[').remove(u']').trimmed();
    // Only a changed name is written back and passed on to the row.
    if (name != name_->text()) {
        name_->setText(name);
        EditAccountChange(name);
    }
    if (!NameUsable(name))
        QTimer::singleShot(0, name_, [this] { name_->setFocus(); });
}

void TFrmAccounts::BtnOKClick()
{
    // The shown account goes into the backup first, so every row has its latest values there.
    if (!LeaveShownAccount())
        return;
    QList<Account> accounts;
    for (int row = 0; row < list_->count(); ++row) {
        const QListWidgetItem* item = list_->item(row);
        // A row without a record is written as a default Account under its name.
        Account account = backup_.Read(item->text()).value_or(Account());
        account.name = item->text().trimmed();
        // The tick in the list is the account's CheckMail value.
        account.checkMail = item->checkState() == Qt::Checked;
        accounts.append(account);
    }
    QString error;
    // A failed write keeps the dialog open with nothing accepted.
    if (!AccountsFile(setup_.accountsFile).WriteAll(accounts, &error)) {
        QMessageBox::warning(this, kTitle, error);
        return;
    }
    // The default account is taken only after a successful write.
    defaultAccount_ = defaultCombo_->currentText();
    accept();
}

void TFrmAccounts::done(int result)
{
    // Runs on OK and on Cancel alike, so the backup never outlives the dialog.
    QFile::remove(backup_.path());
    QDialog::done(result);
}

}  // namespace kiv
