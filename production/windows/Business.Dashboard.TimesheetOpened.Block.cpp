#include "Business.Dashboard.TimesheetOpened.Block.h"

#include "Business.Timesheet.Opened.Dto.h"
#include "Zo.Async.h"
#include "Zo.Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TDashboardTimesheetOpenedBlock::TDashboardTimesheetOpenedBlock(QWidget* AOwner, const QString& ATitle,
                                                               TGetTimesheetOpenedDataFunc AGetDataFunc,
                                                               TGetTimesheetOpenedFrameFunc AGetFrameFunc)
    : TDashboardBaseBlock(AOwner), FGetDataFunc(std::move(AGetDataFunc)), FGetFrameFunc(std::move(AGetFrameFunc))
{
    setObjectName(QStringLiteral("DashboardTimesheetOpenedBlock"));
    auto* header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 0, 0);
    FTitle = CreateTitleLabel(ATitle, 37);
    FRefresh = CreateRefreshButton();
    header->addWidget(FTitle, 1);
    header->addWidget(FRefresh);
    ContentLayout()->addLayout(header);
    ContentLayout()->addSpacing(8);

    FScroll = new QScrollArea(Content());
    FScroll->setObjectName(QStringLiteral("lcMain"));
    FScroll->setFrameShape(QFrame::NoFrame);
    FScroll->setWidgetResizable(true);
    FScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FItems = new QWidget();
    FItems->setObjectName(QStringLiteral("lcMainGroupRoot"));
    FItems->setAutoFillBackground(false);
    FItemsLayout = new QVBoxLayout(FItems);
    FItemsLayout->setContentsMargins(0, 0, 0, 0);
    FItemsLayout->setSpacing(4);
    FItemsLayout->addStretch(1);
    FScroll->setWidget(FItems);
    FScroll->viewport()->setAutoFillBackground(false);
    ContentLayout()->addWidget(FScroll, 1);

    connect(FRefresh, &QToolButton::clicked, this, [this] { TDialogs::Protect([this] { LoadData(); }); });
}

void TDashboardTimesheetOpenedBlock::AfterConstruction()
{
    TDashboardBaseBlock::AfterConstruction();
    LoadData();
}

QString TDashboardTimesheetOpenedBlock::Title() const { return FTitle->text(); }

void TDashboardTimesheetOpenedBlock::LoadData()
{
    auto list = std::make_shared<std::unique_ptr<TObjectListBase>>();
    TGetTimesheetOpenedDataFunc getData = FGetDataFunc;
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) {
            LockWaitFrame();
            RemoveItems();
        })
        ->SetOnExecute([list, getData] {
            if (getData)
                *list = getData();
        })
        ->SetOnSuccess([this, list] {
            if (*list)
                ShowItems(**list);
            else
                FItemsLayout->insertWidget(0, CreateEmptyDataLabel(FItems), 1);
        })
        ->SetOnTerminate([this, list](bool) {
            UnlockWaitFrame();
            list->reset();
        })
        ->Execute();
}

void TDashboardTimesheetOpenedBlock::RemoveItems()
{
    FItems->setUpdatesEnabled(false);
    for (int i = FItemsLayout->count() - 1; i >= 0; --i) {
        QLayoutItem* item = FItemsLayout->itemAt(i);
        if (QWidget* widget = item->widget()) {
            FItemsLayout->removeItem(item);
            delete item;
            delete widget;
        }
    }
    FItems->setUpdatesEnabled(true);
}

void TDashboardTimesheetOpenedBlock::ShowItems(const TObjectListBase& AList)
{
    if (AList.IsEmpty()) {
        FItemsLayout->insertWidget(0, CreateEmptyDataLabel(FItems), 1);
        return;
    }
    FItems->setUpdatesEnabled(false);
    struct TEnable
    {
        QWidget* Items;
        ~TEnable() { Items->setUpdatesEnabled(true); }
    } enable{FItems};
    for (qsizetype i = 0; i < AList.Count(); ++i) {
        const auto* info = dynamic_cast<const TTimesheetOpenedDto*>(AList.ItemAt(i));
        if (!info)
            continue;
        auto* panel = new QWidget(FItems);
        panel->setObjectName(QStringLiteral("pnItem%1").arg(i));
        FItemsLayout->insertWidget(FItemsLayout->count() - 1, panel);
        if (FGetFrameFunc)
            FGetFrameFunc(panel, *info);
        // The list is never lower than its first card: the area that shares the column gives way.
        if (i == 0)
            FScroll->setMinimumHeight(std::max(panel->minimumHeight(), panel->minimumSizeHint().height()));
    }
}

QList<QWidget*> TDashboardTimesheetOpenedBlock::ItemPanels() const
{
    QList<QWidget*> panels;
    for (int i = 0; i < FItemsLayout->count(); ++i)
        if (QWidget* widget = FItemsLayout->itemAt(i)->widget())
            if (widget->objectName().startsWith(QLatin1String("pnItem")))
                panels.append(widget);
    return panels;
}

QLabel* TDashboardTimesheetOpenedBlock::EmptyDataLabel() const
{
    return FItems->findChild<QLabel*>(QStringLiteral("lbEmptyData"), Qt::FindDirectChildrenOnly);
}
