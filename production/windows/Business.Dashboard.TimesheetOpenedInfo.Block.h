#pragma once

#include "Base.Frame.h"

#include <QLabel>

class QGridLayout;
class TTimesheetOpenedDto;

// A label that shows its whole text when it fits and ends it with an ellipsis when it does not.
class TDashboardElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TDashboardElidedLabel(QWidget* AParent = nullptr);
    void SetFullText(const QString& AText);
    QString FullText() const { return FFullText; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void Elide();
    QString FFullText;
};

// The card of one running timesheet: the employee's picture (round under the skin's mask, or the
// empty-employee picture without a mask), then the order item, the item and its operation, and the job
// resource with the employee's shortened name.
class TDashboardTimesheetOpenedInfoBlock : public TBaseFrame
{
    Q_OBJECT

public:
    TDashboardTimesheetOpenedInfoBlock(QWidget* AOwner, const TTimesheetOpenedDto& AInfo);
    QString ClassName() const override { return QStringLiteral("TDashboardTimesheetOpenedInfoBlock"); }

    void SkinChanged(TSkinNameEnum ASkin) override;

    QLabel* imAvatar() const { return FAvatar; }
    QLabel* imAvatarMask() const { return FAvatarMask; }
    TDashboardElidedLabel* lbProdOrd() const { return FProdOrd; }
    TDashboardElidedLabel* lbProdOrdItemOperation() const { return FProdOrdItemOperation; }
    TDashboardElidedLabel* lbJobResource() const { return FJobResource; }
    // Whether the employee's own picture is shown (under the mask).
    bool HasAvatar() const { return FHasAvatar; }

protected:
    // The column of texts, for descendants that add rows below the three labels.
    QVBoxLayout* TextLayout() const { return FTextLayout; }

private:
    QLabel* FAvatar = nullptr;
    QLabel* FAvatarMask = nullptr;
    TDashboardElidedLabel* FProdOrd = nullptr;
    TDashboardElidedLabel* FProdOrdItemOperation = nullptr;
    TDashboardElidedLabel* FJobResource = nullptr;
    QVBoxLayout* FTextLayout = nullptr;
    bool FHasAvatar = false;
};
