/*
 * Builds a column of flat buttons whose state is derived from actions. Each group has a header and
 * a panel of entry buttons, placed in a top or a bottom layout. Clicks and the Left and Right keys
 * meet in GroupClicked, which triggers the group's action, folds the panel or pops up a menu. A
 * change in an action, a group or the expanded state leads to UpdateGroups, which recomputes what
 * is shown and enabled. SetExpanded also moves the width, through the barWidth property that the
 * animation drives.
 */
#include "Zo.Widgets.NavBar.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int GroupHeight = 40;
constexpr int ItemHeight = 32;

QPushButton* NewFlatButton(QWidget* AParent, int AHeight)
{
    auto* button = new QPushButton(AParent);
    button->setFlat(true);
    // In the window's Tab chain (never by a click, so a click leaves the focus where the user works); Enter
    // and Space press it.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoDefault(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(AHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setIconSize(QSize(24, 24));
    return button;
}

} // namespace

TNavBar::TNavBar(QWidget* AParent) : QWidget(AParent), FAnimation(this, "barWidth")
{
    setObjectName(QStringLiteral("NavBar"));
    setAttribute(Qt::WA_StyledBackground);
    UpdateStyle();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    FTop = new QVBoxLayout;
    FTop->setSpacing(0);
    FBottom = new QVBoxLayout;
    FBottom->setSpacing(0);
    layout->addLayout(FTop);
    layout->addStretch(1);
    layout->addLayout(FBottom);
    setFixedWidth(FCollapsedWidth);
}

// Applies the new width at once. The animation is stopped first, as its next step would otherwise
// overwrite the width with one on the way to the old target.
void TNavBar::SetWidths(int ACollapsedWidth, int AExpandedWidth)
{
    FCollapsedWidth = ACollapsedWidth;
    FExpandedWidth = AExpandedWidth;
    FAnimation.stop();
    SetBarWidth(FExpanded ? FExpandedWidth : FCollapsedWidth);
}

int TNavBar::AddGroup(const QString& ACaption, const QIcon& AIcon, bool AAlignBottom, const QString& AObjectName)
{
    // The index is captured by the header's click handler and returned to the caller. It stays
    // valid because groups are only ever appended.
    const int index = static_cast<int>(FGroups.size());
    TGroup group;
    group.Caption = ACaption;
    group.Header = NewFlatButton(this, GroupHeight);
    group.Header->setObjectName(AObjectName);
    group.Header->setIcon(AIcon);
    group.Header->setToolTip(ACaption);
    QFont font = group.Header->font();
    font.setBold(true);
    group.Header->setFont(font);
    connect(group.Header, &QPushButton::clicked, this, [this, index] { GroupClicked(index); });
    group.Header->installEventFilter(this);
    group.Bottom = AAlignBottom;
    group.ItemsPanel = new QWidget(this);
    auto* items = new QVBoxLayout(group.ItemsPanel);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(0);
    QVBoxLayout* column = AAlignBottom ? FBottom : FTop;
    column->addWidget(group.Header);
    column->addWidget(group.ItemsPanel);
    FGroups.append(group);
    UpdateCaptions();
    UpdateGroups();
    return index;
}

void TNavBar::AddItem(int AGroup, QAction* AAction, const QString& AObjectName)
{
    if (AGroup < 0 || AGroup >= FGroups.size() || !AAction)
        return;
    TGroup& group = FGroups[AGroup];
    QPushButton* button = NewFlatButton(group.ItemsPanel, ItemHeight);
    button->setObjectName(AObjectName);
    // Selects the navItem rule of the bar's style sheet, which indents entries further than
    // headers.
    button->setProperty("navItem", true);
    button->setText(AAction->text());
    // The action is the connection's context object, so the connection goes when the action is
    // destroyed and the captured raw pointer is not used after that.
    connect(button, &QPushButton::clicked, AAction, [AAction] {
        if (AAction->isEnabled())
            AAction->trigger();
    });
    connect(AAction, &QAction::changed, this, [this] { UpdateGroups(); });
    button->installEventFilter(this);
    group.ItemsPanel->layout()->addWidget(button);
    // Items and ItemButtons run in parallel: the same position in both is one entry. ItemButton
    // and UpdateGroups index one by the other, so both must grow together.
    group.Items.append(AAction);
    group.ItemButtons.append(button);
    UpdateGroups();
}

void TNavBar::SetGroupAction(int AGroup, QAction* AAction)
{
    if (AGroup < 0 || AGroup >= FGroups.size())
        return;
    FGroups[AGroup].Action = AAction;
    if (AAction)
        connect(AAction, &QAction::changed, this, [this] { UpdateGroups(); });
    UpdateGroups();
}

void TNavBar::SetGroupVisible(int AGroup, bool AVisible)
{
    if (AGroup < 0 || AGroup >= FGroups.size())
        return;
    FGroups[AGroup].Visible = AVisible;
    UpdateGroups();
}

