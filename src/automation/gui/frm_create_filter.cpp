/*
 * Builds the assistant dialog and carries one TFilter between its controls and AssistantLists.
 * NewFilter or EditFilter fill the controls and set editIndex_ and editIncoming_, which decide
 * whether OK adds or replaces. SelectAction, then FillTargets, rebuild the target box for the
 * chosen action, and FillAccounts lists the accounts after "all accounts". A caller prepares the
 * window, places it with SetPosition and shows it. Submit rejects empty fields, builds the filter
 * with Filter, stores it with Store, and closes even when saving failed, after showing the lists'
 * error.
 */
#include "automation/gui/frm_create_filter.h"

#include "automation/assistant_lists.h"
#include "automation/filter_texts.h"
#include "automation/filter_window_place.h"
#include "ui/gui/notice_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace kiv {
namespace {

// Indexes of the run-on box, in the order the constructor adds its items. Any index past
// RunOnOutgoing means both lists.
enum RunOn { RunOnIncoming, RunOnOutgoing, RunOnAll };

// Always the first account entry; Filter stores it as an empty account.
const QString kAllAccounts = QStringLiteral("all accounts");
const QString kEmptyField = QStringLiteral("Field left empty, please enter") + u'\n' +
                            QStringLiteral("a response or abandon assistant.");

QComboBox* Combo(const QString& name, const QStringList& items, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    return combo;
}

// A line of labelled controls; a text without a control is a label on its own.
QHBoxLayout* Line(QWidget* parent, std::initializer_list<std::pair<QString, QWidget*>> parts)
{
    auto* line = new QHBoxLayout;
    for (const auto& [text, control] : parts) {
        if (!text.isEmpty()) {
            auto* label = new QLabel(text, parent);
            label->setTextFormat(Qt::PlainText);
            label->setBuddy(control);
            line->addWidget(label);
        }
        if (control)
            line->addWidget(control, 1);
    }
    return line;
}

QStringList Ask(const std::function<QStringList()>& choices)
{
    // A choice source that is not set gives an empty list instead of calling an empty
    // std::function.
    return choices ? choices() : QStringList();
}

bool IsMailboxAction(const QString& word)
{
    // Only these two actions take a mailbox target, and only that target box can be typed in.
    return word == QLatin1String("copy") || word == QLatin1String("move");
}

}  // namespace

void ShowListsSaveError(QWidget* parent, const AssistantLists& lists)
{
    // The notice appears at the mouse pointer and shows the lists' last error text.
    ShowNotice(parent, QCursor::pos(), lists.lastError(), NoticeKind::Error);
}

TFrmCreateFilter::TFrmCreateFilter(AssistantLists& lists, FilterChoices choices, QWidget* parent)
    : QDialog(parent),
      lists_(lists),
      choices_(std::move(choices)),
      header_(Combo(QStringLiteral("cbHeader"), FilterHeaderChoices(), this)),
      text_(new QLineEdit(this)),
      found_(Combo(QStringLiteral("cbFound"), {QStringLiteral("If found"), QStringLiteral("If not found")}, this)),
      action_(Combo(QStringLiteral("cbAction"), {}, this)),
      target_(Combo(QStringLiteral("cbDest"), {}, this)),
      runOn_(Combo(QStringLiteral("cbRun"),
                   {QStringLiteral("incoming messages"), QStringLiteral("outgoing messages"),
                    QStringLiteral("all messages")},
                   this)),
      account_(Combo(QStringLiteral("cbAccount"), {}, this)),
      caseSensitive_(new QCheckBox(QStringLiteral("Case sensitive search"), this))
{
    setObjectName(QStringLiteral("FrmCreateFilter"));
    setWindowTitle(QStringLiteral("Assistant"));
    // Typed headers are accepted but are not added to the box's list.
    header_->setEditable(true);
    header_->setInsertPolicy(QComboBox::NoInsert);
    text_->setObjectName(QStringLiteral("EditData"));
    text_->setMinimumWidth(200);
    target_->setMinimumWidth(160);
    caseSensitive_->setObjectName(QStringLiteral("cbCase"));
    // Each action item shows its caption and carries its word as item data, which ActionWord reads
    // and findData matches.
    for (const FilterActionText& action : FilterActions())
        action_->addItem(QLatin1String(action.caption), QLatin1String(action.word));

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(ok, &QPushButton::clicked, this, &TFrmCreateFilter::Submit);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Changing the action rebuilds the targets. SelectAction blocks this signal so that
    // FillTargets runs only once.
    connect(action_, &QComboBox::currentIndexChanged, this, &TFrmCreateFilter::FillTargets);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(Line(this, {{QStringLiteral("Search header:"), header_}, {QStringLiteral("For text:"), text_}}));
    layout->addLayout(Line(this, {{QStringLiteral("Perform:"), found_}, {QString(), action_},
                                  {QStringLiteral("Action:"), target_}}));
    layout->addLayout(Line(this, {{QStringLiteral("Run on:"), runOn_}, {QStringLiteral("For account:"), account_},
                                  {QString(), caseSensitive_}}));
    QHBoxLayout* buttons = Line(this, {});
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The window keeps the size its layout needs, so refilled boxes resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The controls start filled as a new incoming assistant before any caller prepares the window.
    NewFilter(QString(), QString(), true);
}

