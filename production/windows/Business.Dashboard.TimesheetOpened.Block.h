#pragma once

#include "Business.Dashboard.Base.Block.h"
#include "Zo.ObjectList.h"

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QToolButton;
class TTimesheetOpenedDto;

// What the open-operations block is given: the data function runs on the worker and returns a new list
// of running timesheets (TTimesheetOpenedDto or a descendant) that the block frees; the frame function
// makes the card of one record inside its panel (UI thread).
using TGetTimesheetOpenedDataFunc = std::function<std::unique_ptr<TObjectListBase>()>;
using TGetTimesheetOpenedFrameFunc = std::function<void(QWidget* AOwner, const TTimesheetOpenedDto& AInfo)>;

// A list of cards of running timesheets under a title, with a refresh button. A load removes the old
// cards first, so after a failure the list stays empty; an empty list shows "<Sem dados para exibir>".
class TDashboardTimesheetOpenedBlock : public TDashboardBaseBlock
{
    Q_OBJECT

public:
    TDashboardTimesheetOpenedBlock(QWidget* AOwner, const QString& ATitle, TGetTimesheetOpenedDataFunc AGetDataFunc,
                                   TGetTimesheetOpenedFrameFunc AGetFrameFunc);
    QString ClassName() const override { return QStringLiteral("TDashboardTimesheetOpenedBlock"); }

    void LoadData();

    QString Title() const;
    QToolButton* btnRefresh() const { return FRefresh; }
    // The panels of the cards, in list order.
    QList<QWidget*> ItemPanels() const;
    // The "<Sem dados para exibir>" label, when it is shown; else nullptr.
    QLabel* EmptyDataLabel() const;

protected:
    void AfterConstruction() override;

private:
    void RemoveItems();
    void ShowItems(const TObjectListBase& AList);

    TGetTimesheetOpenedDataFunc FGetDataFunc;
    TGetTimesheetOpenedFrameFunc FGetFrameFunc;
    QLabel* FTitle = nullptr;
    QToolButton* FRefresh = nullptr;
    QScrollArea* FScroll = nullptr;
    QWidget* FItems = nullptr;
    QVBoxLayout* FItemsLayout = nullptr;
};
