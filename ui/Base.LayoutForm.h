#pragma once

#include "Base.Form.h"

#include <QPointer>

// A window whose content is one layout area (MainLayoutControl, filling the window) with its root
// group; locking disables the area (the control that had the focus has it again once the area is unlocked).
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

private:
    QWidget* FMainLayoutControl = nullptr;
    QVBoxLayout* FRootGroup = nullptr;
    QPointer<QWidget> FFocusBeforeLock;
};
