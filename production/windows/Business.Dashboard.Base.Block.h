#pragma once

#include "Base.Frame.h"

class QChartView;
class QFrame;
class QLabel;
class QToolButton;

// The card of a dashboard block: one panel (Content) filling the frame, without bevel, with 16 px of room
// on the right and at the bottom so that neighbouring blocks stand apart, painted with the skin's content
// colour. Blocks that need the card look derive from it and lay out their widgets in Content.
class TDashboardBaseBlock : public TBaseFrame
{
    Q_OBJECT

public:
    explicit TDashboardBaseBlock(QWidget* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TDashboardBaseBlock"); }

    void SkinChanged(TSkinNameEnum ASkin) override;

    QFrame* Content() const { return FContent; }
    QVBoxLayout* ContentLayout() const { return FContentLayout; }

    // A number in the user's locale with as many decimals as it needs and no group separator ("2,5").
    static QString ShortestNumberText(double AValue);

    // The hint of the chart item under the mouse (lines joined by LF); empty over no item.
    QString ChartHint() const { return FChartHint; }

protected:
    // The dimmed text colour of sub-titles and secondary texts under the current skin.
    static QColor DimmedTextColor();
    // The disabled, centred "<Sem dados para exibir>" label of a block without data (plain text).
    static QLabel* CreateEmptyDataLabel(QWidget* AParent);
    // The block's title (bold, 18 px, at least AMinHeight high) in Content.
    QLabel* CreateTitleLabel(const QString& ATitle, int AMinHeight);
    // The flat refresh button of a block's header in Content.
    QToolButton* CreateRefreshButton();
    // The chart whose items tell their hints through SetChartHint: the hint shows at once and stays
    // while the mouse rests on the item (the chart view would take it away at its tool-tip event).
    void WatchChartHint(QChartView* AView);
    // The hint of the item under the mouse (CR LF line breaks allowed); empty when it left the item.
    void SetChartHint(const QString& AHint);
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QWidget* FChartViewport = nullptr;
    QString FChartHint;
    QFrame* FContent = nullptr;
    QVBoxLayout* FContentLayout = nullptr;
};
