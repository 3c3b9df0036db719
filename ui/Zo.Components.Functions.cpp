/*
 * Shared widget helpers, the larger two being the commit of pending input and the binding of
 * buttons to actions. PerformCtrlLostFocus uses the installed committer, one for the whole
 * program, or else searches the focused widget and its parents for field links. BindButtonToAction
 * copies the action's state to the button on every change and passes clicks back.
 */
#include "Zo.Components.Functions.h"

#include "Zo.DataSet.Links.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>

namespace {

TComponentFunctions::TEditorCommitter& Committer()
{
    static TComponentFunctions::TEditorCommitter committer;
    return committer;
}

} // namespace

void TComponentFunctions::PerformCtrlLostFocus()
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return;
    if (Committer()) {
        Committer()(focused);
        return;
    }
    // The field link of the focused editor (or of the editor it is part of, such as a spin box's line).
    for (QWidget* widget = focused; widget; widget = widget->parentWidget()) {
        // Direct children only: a deep search would, once the walk reaches a container, also
        // commit the editors beside the focused one.
        const QList<TFieldLink*> links = widget->findChildren<TFieldLink*>(Qt::FindDirectChildrenOnly);
        if (!links.isEmpty()) {
            for (TFieldLink* link : links)
                link->Commit();
            return;
        }
        // The window itself is still searched, but the walk does not go on into the window that
        // owns it.
        if (widget->isWindow())
            return;
    }
}

// An empty function brings back the search for field links.
void TComponentFunctions::SetFocusedEditorCommitter(TEditorCommitter ACommitter)
{
    Committer() = std::move(ACommitter);
}

void TComponentFunctions::SetImageReadOnlyProps(QLabel* AImageComp)
{
    if (!AImageComp)
        return;
    AImageComp->setAlignment(Qt::AlignCenter);
    AImageComp->setScaledContents(false);
    AImageComp->setFrameShape(QFrame::NoFrame);
    AImageComp->setFocusPolicy(Qt::NoFocus);
    AImageComp->setContextMenuPolicy(Qt::NoContextMenu);
    AImageComp->setAttribute(Qt::WA_TranslucentBackground);
}

void TComponentFunctions::SetGridTableViewDefaultProps(QAbstractItemView* AGridTableViewComp)
{
    if (!AGridTableViewComp)
        return;
    AGridTableViewComp->setTabKeyNavigation(true);
}

void TComponentFunctions::BindButtonToAction(QAbstractButton* AButton, QAction* AAction)
{
    if (!AButton || !AAction)
        return;
    QPointer<QAction> action(AAction);
    QPointer<QAbstractButton> button(AButton);
    auto sync = [action, button] {
        if (!action || !button)
            return;
        button->setText(action->text());
        // An action without its own tool tip derives one from its text; for "&Save" that is
        // "Save", which the button already shows, so it gets none.
        button->setToolTip(action->toolTip() == action->text().remove(QLatin1Char('&')) ? QString()
                                                                                        : action->toolTip());
        button->setEnabled(action->isEnabled());
        if (!action->icon().isNull())
            button->setIcon(action->icon());
        button->setVisible(action->isVisible());
    };
    // The changed signal reports later changes only, so the present state is copied first.
    sync();
    // With the button as context object the connection ends when the button is destroyed.
    QObject::connect(AAction, &QAction::changed, AButton, sync);
    QObject::connect(AButton, &QAbstractButton::clicked, AAction, [action] {
        if (action && action->isEnabled())
            action->trigger();
    });
}
