/*
 * Asks about misspelled words one at a time in a modal dialog. CheckEditorSpelling walks the
 * editor's blocks, takes the checker's misspellings of each, selects each word in the editor and
 * opens a SpellDialog whose exec result is one of the Choice values. Change edits the document at
 * once, Ignore All teaches the checker, and any other result stops the walk. AskSpellCancelled
 * asks whether to send anyway once a walk was stopped.
 */
#include "compose/gui/spell_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

namespace kiv {
namespace {

QPushButton* AddChoice(QDialogButtonBox* buttons, const QString& text, const QString& name, QDialog* dialog, int choice)
{
    // ActionRole buttons do not end the dialog by themselves; the clicked connection ends it with
    // the choice, which becomes exec's result.
    QPushButton* button = buttons->addButton(text, QDialogButtonBox::ActionRole);
    button->setObjectName(name);
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, choice] { dialog->done(choice); });
    return button;
}

// Asks about one word of a block; the word is selected in the editor meanwhile.
int AskAbout(QTextEdit* editor, const QTextCursor& word, SpellChecker& checker, QWidget* parent, QString& replacement)
{
    // Selecting the word moves the editor's visible selection to it, so the user sees it in
    // context while the dialog is open.
    editor->setTextCursor(word);
    editor->ensureCursorVisible();
    SpellDialog dialog(word.selectedText(), checker.Suggest(word.selectedText()), parent);
    const int choice = dialog.exec();
    replacement = dialog.replacement();
    return choice;
}

}  // namespace

SpellDialog::SpellDialog(const QString& word, const QStringList& suggestions, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SpellDialog"));
    setWindowTitle(QStringLiteral("Spelling"));
    auto* unknown = new QLabel(word, this);
    unknown->setObjectName(QStringLiteral("UnknownWord"));
    unknown->setTextFormat(Qt::PlainText);
    // The replacement starts as the first suggestion, or as the unknown word itself when there is
    // none, so Change without typing then leaves the word as it was.
    replacement_ = new QLineEdit(suggestions.value(0, word), this);
    replacement_->setObjectName(QStringLiteral("Replacement"));
    suggestions_ = new QListWidget(this);
    suggestions_->setObjectName(QStringLiteral("Suggestions"));
    suggestions_->addItems(suggestions);
    // Picking a suggestion copies it into the replacement field, which is what Change uses.
    connect(suggestions_, &QListWidget::currentTextChanged, replacement_, &QLineEdit::setText);
    auto* buttons = new QDialogButtonBox(this);
    AddChoice(buttons, QStringLiteral("&Change"), QStringLiteral("Change"), this, Change)->setDefault(true);
    AddChoice(buttons, QStringLiteral("&Ignore"), QStringLiteral("Ignore"), this, Ignore);
    AddChoice(buttons, QStringLiteral("Ignore &All"), QStringLiteral("IgnoreAll"), this, IgnoreAll);
    // Cancel, Escape and closing the window reject the dialog, giving 0, which is Cancelled.
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Not in dictionary:"), unknown);
    layout->addRow(QStringLiteral("Change &to:"), replacement_);
    layout->addRow(QStringLiteral("&Suggestions:"), suggestions_);
    layout->addRow(buttons);
}

QString SpellDialog::replacement() const
{
    return replacement_->text();
}

bool CheckEditorSpelling(QTextEdit* editor, SpellChecker& checker, const QString& quoteText, QWidget* parent)
{
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
        qsizetype shift = 0;  // how much the changes made so far moved the block's later words
        // The misspellings are found once on the block's text before any change, so their
        // positions belong to the unchanged text and shift corrects them: replacing "alot" (4) by
        // "a lot" (5) makes shift 1, and a word found at 10 is then selected at 11.
        for (const Misspelling& m : checker.CheckLine(block.text(), quoteText)) {
            // A word given Ignore All earlier in this walk now passes the checker and is skipped.
            if (checker.Check(m.word))
                continue;  // ignored with "Ignore All" meanwhile
            QTextCursor word(block);
            word.setPosition(block.position() + int(m.position + shift));
            word.setPosition(word.position() + int(m.length), QTextCursor::KeepAnchor);
            QString replacement;
            switch (AskAbout(editor, word, checker, parent, replacement)) {
            case SpellDialog::Change:
                // insertText replaces the selected word in the document.
                word.insertText(replacement);
                shift += replacement.size() - m.length;
                break;
            case SpellDialog::IgnoreAll:
                checker.Ignore(m.word);
                break;
            case SpellDialog::Ignore:
                break;
            default:
                // Cancelled, or any other result, ends the walk; changes already made stay in the
                // editor.
                return false;
            }
        }
    }
    return true;
}

SpellCancelAnswer AskSpellCancelled(QWidget* parent)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Spell check cancelled"),
                    QStringLiteral("Spell check cancelled before it was completed.\r\n"
                                   "Do you wish to proceed with sending this message?"),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("SpellCancelled"));
    auto* again = new QCheckBox(QStringLiteral("Do not ask again"), &box);
    box.setCheckBox(again);
    // Any answer but Yes means not to send; whether the check box was ticked is returned either
    // way.
    const bool proceed = box.exec() == QMessageBox::Yes;
    return {proceed, again->isChecked()};
}

}  // namespace kiv