bool TNavBar::IsGroupShown(int AGroup) const
{
    if (AGroup < 0 || AGroup >= FGroups.size())
        return false;
    const TGroup& group = FGroups.at(AGroup);
    if (!group.Visible)
        return false;
    // Entries take precedence: once a group has any, its own action no longer decides whether it
    // shows. A group with neither entries nor an action stays hidden.
    if (!group.Items.isEmpty()) {
        for (const QPointer<QAction>& item : group.Items)
            if (item && item->isVisible())
                return true;
        return false;
    }
    return group.Action && group.Action->isVisible();
}

QPushButton* TNavBar::GroupButton(int AGroup) const
{
    return AGroup >= 0 && AGroup < FGroups.size() ? FGroups.at(AGroup).Header : nullptr;
}

QPushButton* TNavBar::ItemButton(const QAction* AAction) const
{
    for (const TGroup& group : FGroups)
        for (qsizetype i = 0; i < group.Items.size(); ++i)
            if (group.Items.at(i) == AAction)
                return group.ItemButtons.at(i);
    return nullptr;
}

void TNavBar::SetExpanded(bool AExpanded)
{
    // An open popup belongs to the collapsed layout, so it goes even when the state does not
    // change.
    ClosePopup();
    if (FExpanded != AExpanded) {
        FExpanded = AExpanded;
        UpdateCaptions();
        UpdateGroups();
        // Listeners hear of the new state before the width has moved, so BarWidth may still give
        // the old value here.
        emit ExpandedChanged(FExpanded);
    }
    const int target = FExpanded ? FExpandedWidth : FCollapsedWidth;
    FAnimation.stop();
    // A hidden bar jumps straight to its width. Starting from the current width lets a toggle in
    // mid-slide turn round smoothly: reversed at 120 on the way from 54 to 250, it runs from 120
    // back to 54.
    if (FAnimationTime > 0 && isVisible() && width() != target) {
        FAnimation.setDuration(FAnimationTime);
        FAnimation.setStartValue(width());
        FAnimation.setEndValue(target);
        FAnimation.start();
    } else {
        SetBarWidth(target);
    }
}

void TNavBar::ClosePopup()
{
    if (FPopup) {
        FPopup->close();
        // Deletion is deferred because the call may come while the menu is still handling an
        // event. Clearing the pointer at once makes Popup return null and a second call do
        // nothing.
        FPopup->deleteLater();
        FPopup = nullptr;
    }
}

void TNavBar::SetBackgroundColor(const QColor& AColor)
{
    FBackground = AColor;
    UpdateStyle();
}

void TNavBar::UpdateStyle()
{
    QString style = QStringLiteral("QPushButton { text-align: left; border: none; padding-left: 15px; }"
                                   "QPushButton:hover, QPushButton:focus { background: palette(midlight); }"
                                   "QPushButton[navItem=\"true\"] { padding-left: 40px; font-weight: normal; }");
    // These rules are appended after the base ones, so for equal selectors they win. Lightness
    // runs from 0 to 255: a background at 139 gets white captions, one at 140 dark ones. An
    // invalid colour leaves the palette-based style alone.
    if (FBackground.isValid()) {
        // The captions in white or black, whichever stands out on the background.
        const QString text = FBackground.lightness() < 140 ? QStringLiteral("#ffffff") : QStringLiteral("#202020");
        style += QStringLiteral("#NavBar { background: %1; } QPushButton { color: %2; }"
                                "QPushButton:hover { background: rgba(255, 255, 255, 40); }"
                                "QPushButton:focus { background: rgba(255, 255, 255, 70); }")
                     .arg(FBackground.name(), text);
    }
    setStyleSheet(style);
}

void TNavBar::SetBarWidth(int AWidth) { setFixedWidth(AWidth); }

