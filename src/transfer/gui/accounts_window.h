#pragma once

#include "transfer/account.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kiv {

class AccountPages;

// What the accounts window is opened with.
struct AccountsWindowSetup {
    QString accountsFile;       // accounts.ini; the working copy accounts.bak lies beside it
    QString defaultAccount;     // [Mail] DefaultAccount
    QStringList mailboxes;      // for the destination mailbox
    QStringList signatures;     // signature names: the ".txt" files of the Signatures folder
    QString signaturesFolder;   // shown when the signature label is clicked
    bool locked = false;        // the privacy password was asked for and not given
};

// "E-mail Accounts": edits the accounts through the working copy accounts.bak, which every
// change of account writes and which is deleted when the window closes. OK writes
// accounts.ini as a whole, atomically; the caller then stores DefaultAccount() as the
// program's default account.
class TFrmAccounts : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAccounts(AccountsWindowSetup setup, QWidget* parent = nullptr);
    ~TFrmAccounts() override;

    // The account chosen in "De&fault Account:" when OK was pressed.
    const QString& DefaultAccount() const { return defaultAccount_; }

    void done(int result) override;

private:
    void Init();
    void BuildWindow();
    QString ShownName() const;
    // A name the shown account may keep: one the file can hold, not "unnamed", no other
    // account's.
    bool NameUsable(const QString& name) const;
    // Saves the shown account; false, with the focus in the name field, when its name
    // cannot be used (empty, "unnamed" or the name of another account).
    bool LeaveShownAccount();
    void SaveAccountInfo(const QString& name);
    void LoadAccountInfo(const QString& name);
    void FillDefaultCombo(const QString& wanted);
    QListWidgetItem* AddItem(const QString& name, bool checked);
    int CountOfName(const QString& name) const;

    void AccountsListClick(QListWidgetItem* item);
    void BtnNewClick();
    void BtnDeleteClick();
    void EditAccountChange(const QString& text);
    void EditAccountExit();
    void BtnOKClick();

    AccountsWindowSetup setup_;
    AccountsFile backup_;
    QString defaultAccount_;
    QString savedName_;  // the section of accounts.bak that holds the shown account, if any
    QListWidget* list_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QComboBox* defaultCombo_ = nullptr;
    QLineEdit* name_ = nullptr;
    AccountPages* pages_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QLabel* lockedLabel_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

}  // namespace kiv
