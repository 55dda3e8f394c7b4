#pragma once

#include "automation/filter_choices.h"
#include "automation/filters_file.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kiv {

class AssistantLists;

// The assistant window: one assistant of the incoming or outgoing list made or changed. The
// target box offers what the chosen action needs (mailboxes, marks, accounts, scripts); "&OK"
// refuses while a field is empty, otherwise adds the assistant (to both lists for "all
// messages") or changes it in place, and closes.
class TFrmCreateFilter : public QDialog {
    Q_OBJECT

public:
    TFrmCreateFilter(AssistantLists& lists, FilterChoices choices, QWidget* parent = nullptr);

    // A new assistant searching `header` for `text`, run on the incoming list or the outgoing
    // one as `incoming` says (the user may change it, also to all messages).
    void NewFilter(const QString& header, const QString& text, bool incoming);
    // The assistant at `index` of a list, changed in place; nothing when there is none.
    void EditFilter(bool incoming, qsizetype index);
    // Places the window over an assistant list, or at the mouse pointer without one.
    void SetPosition(const QWidget* tree);
    // What "&OK" does; true when the window closed.
    bool Submit();

private:
    void FillTargets();
    void SelectAction(const QString& word);
    void SelectTarget(const QString& target);
    void FillAccounts(const QString& account);
    QString ActionWord() const;
    QWidget* FirstEmptyField() const;
    TFilter Filter() const;
    bool Store(const TFilter& filter);

    AssistantLists& lists_;
    FilterChoices choices_;
    QComboBox* header_;
    QLineEdit* text_;
    QComboBox* found_;
    QComboBox* action_;
    QComboBox* target_;
    QComboBox* runOn_;
    QComboBox* account_;
    QCheckBox* caseSensitive_;
    bool editIncoming_ = true;
    qsizetype editIndex_ = -1;  // the assistant changed, -1 for a new one
};

// Tells the user at the mouse pointer why the assistant lists could not be saved.
void ShowListsSaveError(QWidget* parent, const AssistantLists& lists);

}  // namespace kiv
