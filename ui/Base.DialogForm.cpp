/*
 * Lays out a dialog as content, separator and footer, and decides what Enter, Escape and the first
 * focus do. Both buttons and keys end in the same two actions, so disabling an action also stops
 * its key. Cancel sets the modal result here, while Ok has no handler until a dialog connects one.
 */
#include "Base.DialogForm.h"

#include "Zo.Components.Functions.h"
#include "Zo.Dialogs.Consts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TBaseDialogForm::TBaseDialogForm(QWidget* AOwner) : TBaseLayoutForm(AOwner)
{
    FContent = new QWidget(MainLayoutControl());
    FContent->setObjectName(QStringLiteral("LayoutGroupContent"));
    // The stretch factor gives the content the spare height; the separator and footer are added
    // without one.
    MainLayoutControlGroupRoot()->addWidget(FContent, 1);

    auto* separator = new QFrame(MainLayoutControl());
    separator->setObjectName(QStringLiteral("LayoutSeparatorItem"));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    MainLayoutControlGroupRoot()->addWidget(separator);

    FFooter = new QWidget(MainLayoutControl());
    FFooter->setObjectName(QStringLiteral("LayoutGroupFooter"));
    auto* footer = new QHBoxLayout(FFooter);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(6);
    // The stretch comes before the buttons and so pushes them to the right edge.
    footer->addStretch(1);
    MainLayoutControlGroupRoot()->addWidget(FFooter);

    FOk = ActionList()->AddAction(TDialogsConsts::OkButtonCaption(), {}, QStringLiteral("acOk"));
    FCancel = ActionList()->AddAction(
        TDialogsConsts::CancelButtonCaption(), [this] { SetModalResult(mrCancel); }, QStringLiteral("acCancel"));

    FOkButton = new QPushButton(FFooter);
    FOkButton->setObjectName(QStringLiteral("btOk"));
    FOkButton->setFixedSize(75, 25);
    FOkButton->setDefault(true);
    FCancelButton = new QPushButton(FFooter);
    FCancelButton->setObjectName(QStringLiteral("btCancel"));
    FCancelButton->setFixedSize(75, 25);
    footer->addWidget(FOkButton);
    footer->addWidget(FCancelButton);
    TComponentFunctions::BindButtonToAction(FOkButton, FOk);
    TComponentFunctions::BindButtonToAction(FCancelButton, FCancel);
}

QAbstractButton* TBaseDialogForm::FocusedPushButton() const
{
    // isAncestorOf is false for the form itself, so focus on the form counts as no button.
    QWidget* focused = focusWidget();
    if (!focused || !isAncestorOf(focused))
        return nullptr;
    // Check boxes and radio buttons are editors here: Enter on them confirms the dialog.
    if (qobject_cast<QPushButton*>(focused) || qobject_cast<QToolButton*>(focused))
        return static_cast<QAbstractButton*>(focused);
    return nullptr;
}

void TBaseDialogForm::showEvent(QShowEvent* AEvent)
{
    TBaseLayoutForm::showEvent(AEvent);
    // A spontaneous show comes from the window system, such as a restore after minimizing, and
    // must not move the user's focus.
    if (AEvent->spontaneous())
        return;
    // Focus already set outside the footer is kept; focus on a footer button gives way to the
    // first editor, if there is one.
    QWidget* focused = focusWidget();
    if (focused && !FFooter->isAncestorOf(focused))
        return;
    if (QWidget* editor = FirstEditorIn(FContent))
        editor->setFocus(Qt::TabFocusReason);
}

void TBaseDialogForm::keyPressEvent(QKeyEvent* AEvent)
{
    // The Enter key of the numeric pad carries KeypadModifier, so it has to be let in beside the
    // plain keys. Other combinations, such as Ctrl+Enter, go to the base class.
    if (AEvent->modifiers() == Qt::NoModifier || AEvent->modifiers() == Qt::KeypadModifier) {
        switch (AEvent->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter on a focused push button presses that button (Cancel included); elsewhere it means Ok.
            if (auto* button = FocusedPushButton()) {
                // A disabled button still uses up the key: Enter on it does not fall through to
                // Ok.
                if (button->isEnabled())
                    button->click();
            } else if (FOk->isEnabled()) {
                FOk->trigger();
            }
            AEvent->accept();
            return;
        case Qt::Key_Escape:
            // With acCancel disabled, Escape is accepted without effect and so does not reach the
            // base class's key handling.
            if (FCancel->isEnabled())
                FCancel->trigger();
            AEvent->accept();
            return;
        default:
            break;
        }
    }
    TBaseLayoutForm::keyPressEvent(AEvent);
}
