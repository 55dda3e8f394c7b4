/*
 * The Show Only bar has an action button (Show, Mark, Unmark, Tag, Untag), a category button with
 * its own drop-down menu, a text field and a Go button. Picking a menu item updates the bar_
 * state, and Refresh brings the captions, the marking squares, the enabled items and what is
 * visible into line with it. Apply copies the text in and emits applied. The menus are rebuilt
 * each time the markings change, so their squares and descriptions stay current.
 */
#include "store/gui/show_only_bar.h"

#include "store/list_look.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace kiv {
namespace {

// The hint on the text field shows at most the first 60 characters of the applied text.
constexpr qsizetype kHintLength = 60;

// The category an action excludes: marking what is marked and the like.
ShowCategory OppositeOf(ShowAction action)
{
    switch (action) {
    case ShowAction::Mark:
        return ShowCategory::Marked;
    case ShowAction::Unmark:
        return ShowCategory::Unmarked;
    case ShowAction::Tag:
        return ShowCategory::Tagged;
    case ShowAction::Untag:
        return ShowCategory::Untagged;
    case ShowAction::Show:
        break;
    }
    // Show excludes nothing. Refresh always keeps the first item enabled anyway, so the AllMail
    // returned here never disables anything.
    return ShowCategory::AllMail;
}

}  // namespace

Markings DefaultMarkings()
{
    const ListLook look;
    const QString descriptions[] = {QStringLiteral("Reply"), QStringLiteral("Follow up"), QStringLiteral("Trash later"),
                                    QStringLiteral("File away")};
    Markings markings;
    for (size_t m = 0; m < markings.size(); ++m) {
        // Markings after the fourth get a placeholder description.
        markings[m].description = m < 4 ? descriptions[m] : QStringLiteral("Customize this marking");
        // Marking m, counted from 0, takes the look's colour for mark number m+1, so entry 0 of
        // markColors is not used here.
        markings[m].color = QColor::fromRgb(look.markColors[m + 1]);
    }
    return markings;
}

QIcon MarkingIcon(const QColor& color)
{
    QPixmap square(12, 12);
    square.fill(color);
    QPainter painter(&square);
    painter.setPen(Qt::black);
    // The black outline runs along the outermost pixels, 0 to 11, of the 12-pixel square.
    painter.drawRect(0, 0, 11, 11);
    return QIcon(square);
}

ShowOnlyBarWidget::ShowOnlyBarWidget(QWidget* parent) : QWidget(parent), markings_(DefaultMarkings())
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    action_ = new QToolButton(this);
    category_ = new QToolButton(this);
    for (QToolButton* button : {action_, category_}) {
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        layout->addWidget(button);
    }
    text_ = new QLineEdit(this);
    go_ = new QPushButton(QStringLiteral("Go!"), this);
    layout->addWidget(text_, 1);
    layout->addWidget(go_);
    connect(go_, &QPushButton::clicked, this, &ShowOnlyBarWidget::Apply);
    // Losing focus applies the text only when it differs from the text last applied.
    connect(text_, &QLineEdit::editingFinished, this, [this] {
        if (bar_.text != text_->text())
            Apply();
    });
    connect(text_, &QLineEdit::returnPressed, this, &ShowOnlyBarWidget::Apply);
    BuildMenus();
    // Refresh reads the menus, so it must run after BuildMenus.
    Refresh();
}

void ShowOnlyBarWidget::SetMarkings(const Markings& markings)
{
    markings_ = markings;
    BuildMenus();
    Refresh();
}

void ShowOnlyBarWidget::BuildMenus()
{
    // The old menus are deleted before new ones are made, so rebuilding never adds to the existing
    // items.
    delete actionMenu_;
    delete categoryMenu_;
    actionMenu_ = new QMenu(this);
    categoryMenu_ = new QMenu(this);
    // The items must be added in ShowAction order, because Refresh turns item position i into
    // ShowAction i. Mark is a submenu, but its menu entry still takes up one position.
    for (ShowAction action : {ShowAction::Show, ShowAction::Mark, ShowAction::Unmark, ShowAction::Tag, ShowAction::Untag}) {
        if (action != ShowAction::Mark) {
            actionMenu_->addAction(ActionCaption(action), this, [this, action] { PickAction(action); });
            continue;
        }
        AddMarkingItems(actionMenu_->addMenu(ActionCaption(action)), [this](int m) { PickAction(ShowAction::Mark, m); });
    }
    // Categories are added in enum order for the same reason: Refresh turns item position c into
    // ShowCategory c.
    for (int c = 0; c < kShowCategoryCount; ++c) {
        const auto category = static_cast<ShowCategory>(c);
        if (category != ShowCategory::Marked) {
            categoryMenu_->addAction(CategoryCaption(category), this, [this, category] { PickCategory(category); });
            continue;
        }
        AddMarkingItems(categoryMenu_->addMenu(CategoryCaption(category)),
                        [this](int m) { PickCategory(ShowCategory::Marked, m); });
    }
    action_->setMenu(actionMenu_);
    category_->setMenu(categoryMenu_);
}

