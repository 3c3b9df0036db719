/*
 * Places a toolbar and a divider above the layout area of a tabbed child window and keeps the
 * closing button at the end of the row. The constructor puts the exit action in the bar at once,
 * so that AddToolbarAction has something to insert before; AddToolbarMenu takes the same path and
 * then adjusts the button made for it. ConstructSteps moves the exit action to the end again, for
 * buttons put on the bar directly. Locking, unlocking and skin changes call the inherited step
 * first and then treat the bar or the divider.
 */
#include "Base.ToolbarMdiChildForm.h"

#include "Zo.Skin.Colors.h"

#include <QAction>
#include <QFrame>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The icon at the toolbar's size: a standard icon that has no picture that large (the style gives some only
// at 16 pixels) would be drawn smaller and higher than the others, so its largest picture is scaled to it.
QIcon ToolbarSizedIcon(const QIcon& AIcon, const QSize& ASize)
{
    if (AIcon.isNull() || AIcon.actualSize(ASize) == ASize)
        return AIcon;
    // With 256 as the limit, actualSize gives the largest picture up to that size: an icon that
    // has only 16 x 16 yields that one.
    const QPixmap largest = AIcon.pixmap(AIcon.actualSize(QSize(256, 256)));
    if (largest.isNull())
        return AIcon;
    QPixmap picture(ASize);
    picture.fill(Qt::transparent);
    // The proportions are kept and the rest stays transparent: a 16 x 12 picture for 24 x 24
    // becomes 24 x 18 and is drawn 3 pixels down.
    const QPixmap scaled = largest.scaled(ASize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&picture);
    painter.drawPixmap((ASize.width() - scaled.width()) / 2, (ASize.height() - scaled.height()) / 2, scaled);
    // Painting has to end before the pixmap is handed to the icon.
    painter.end();
    return QIcon(picture);
}
} // namespace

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

    // Positions 0 and 1 put both above the scroll area, which the inherited constructor has
    // already placed in this layout.
    RootLayout()->insertWidget(0, FToolbar);
    RootLayout()->insertWidget(1, FDivider);

    FExit = ActionList()->AddAction(
        QStringLiteral("Fechar"), [this] { CloseWindow(); }, QStringLiteral("acExit"));
    FExit->setIcon(ToolbarSizedIcon(style()->standardIcon(QStyle::SP_DialogCloseButton), FToolbar->iconSize()));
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
    AAction->setIcon(ToolbarSizedIcon(AAction->icon(), FToolbar->iconSize()));
    FToolbar->insertAction(FExit, AAction);
    // This context looks at the widgets that hold the action. The window must hold it too, as the
    // bar's buttons take no focus and the bar alone would rarely let the shortcut fire.
    AAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(AAction);
    if (auto* button = qobject_cast<QToolButton*>(FToolbar->widgetForAction(AAction))) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
    }
}

QAction* TBaseToolbarMdiChildForm::AddToolbarMenu(const QString& AText, const QIcon& AIcon, QMenu* AMenu,
                                                  const QString& AButtonName)
{
    auto* action = new QAction(AIcon, AText, this);
    action->setMenu(AMenu);
    AddToolbarAction(action);
    // The button exists only once the action is on the bar, so its name and popup mode are set
    // last; with InstantPopup a click opens the menu.
    if (auto* button = qobject_cast<QToolButton*>(FToolbar->widgetForAction(action))) {
        button->setObjectName(AButtonName);
        button->setPopupMode(QToolButton::InstantPopup);
    }
    return action;
}

void TBaseToolbarMdiChildForm::ConstructSteps()
{
    TBaseMdiChildForm::ConstructSteps();
    // "Fechar" closes the row, whatever a descendant added after it.
    FToolbar->removeAction(FExit);
    FToolbar->addAction(FExit);
    // Removing the action destroyed its button and adding it made another, so the constructor's
    // settings are applied again.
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