// Does not check the index, unlike the public methods, so callers must pass an existing group. A
// group without entries triggers its action, an expanded bar folds or unfolds the panel, and a
// collapsed bar opens the menu.
void TNavBar::GroupClicked(int AGroup)
{
    TGroup& group = FGroups[AGroup];
    if (group.Items.isEmpty()) {
        ClosePopup();
        if (group.Action && group.Action->isEnabled())
            group.Action->trigger();
        return;
    }
    if (FExpanded) {
        group.Open = !group.Open;
        UpdateGroups();
        return;
    }
    // Collapsed: the entries pop up beside the header.
    ClosePopup();
    FPopup = new QMenu(this);
    FPopup->setObjectName(QStringLiteral("NavBarPopup"));
    FPopup->addSection(group.Caption);
    // The menu gets entries of its own that trigger the bar's actions. Holding the actions themselves, a menu
    // still there when the window closed (its actions go first) left freed memory behind for the bar to touch.
    for (const QPointer<QAction>& item : group.Items) {
        if (!item || !item->isVisible())
            continue;
        QAction* entry = FPopup->addAction(item->icon(), item->text());
        // Text, icon and enabled state are copied as the menu opens. The handler checks the
        // action's enabled state again, since it can change before the queued call runs.
        entry->setEnabled(item->isEnabled());
        // Queued: the entry's window may run a loop of its own (a modal search) that closes and frees this
        // menu, and the menu is still inside its key or mouse handler when the entry fires.
        connect(
            entry, &QAction::triggered, item.data(),
            [item] {
                if (item && item->isEnabled())
                    item->trigger();
            },
            Qt::QueuedConnection);
    }
    // Opened from the keyboard, the first entry is the one Enter opens (arrows move among them).
    const bool byKeys = group.Header->hasFocus();
    FPopup->popup(group.Header->mapToGlobal(QPoint(group.Header->width(), 0)));
    if (byKeys)
        for (QAction* entry : FPopup->actions())
            if (!entry->isSeparator() && entry->isEnabled()) {
                FPopup->setActiveAction(entry);
                break;
            }
}

QList<QPushButton*> TNavBar::Buttons() const
{
    QList<QPushButton*> result;
    // Two passes, top groups and then bottom ones, turn the order of adding into the order on
    // screen: A (top), B (bottom), C (top) gives A, C, B.
    for (const bool bottom : {false, true})
        for (const TGroup& group : FGroups) {
            if (group.Bottom != bottom)
                continue;
            result.append(group.Header);
            result.append(group.ItemButtons);
        }
    return result;
}

bool TNavBar::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Down and Up move among the shown groups and entries, top to bottom; Right on a group opens it (its
    // entries pop up while the bar is collapsed), Left on an open group closes it.
    if (AEvent->type() != QEvent::KeyPress)
        return QWidget::eventFilter(AWatched, AEvent);
    const auto* key = static_cast<QKeyEvent*>(AEvent);
    auto* button = qobject_cast<QPushButton*>(AWatched);
    if (!button || key->modifiers() != Qt::NoModifier)
        return QWidget::eventFilter(AWatched, AEvent);
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
        const QList<QPushButton*> buttons = Buttons();
        const qsizetype at = buttons.indexOf(button);
        const int step = key->key() == Qt::Key_Down ? 1 : -1;
        // Steps over hidden and disabled buttons and does not wrap. The key is consumed even when
        // no further button is found, so focus stays put at either end.
        for (qsizetype i = at + step; at >= 0 && i >= 0 && i < buttons.size(); i += step)
            if (buttons.at(i)->isVisibleTo(this) && buttons.at(i)->isEnabled()) {
                buttons.at(i)->setFocus(Qt::TabFocusReason);
                break;
            }
        return true;
    }
    if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Left)
        for (int i = 0; i < FGroups.size(); ++i) {
            TGroup& group = FGroups[i];
            if (group.Header != button || group.Items.isEmpty())
                continue;
            // GroupClicked toggles an expanded group, so the open state is tested first; otherwise
            // Right would close an open group. Keys that change nothing, such as Left on a
            // collapsed bar, are still consumed. Entry buttons match no header and fall through to
            // the base class.
            if (key->key() == Qt::Key_Right && (!FExpanded || !group.Open))
                GroupClicked(i);
            else if (key->key() == Qt::Key_Left && FExpanded && group.Open)
                GroupClicked(i);
            return true;
        }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TNavBar::UpdateCaptions()
{
    for (TGroup& group : FGroups)
        group.Header->setText(FExpanded ? group.Caption : QString());
}

void TNavBar::UpdateGroups()
{
    // Ignores calls that arrive while a pass is running, so a change signalled from inside the
    // loop cannot start a nested one.
    if (FUpdating)
        return;
    FUpdating = true;
    for (int i = 0; i < FGroups.size(); ++i) {
        TGroup& group = FGroups[i];
        const bool shown = IsGroupShown(i);
        group.Header->setVisible(shown);
        for (qsizetype j = 0; j < group.Items.size(); ++j) {
            const QPointer<QAction>& item = group.Items.at(j);
            QPushButton* button = group.ItemButtons.at(j);
            // An entry whose action has been destroyed keeps its place in both lists, but its
            // button is hidden and disabled.
            button->setVisible(item && item->isVisible());
            button->setEnabled(item && item->isEnabled());
            if (item)
                button->setText(item->text());
        }
        // Folding hides the panel as a whole and leaves each button's own visibility as its action
        // set it, so unfolding brings back just the right entries.
        group.ItemsPanel->setVisible(shown && FExpanded && group.Open && !group.Items.isEmpty());
        // Without a group action the header's enabled state is left as it was.
        if (group.Action)
            group.Header->setEnabled(group.Action->isEnabled());
    }
    FUpdating = false;
}