void ShowOnlyBarWidget::AddMarkingItems(QMenu* menu, const std::function<void(int)>& pick)
{
    // Marking numbers run from 1 to 8 and map to markings_[m - 1].
    for (int m = 1; m <= 8; ++m)
        menu->addAction(MarkingIcon(markings_[m - 1].color), markings_[m - 1].description, this, [pick, m] { pick(m); });
}

void ShowOnlyBarWidget::PickAction(ShowAction action, int marking)
{
    bar_.action = action;
    // Only Mark changes the marking to apply. Mark and Unmark set markingPicked_, Show clears it,
    // and Tag and Untag leave it as it was; the flag changes the category captions.
    if (action == ShowAction::Mark)
        bar_.markToApply = marking;
    if (action == ShowAction::Mark || action == ShowAction::Unmark)
        markingPicked_ = true;
    else if (action == ShowAction::Show)
        markingPicked_ = false;
    Refresh();
    // Show applies at once, while the other actions wait for Go or Enter.
    if (action == ShowAction::Show)
        Apply();
}

void ShowOnlyBarWidget::PickCategory(ShowCategory category, int marking)
{
    bar_.category = category;
    if (category == ShowCategory::Marked)
        bar_.markToMatch = marking;
    Refresh();
    // A category pick applies at once only while the action is Show.
    if (bar_.action == ShowAction::Show)
        Apply();
}

void ShowOnlyBarWidget::ApplyCategory(ShowCategory category, const QString& text)
{
    // Unlike a menu pick, this sets the text as well and applies whatever the action is.
    bar_.category = category;
    text_->setText(text);
    Refresh();
    Apply();
}

void ShowOnlyBarWidget::Apply()
{
    // For categories that take no text, the applied text is empty.
    bar_.text = TakesText(bar_.category) ? text_->text() : QString();
    text_->setToolTip(bar_.text.left(kHintLength));
    // Applying also shows the bar if it was hidden.
    show();
    Q_EMIT applied(bar_);
}

// The captions, squares and enabled items of the bar follow its state.
void ShowOnlyBarWidget::Refresh()
{
    action_->setText(ActionCaption(bar_.action));
    // The marking numbers count from 1, hence the - 1 when indexing markings_.
    action_->setIcon(bar_.action == ShowAction::Mark ? MarkingIcon(markings_[bar_.markToApply - 1].color) : QIcon());
    category_->setText(CategoryCaption(bar_.category, markingPicked_));
    category_->setIcon(bar_.category == ShowCategory::Marked ? MarkingIcon(markings_[bar_.markToMatch - 1].color)
                                                             : QIcon());
    const QList<QAction*> actions = actionMenu_->actions();
    for (qsizetype i = 0; i < actions.size(); ++i)
        actions[i]->setEnabled(OppositeOf(static_cast<ShowAction>(i)) != bar_.category || i == 0);
    const QList<QAction*> categories = categoryMenu_->actions();
    const ShowCategory excluded = OppositeOf(bar_.action);
    // The AllMail caption depends on whether a marking action was picked, so it is set again on
    // each refresh.
    categories.front()->setText(CategoryCaption(ShowCategory::AllMail, markingPicked_));
    for (qsizetype c = 0; c < categories.size(); ++c)
        categories[c]->setEnabled(c == 0 || static_cast<ShowCategory>(c) != excluded);
    text_->setVisible(TakesText(bar_.category));
    // Go is hidden only for Show with AllMail, where a pick has already applied everything there
    // is.
    go_->setVisible(!(bar_.action == ShowAction::Show && bar_.category == ShowCategory::AllMail));
}

}  // namespace kiv
