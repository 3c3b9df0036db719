#include "Base.ToolbarMdiChildForm.h"

#include "Zo.Skin.Colors.h"

#include <QAction>
#include <QFrame>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TBaseToolbarMdiChildForm::TBaseToolbarMdiChildForm(QWidget* AOwner) : TBaseMdiChildForm(AOwner)
{
    FToolbar = new QToolBar(this);
    FToolbar->setObjectName(QStringLiteral("ToolbarPanel"));
    FToolbar->setFixedHeight(54);
    FToolbar->setMovable(false);
    FToolbar->setFloatable(false);
    FToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    FToolbar->setIconSize(QSize(24, 24));
    FToolbar->setStyleSheet(QStringLiteral("QToolBar { border: none; spacing: 0px; } "
                                           "QToolButton { min-width: 54px; max-width: 90px; min-height: 50px; }"));

    FDivider = new QFrame(this);
    FDivider->setObjectName(QStringLiteral("Divider"));
    FDivider->setFrameShape(QFrame::NoFrame);
    FDivider->setAutoFillBackground(true);

    RootLayout()->insertWidget(0, FToolbar);
    RootLayout()->insertWidget(1, FDivider);

    FExit = ActionList()->AddAction(
        QStringLiteral("Fechar"), [this] { CloseWindow(); }, QStringLiteral("acExit"));
    FExit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    FToolbar->addAction(FExit);
    if (QToolButton* exit = btExit()) {
        exit->setObjectName(QStringLiteral("btExit"));
        exit->setFocusPolicy(Qt::NoFocus);
        exit->setAutoRaise(true);
    }
}

QToolButton* TBaseToolbarMdiChildForm::btExit() const
{
    return qobject_cast<QToolButton*>(FToolbar->widgetForAction(FExit));
}

void TBaseToolbarMdiChildForm::AddToolbarAction(QAction* AAction)
{
    if (!AAction)
        return;
    FToolbar->insertAction(FExit, AAction);
    AAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(AAction);
    if (auto* button = qobject_cast<QToolButton*>(FToolbar->widgetForAction(AAction))) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
    }
}

QAction* TBaseToolbarMdiChildForm::AddToolbarWidget(QWidget* AWidget) { return FToolbar->insertWidget(FExit, AWidget); }

void TBaseToolbarMdiChildForm::ConstructSteps()
{
    TBaseMdiChildForm::ConstructSteps();
    // "Fechar" closes the row, whatever a descendant added after it.
    FToolbar->removeAction(FExit);
    FToolbar->addAction(FExit);
    if (QToolButton* exit = btExit()) {
        exit->setObjectName(QStringLiteral("btExit"));
        exit->setFocusPolicy(Qt::NoFocus);
        exit->setAutoRaise(true);
    }
    FDivider->setFixedHeight(1);
}

void TBaseToolbarMdiChildForm::SkinChanged(TSkinNameEnum ASkin)
{
    TBaseMdiChildForm::SkinChanged(ASkin);
    QPalette palette = FDivider->palette();
    palette.setColor(QPalette::Window, TSkinColors::GetGroupPanelBorderColor());
    FDivider->setPalette(palette);
}

void TBaseToolbarMdiChildForm::LockForm()
{
    TBaseMdiChildForm::LockForm();
    FToolbar->setEnabled(false);
}

void TBaseToolbarMdiChildForm::UnlockForm()
{
    TBaseMdiChildForm::UnlockForm();
    FToolbar->setEnabled(true);
}
