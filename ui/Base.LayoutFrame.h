#pragma once

#include "Base.Frame.h"

// A frame whose content is one layout area (MainLayoutControl, filling the frame) with its root group.
class TBaseLayoutFrame : public TBaseFrame
{
    Q_OBJECT

public:
    explicit TBaseLayoutFrame(QWidget* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TBaseLayoutFrame"); }

    QWidget* MainLayoutControl() const { return FMainLayoutControl; }
    QVBoxLayout* MainLayoutControlGroupRoot() const { return FRootGroup; }

private:
    QWidget* FMainLayoutControl = nullptr;
    QVBoxLayout* FRootGroup = nullptr;
};
