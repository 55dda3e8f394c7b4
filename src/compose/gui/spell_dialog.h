#pragma once

#include "compose/spell_checker.h"
#include "compose/spell_gate.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QTextEdit;

namespace kiv {

// The spelling dialog for one unknown word: the word, a replacement with the checker's
// suggestions, and "&Change", "&Ignore", "Ignore &All" and "Cancel".
class SpellDialog : public QDialog {
    Q_OBJECT

public:
    enum Choice { Cancelled = 0, Change, Ignore, IgnoreAll };

    SpellDialog(const QString& word, const QStringList& suggestions, QWidget* parent = nullptr);

    QString replacement() const;

private:
    QLineEdit* replacement_ = nullptr;
    QListWidget* suggestions_ = nullptr;
};

// Goes through the editor's words with the dialog, skipping quoted lines. False when the
// user cancelled before the end.
bool CheckEditorSpelling(QTextEdit* editor, SpellChecker& checker, const QString& quoteText, QWidget* parent);

// "Spell check cancelled": whether to send all the same, with "Do not ask again".
SpellCancelAnswer AskSpellCancelled(QWidget* parent);

}  // namespace kiv