void TFrmCreateFilter::NewFilter(const QString& header, const QString& text, bool incoming)
{
    // -1 makes Store add rather than replace. editIncoming_ is left as it is because Store reads
    // it only when editing.
    editIndex_ = -1;
    header_->setCurrentText(header);
    text_->setText(text);
    found_->setCurrentIndex(0);
    // New assistants start with the move action, so the target box lists mailboxes.
    SelectAction(QStringLiteral("move"));
    caseSensitive_->setChecked(false);
    runOn_->setCurrentIndex(incoming ? RunOnIncoming : RunOnOutgoing);
    runOn_->setEnabled(true);
    FillAccounts(QString());
    text_->setFocus();
}

void TFrmCreateFilter::EditFilter(bool incoming, qsizetype index)
{
    const std::vector<TFilter>& list = lists_.list(incoming);
    // An index outside the list leaves the window as it was.
    if (index < 0 || size_t(index) >= list.size())
        return;
    // A copy is kept, so a change to the list during this call cannot affect the values shown.
    const TFilter filter = list[index];
    editIncoming_ = incoming;
    editIndex_ = index;
    header_->setCurrentText(filter.Header);
    text_->setText(filter.SearchText);
    found_->setCurrentIndex(filter.NotFound ? 1 : 0);
    caseSensitive_->setChecked(filter.CaseSensitive);
    // The action must be selected before the target, because it refills the target box that
    // SelectTarget picks from.
    SelectAction(TrimmedFolded(filter.Action));
    SelectTarget(filter.Target);
    runOn_->setCurrentIndex(incoming ? RunOnIncoming : RunOnOutgoing);
    // The list of an edited assistant is fixed, and Store replaces the assistant in the list it
    // came from.
    runOn_->setEnabled(false);
    FillAccounts(filter.Account);
    text_->setFocus();
}

QString TFrmCreateFilter::ActionWord() const
{
    return action_->currentData().toString();
}

// An action the window does not know shows as the first one.
void TFrmCreateFilter::SelectAction(const QString& word)
{
    {
        const QSignalBlocker quiet(action_);
        // findData gives -1 for an unknown word, and max turns that into index 0.
        action_->setCurrentIndex(std::max(0, action_->findData(word)));
    }
    // Runs outside the blocker's scope, so the targets are filled exactly once for the new action.
    FillTargets();
}

// Mailboxes may be typed in; the other lists are fixed, their first entry chosen.
void TFrmCreateFilter::FillTargets()
{
    // Any word without a list of its own gets the single target "this message".
    const QString word = ActionWord();
    QStringList targets;
    if (IsMailboxAction(word))
        targets = Ask(choices_.mailboxes);
    else if (word == QLatin1String("mark"))
        targets = Ask(choices_.marks);
    else if (word == QLatin1String("account"))
        targets = Ask(choices_.accounts);
    else if (word == QLatin1String("script"))
        targets = Ask(choices_.scripts);
    else
        targets = {QStringLiteral("this message")};
    target_->clear();
    // Only mailbox targets are editable. NoInsert keeps a typed mailbox out of the list.
    target_->setEditable(IsMailboxAction(word));
    if (target_->isEditable())
        target_->setInsertPolicy(QComboBox::NoInsert);
    target_->addItems(targets);
    // Empty choices leave no current item, and FirstEmptyField then reports the target as empty.
    target_->setCurrentIndex(targets.isEmpty() ? -1 : 0);
}

