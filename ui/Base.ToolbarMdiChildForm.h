#pragma once

#include "Base.MdiChildForm.h"

class QAction;
class QFrame;
class QIcon;
class QMenu;
class QToolBar;
class QToolButton;

// An MDI child window with a 54-pixel toolbar at the top whose last button is always "Fechar" (acExit,
// closes the window with its tab), and a 1-pixel divider under it. Locking also disables the toolbar (its buttons then
// return to their actions' states when unlocked).
class TBaseToolbarMdiChildForm : public TBaseMdiChildForm
{
    Q_OBJECT

public:
    explicit TBaseToolbarMdiChildForm(QWidget* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TBaseToolbarMdiChildForm"); }

    QToolBar* ToolbarPanel() const { return FToolbar; }
    QFrame* Divider() const { return FDivider; }
    QAction* acExit() const { return FExit; }
    QToolButton* btExit() const;

    // Adds an action's button before "Fechar"; its shortcut works anywhere in this window.
    void AddToolbarAction(QAction* AAction);
    // Adds a drop-down button of the menu before "Fechar", named AButtonName; show, hide, enable or disable it
    // through the returned action. A toolbar too narrow for it offers it, with its menu, behind its extension
    // arrow (where a widget of its own would not be offered at all).
    QAction* AddToolbarMenu(const QString& AText, const QIcon& AIcon, QMenu* AMenu, const QString& AButtonName);

    void SkinChanged(TSkinNameEnum ASkin) override;
    void LockForm() override;
    void UnlockForm() override;

protected:
    void ConstructSteps() override;

private:
    QToolBar* FToolbar = nullptr;
    QFrame* FDivider = nullptr;
    QAction* FExit = nullptr;
};
