/*
 * Builds and runs the modal window in which a running script asks the user for a value. The
 * constructor lays out the bold prompt, an editable box filled with the script's entries,
 * "Proceed..." and "Cancel Script", and the note about scripts. Ask makes the window on the stack,
 * centres it, runs it with exec and reads Answer before the window goes out of scope. Answer turns
 * the dialog's result into the box's text or nothing, so it only means something once exec has
 * returned.
 */
#include "automation/gui/frm_input.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kiv {

namespace {

QLabel* PlainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text, so markup in a script's prompt shows as typed and is not rendered.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QString ScriptNote()
{
    return QStringLiteral("Why am I seeing this box?   - You are being asked for \n"
                          "information by a script currently running within Kiv. This \n"
                          "question is NOT coming directly from Kiv. Don't give out \n"
                          "sensitive information to untrusted source.");
}

}  // namespace

TFrmInput::TFrmInput(const QString& prompt, const QStringList& entries, const QString& text, int selected,
                     QWidget* parent)
    : QDialog(parent), prompt_(PlainLabel(prompt, this)), combo_(new QComboBox(this))
{
    setObjectName(QStringLiteral("FrmInput"));
    setWindowTitle(QStringLiteral("Script running requires input..."));
    QFont bold = prompt_->font();
    bold.setBold(true);
    prompt_->setFont(bold);
    prompt_->setObjectName(QStringLiteral("LabelPrompt"));

    combo_->setObjectName(QStringLiteral("ComboInput"));
    combo_->setEditable(true);
    // Typed text stays in the edit field and comes back through currentText, but it is never added
    // to the entries.
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setMaxVisibleItems(12);
    combo_->addItems(entries);
    // A valid index wins over the text: with entries {"a","b"}, selected 1 shows "b", while -1 or
    // 2 shows `text` instead.
    if (selected >= 0 && selected < entries.size())
        combo_->setCurrentIndex(selected);
    else
        combo_->setEditText(text);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* proceed = buttons->addButton(QStringLiteral("Proceed..."), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel Script"), QDialogButtonBox::RejectRole);
    proceed->setObjectName(QStringLiteral("BtnProceed"));
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    proceed->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    QLabel* note = PlainLabel(ScriptNote(), this);
    // The note keeps its own line breaks, and so sets the smallest width of the window.
    note->setWordWrap(false);
    note->setObjectName(QStringLiteral("LabelNote"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(combo_);
    layout->addWidget(buttons);
    layout->addWidget(note);
    // The window takes the layout's size and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    combo_->setFocus();
}

std::optional<QString> TFrmInput::Answer() const
{
    // Only accept gives Accepted; Cancel, Escape or closing the window give Rejected, and so
    // nothing.
    if (result() != QDialog::Accepted)
        return std::nullopt;
    return combo_->currentText();
}

void TFrmInput::CentreOnScreen()
{
    // The size is settled first so rect() is final; centring on the default size would put the
    // window off centre.
    adjustSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the window stays where Qt puts it. Example: available area
    // 1920x1040 at the origin has centre (959,519); a 400x200 window has centre (199,99), so it
    // moves to (760,420).
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

std::optional<QString> TFrmInput::Ask(const QString& prompt, const QStringList& entries, const QString& text,
                                      int selected, QWidget* parent)
{
    TFrmInput window(prompt, entries, text, selected, parent);
    window.CentreOnScreen();
    window.exec();
    return window.Answer();
}

}  // namespace kiv
