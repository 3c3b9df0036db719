#pragma once

#include "Base.Frame.h"

class QLabel;

// One figure of the machine-load block: a right-aligned title above a right-aligned value.
class TDashboardMachineLoadInfoBlock : public TBaseFrame
{
    Q_OBJECT

public:
    TDashboardMachineLoadInfoBlock(QWidget* AOwner, const QString& ATitle);
    QString ClassName() const override { return QStringLiteral("TDashboardMachineLoadInfoBlock"); }

    void SetTimeValue(const QString& AValue);
    QString TimeTitle() const;
    QString TimeValue() const;
    QLabel* ctTimeTitle() const { return FTitle; }
    QLabel* ctTimeValue() const { return FValue; }

private:
    QLabel* FTitle = nullptr;
    QLabel* FValue = nullptr;
};
