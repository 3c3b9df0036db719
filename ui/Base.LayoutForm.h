#pragma once

#include "Base.Form.h"

#include <QPointer>

// A window whose content is one layout area (MainLayoutControl, filling the window) with its root
// group; locking disables the area (the control that had the focus has it again once the area is unlocked;
// when none had it, the window's FocusAfterUnlock takes it).
// Every tab widget of the window opens on its first tab.
class TBaseLayoutForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TBaseLayoutForm(QWidget* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TBaseLayoutForm"); }

    QWidget* MainLayoutControl() const { return FMainLayoutControl; }
    QVBoxLayout* MainLayoutControlGroupRoot() const { return FRootGroup; }

    void LockForm() override;
    void UnlockForm() override;
    void SelectFirstTabs();

protected:
    void ConstructSteps() override;
    // The first editor under ARoot, in Tab order, that can be typed in (none when there is none).
    QWidget* FirstEditorIn(QWidget* ARoot) const;
    // The first control under ARoot that Tab stops at, read-only ones included.
    QWidget* FirstControlIn(QWidget* ARoot) const;
    // What takes the focus when the window is unlocked and no control of it has the focus (its editors or
    // its list were off or hidden while it loaded): none by default.
    virtual QWidget* FocusAfterUnlock() const { return nullptr; }

private:
    QWidget* FirstTabStopIn(QWidget* ARoot, bool AEditorsOnly) const;

    QWidget* FMainLayoutControl = nullptr;
    QVBoxLayout* FRootGroup = nullptr;
    QPointer<QWidget> FFocusBeforeLock;
};
