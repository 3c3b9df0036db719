/*
 * Shows the downtime reasons of a period as a stack of bars and reloads them on demand. The
 * constructor builds the header and an empty item area; AfterConstruction starts the first load,
 * and the combo and the refresh button start later ones through the same LoadData. A load clears
 * the area in its start step, queries in its execute step and fills the area in its success step.
 * The item layout is the shared state: its last entry is a stretch that new entries go above and
 * RemoveItems leaves in place.
 */
#include "Business.Dashboard.GreatestDowntime.Block.h"

#include "Business.Dashboard.GreatestDowntimeInfo.Block.h"
#include "Controller.TimesheetDowntime.h"
#include "Zo.Async.h"
#include "Zo.Dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TDashboardGreatestDowntimeBlock::TDashboardGreatestDowntimeBlock(QWidget* AOwner) : TDashboardBaseBlock(AOwner)
{
    setObjectName(QStringLiteral("DashboardGreatestDowntimeBlock"));
    auto* header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 0, 0);
    auto* title = CreateTitleLabel(QStringLiteral("Top 5 motivos de parada"), 37);
    FPeriod = new QComboBox(Content());
    FPeriod->setObjectName(QStringLiteral("ctPeriod"));
    FPeriod->addItems({QString::fromUtf8("Mês atual"), QString::fromUtf8("Últimos 30 dias"),
                       QString::fromUtf8("Últimos 60 dias"), QString::fromUtf8("Últimos 90 dias")});
    FRefresh = CreateRefreshButton();
    header->addWidget(title, 1);
    header->addWidget(FPeriod);
    header->addWidget(FRefresh);
    ContentLayout()->addLayout(header);
    ContentLayout()->addSpacing(8);
    FItems = new QWidget(Content());
    FItems->setObjectName(QStringLiteral("lcMainGroupRoot"));
    FItemsLayout = new QVBoxLayout(FItems);
    FItemsLayout->setContentsMargins(0, 0, 0, 0);
    FItemsLayout->setSpacing(2);
    FItemsLayout->addStretch(1);
    ContentLayout()->addWidget(FItems, 1);

    // Connected after addItems, because filling the combo moves its index from -1 to 0 and would
    // already start a load.
    connect(FPeriod, &QComboBox::currentIndexChanged, this,
            [this] { TDialogs::Protect([this] { LoadData(SelectedPeriod()); }); });
    connect(FRefresh, &QToolButton::clicked, this,
            [this] { TDialogs::Protect([this] { LoadData(SelectedPeriod()); }); });
}

void TDashboardGreatestDowntimeBlock::AfterConstruction()
{
    TDashboardBaseBlock::AfterConstruction();
    // The combo already stands on its first item, so selecting it again would start nothing.
    FPeriod->setCurrentIndex(0);
    LoadData(SelectedPeriod());
}

TGreatestDowntimesPeriodEnum TDashboardGreatestDowntimeBlock::SelectedPeriod() const
{
    switch (FPeriod->currentIndex()) {
    case 1:
        return TGreatestDowntimesPeriodEnum::LastThirtyDays;
    case 2:
        return TGreatestDowntimesPeriodEnum::LastSixtyDays;
    case 3:
        return TGreatestDowntimesPeriodEnum::LastNinetyDays;
    default:
        return TGreatestDowntimesPeriodEnum::CurrentMonth;
    }
}

void TDashboardGreatestDowntimeBlock::LoadData(TGreatestDowntimesPeriodEnum APeriod)
{
    using TList = TObjectList<TTimesheetDowntimeGreatestDto>;
    // Carries the result from the execute step to the success step; the shared_ptr keeps the
    // lambdas copyable, which a captured unique_ptr would not.
    auto list = std::make_shared<std::unique_ptr<TList>>();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) {
            LockWaitFrame();
            RemoveItems();
        })
        ->SetOnExecute([list, APeriod] { *list = TTimesheetDowntimeController::SelectGreatests(APeriod, TopItems); })
        ->SetOnSuccess([this, list] {
            if (!*list || (*list)->IsEmpty()) {
                FItemsLayout->insertWidget(0, CreateEmptyDataLabel(FItems), 1);
                return;
            }
            // The sum must be complete before the first bar is built, as each bar takes it as its
            // maximum: of 1800, 1200 and 600 seconds (3600) the first fills half.
            qint64 total = 0;
            for (const TTimesheetDowntimeGreatestDto* item : **list)
                total += item->FElapsedTimeInSeconds;
            for (const TTimesheetDowntimeGreatestDto* item : **list) {
                auto* panel = new QWidget(FItems);
                panel->setObjectName(QStringLiteral("pnItem"));
                // The stretch sits at count() - 1, so each panel lands just above it and the bars
                // keep the list's order.
                FItemsLayout->insertWidget(FItemsLayout->count() - 1, panel);
                TBaseFrame::Create<TDashboardGreatestDowntimeInfoBlock>(panel, *item, total);
            }
        })
        ->SetOnTerminate([this, list](bool) {
            UnlockWaitFrame();
            list->reset();
        })
        ->Execute();
}

void TDashboardGreatestDowntimeBlock::RemoveItems()
{
    // Backwards, so that a removal does not shift the indexes still to be visited.
    for (int i = FItemsLayout->count() - 1; i >= 0; --i) {
        QLayoutItem* item = FItemsLayout->itemAt(i);
        if (QWidget* widget = item->widget()) {
            FItemsLayout->removeItem(item);
            // removeItem gives the layout item to the caller, and deleting that item does not
            // delete its widget, so both need a delete.
            delete item;
            delete widget;
        }
    }
}

QList<TDashboardGreatestDowntimeInfoBlock*> TDashboardGreatestDowntimeBlock::Bars() const
{
    // Top to bottom in layout order; the stretch has no widget and is skipped.
    QList<TDashboardGreatestDowntimeInfoBlock*> bars;
    for (int i = 0; i < FItemsLayout->count(); ++i)
        if (QWidget* widget = FItemsLayout->itemAt(i)->widget())
            if (auto* bar = widget->findChild<TDashboardGreatestDowntimeInfoBlock*>())
                bars.append(bar);
    return bars;
}

QLabel* TDashboardGreatestDowntimeBlock::EmptyDataLabel() const
{
    // Direct children only, which keeps the labels inside the bars out of the search.
    return FItems->findChild<QLabel*>(QStringLiteral("lbEmptyData"), Qt::FindDirectChildrenOnly);
}