void TFrmCreateFilter::SelectTarget(const QString& target)
{
    const QString word = ActionWord();
    if (IsMailboxAction(word)) {
        // A mailbox is set as text, so a mailbox that is not in the list still shows.
        target_->setEditText(target);
        return;
    }
    // Mark targets are found by position, the reverse of Filter, which stores index i as i + 1.
    // Other targets are found by text. An index out of range keeps the first entry.
    const int index = word == QLatin1String("mark") ? FilterMarkNumber(target) - 1 : target_->findText(target);
    if (index >= 0 && index < target_->count())
        target_->setCurrentIndex(index);
}

// An account the accounts file no longer names is kept as an entry of its own.
void TFrmCreateFilter::FillAccounts(const QString& account)
{
    account_->clear();
    account_->addItem(kAllAccounts);
    account_->addItems(Ask(choices_.accounts));
    // An empty account selects "all accounts" at index 0. Example: choices A and B give "all
    // accounts", A, B; an unknown account C is appended at index 3 and selected.
    int index = account.isEmpty() ? 0 : account_->findText(account);
    if (index < 0) {
        account_->addItem(account);
        index = account_->count() - 1;
    }
    account_->setCurrentIndex(index);
}

void TFrmCreateFilter::SetPosition(const QWidget* tree)
{
    // The size is settled first, so FilterWindowPlace receives the laid-out size.
    adjustSize();
    const QPoint pointer = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, a fixed 1024 by 768 area at the origin is used.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    std::optional<QRect> treeArea;
    if (tree)
        treeArea = QRect(tree->mapToGlobal(QPoint(0, 0)), tree->size());
    move(FilterWindowPlace(size(), treeArea, pointer, available).topLeft());
}

QWidget* TFrmCreateFilter::FirstEmptyField() const
{
    // The header and target are checked trimmed but the search text is not, so spaces alone count
    // as a search text. The order of checks decides which field gets focus.
    if (TrimmedText(header_->currentText()).isEmpty())
        return header_;
    if (text_->text().isEmpty())
        return text_;
    if (TrimmedText(target_->currentText()).isEmpty())
        return target_;
    return nullptr;
}

TFilter TFrmCreateFilter::Filter() const
{
    TFilter filter;
    filter.SearchText = text_->text();
    filter.Header = TrimmedText(header_->currentText());
    filter.Action = ActionWord();
    // A mark is stored as its 1-based position: the third mark, at index 2, becomes "3".
    filter.Target = filter.Action == QLatin1String("mark") ? QString::number(target_->currentIndex() + 1)
                                                           : TrimmedText(target_->currentText());
    // Index 0 is "all accounts", which is stored as an empty account.
    filter.Account = account_->currentIndex() == 0 ? QString() : account_->currentText();
    filter.NotFound = found_->currentIndex() == 1;
    filter.CaseSensitive = caseSensitive_->isChecked();
    return filter;
}

bool TFrmCreateFilter::Store(const TFilter& filter)
{
    // When editing, the disabled run-on box is ignored and the assistant stays in its own list.
    if (editIndex_ >= 0)
        return lists_.Replace(editIncoming_, editIndex_, filter);
    switch (runOn_->currentIndex()) {
    case RunOnIncoming:
        return lists_.Add(true, filter);
    case RunOnOutgoing:
        return lists_.Add(false, filter);
    default:
        // "all messages" adds the assistant to both lists.
        return lists_.AddToBoth(filter);
    }
}

bool TFrmCreateFilter::Submit()
{
    if (QWidget* empty = FirstEmptyField()) {
        ShowNotice(this, QCursor::pos(), kEmptyField, NoticeKind::Error);
        empty->setFocus();
        return false;
    }
    // A failed save still closes the window. The error is shown on the parent widget, because this
    // window closes right after.
    if (!Store(Filter()))
        ShowListsSaveError(parentWidget(), lists_);
    accept();
    return true;
}

}  // namespace kiv
