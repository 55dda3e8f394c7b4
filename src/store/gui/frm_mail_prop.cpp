/*
 * A dialog for one mailbox's own list columns and its password. The constructor reads the stored
 * columns and builds the controls. For a protected mailbox whose file exists, it then asks for the
 * password: the right one ticks protection and fills both fields, while any other answer or a
 * cancelled prompt locks the dialog. accept gathers the ticked columns and the password and writes
 * them with a single WriteMailboxProperties call; a locked dialog never writes.
 */
#include "store/gui/frm_mail_prop.h"

#include "store/gui/mailbox_tree_ui.h"
#include "store/mailbox_password.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kiv {
namespace {

// The labels are in list-column order, so index i matches columnBoxes_[i] and element i of
// ShownColumns.
const char* const kColumnNames[kListColumns] = {"Subject", "From",     "Date",     "Size",    "To",
                                                 "Priority", "Custom 1", "Custom 2", "Custom 3"};
// What the password fields show when the password given was wrong.
const QString kLockedText = QStringLiteral("LlypOqp...");

QLineEdit* PasswordField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

}  // namespace

TFrmMailProp::TFrmMailProp(const MailboxLocation& box, const QString& defaultOrder, MailboxTreeUi& ui, QWidget* parent)
    : QDialog(parent), box_(box), ui_(ui), columns_(ReadMailboxColumns(box.dat(), defaultOrder))
{
    setWindowTitle(QStringLiteral("Properties for ") + box.name());
    BuildControls();
    // A mailbox whose file is missing, or that is not protected, opens without asking for a
    // password.
    if (!QFileInfo::exists(box_.dat()) || !IsMailboxProtected(box_.dat()))
        return;
    const std::optional<QString> typed = ui_.AskPassword(QStringLiteral("Password for ") + box.name());
    // A cancelled prompt (nullopt) locks the dialog exactly like a wrong password.
    if (typed && CheckMailboxPasswordLocked(box_, *typed)) {
        protect_->setChecked(true);
        password_->setText(*typed);
        repeat_->setText(*typed);
        ProtectChanged();
    } else {
        Lock();
    }
}

void TFrmMailProp::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* columnsBox = new QGroupBox(QStringLiteral("Columns"), this);
    auto* grid = new QGridLayout(columnsBox);
    custom_ = new QCheckBox(QStringLiteral("Use custom column settings for this mailbox"), columnsBox);
    custom_->setChecked(columns_.custom);
    grid->addWidget(custom_, 0, 0, 1, 3);
    // Each tick shows whether that column appears in the stored column order.
    const ColumnChoice shown = ShownColumns(columns_.order);
    for (int i = 0; i < kListColumns; ++i) {
        columnBoxes_[static_cast<size_t>(i)] = new QCheckBox(QString::fromLatin1(kColumnNames[i]), columnsBox);
        columnBoxes_[static_cast<size_t>(i)]->setChecked(shown[static_cast<size_t>(i)]);
        // Row 0 holds the custom box, and column boxes follow three per row. Box i goes to row 1 +
        // i / 3, column i % 3, so the ninth column lands in row 3, column 2.
        grid->addWidget(columnBoxes_[static_cast<size_t>(i)], 1 + i / 3, i % 3);
    }
    layout->addWidget(columnsBox);

    auto* passwordBox = new QGroupBox(QStringLiteral("Security"), this);
    auto* form = new QVBoxLayout(passwordBox);
    protect_ = new QCheckBox(QStringLiteral("Protect this mailbox with password:"), passwordBox);
    password_ = PasswordField(passwordBox);
    repeat_ = PasswordField(passwordBox);
    privacy_ = new QLabel(QStringLiteral("<a href=\"privacy\">Privacy password of the program...</a>"), passwordBox);
    privacy_->setObjectName(QStringLiteral("PrivacyLabel"));
    privacy_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(privacy_, &QLabel::linkActivated, this, &TFrmMailProp::privacyOptionsRequested);
    for (QWidget* widget : std::initializer_list<QWidget*>{protect_, password_, repeat_, privacy_})
        form->addWidget(widget);
    layout->addWidget(passwordBox);
    connect(protect_, &QCheckBox::toggled, this, &TFrmMailProp::ProtectChanged);
    // Sets the initial enabled state of the password fields for the unticked box.
    ProtectChanged();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFrmMailProp::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFrmMailProp::reject);
    layout->addWidget(buttons);
}

void TFrmMailProp::ProtectChanged()
{
    // The fields can be edited only while protection is ticked and the dialog is not locked.
    const bool on = protect_->isChecked() && !locked_;
    password_->setEnabled(on);
    repeat_->setEnabled(on);
}

// A wrong password: nothing can be seen or changed.
void TFrmMailProp::Lock()
{
    locked_ = true;
    setWindowTitle(QStringLiteral("Locked, wrong password for ") + box_.name());
    password_->setText(kLockedText);
    repeat_->setText(kLockedText);
    // Normal echo shows the locked text as written rather than as dots.
    password_->setEchoMode(QLineEdit::Normal);
    repeat_->setEchoMode(QLineEdit::Normal);
    protect_->setChecked(true);
    // Every check box is disabled, protect_ and custom_ included. protect_ was ticked just before,
    // so the mailbox shows as protected.
    for (QWidget* widget : findChildren<QCheckBox*>())
        widget->setEnabled(false);
    ProtectChanged();
    ok_->setEnabled(false);
}

void TFrmMailProp::accept()
{
    // A locked dialog stays open and writes nothing, whatever called accept.
    if (locked_)
        return;
    ColumnChoice shown{};
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i] = columnBoxes_[i]->isChecked();
    const MailboxColumns columns{custom_->isChecked(), NewColumnOrder(columns_.order, shown)};
    // Passing an empty password when protection is unticked is how protection is turned off.
    QString password = protect_->isChecked() ? password_->text() : QString();
    // When the two entries differ, the properties are still written, but with an empty password,
    // after the error has been shown.
    if (protect_->isChecked() && password_->text() != repeat_->text()) {
        ui_.ShowError(QStringLiteral("Entered passwords do not match, protection disabled!"));
        password.clear();
    }
    QString error;
    if (!WriteMailboxProperties(box_, columns, password, &error)) {
        // After a failed write the dialog stays open with the user's edits intact.
        ui_.ShowError(error);
        return;
    }
    QDialog::accept();
}

}  // namespace kiv
