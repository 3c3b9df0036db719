#include "Business.Dashboard.MainForm.h"

#include "Business.Dashboard.GreatestDowntime.Block.h"
#include "Business.Dashboard.MachineLoad.Block.h"
#include "Business.Dashboard.ProdOrdQuantifier.Block.h"
#include "Business.Dashboard.Productivity.Block.h"
#include "Business.Dashboard.TimesheetOpened.Block.h"
#include "Business.Dashboard.TimesheetOpenedProductiveInfo.Block.h"
#include "Business.Timesheet.OpenedProductive.Dto.h"
#include "Controller.Timesheet.h"
#include "Zo.Dialogs.h"
#include "Zo.Skin.Colors.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

TDashboardMainForm::TDashboardMainForm(QWidget* AOwner) : TBaseMdiChildForm(AOwner)
{
    setObjectName(QStringLiteral("DashboardMainForm"));
    setWindowTitle(QStringLiteral("Dashboard"));
    resize(1280, 800);

    FContent = new QWidget(MainLayoutControl());
    FContent->setObjectName(QStringLiteral("pnContent"));
    auto* columns = new QHBoxLayout(FContent);
    // The blocks keep 16 px on their right and at their bottom themselves.
    columns->setContentsMargins(16, 16, 0, 0);
    columns->setSpacing(0);
    auto* left = new QVBoxLayout();
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    FProdOrdQuantifier = new QWidget(FContent);
    FProdOrdQuantifier->setObjectName(QStringLiteral("pnProdOrdQuantifier"));
    FProdOrdQuantifier->setFixedHeight(110 + 16);
    FMachineLoad = new QWidget(FContent);
    FMachineLoad->setObjectName(QStringLiteral("pnMachineLoad"));
    left->addWidget(FProdOrdQuantifier);
    left->addWidget(FMachineLoad, 1);
    auto* right = new QVBoxLayout();
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    FTimesheetOpenedProductive = new QWidget(FContent);
    FTimesheetOpenedProductive->setObjectName(QStringLiteral("pnTimesheetOpenedProductive"));
    FOpenedDowntime = new QWidget(FContent);
    FOpenedDowntime->setObjectName(QStringLiteral("pnOpenedDowntime"));
    FOpenedDowntime->setFixedHeight(315 + 16);
    right->addWidget(FTimesheetOpenedProductive, 1);
    right->addWidget(FOpenedDowntime);
    auto* rightColumn = new QWidget(FContent);
    rightColumn->setFixedWidth(450 + 16);
    rightColumn->setLayout(right);
    columns->addLayout(left, 1);
    columns->addWidget(rightColumn);

    // The operations in progress and the productivity pie share the upper right area.
    auto* shared = new QVBoxLayout(FTimesheetOpenedProductive);
    shared->setContentsMargins(0, 0, 0, 0);
    FSplitter = new QSplitter(Qt::Vertical, FTimesheetOpenedProductive);
    FSplitter->setObjectName(QStringLiteral("spTimesheetOpenedProductive"));
    FSplitter->setChildrenCollapsible(false);
    FSplitter->setHandleWidth(1);
    for (const char* name : {"pnTimesheetOpened", "pnProductivity"}) {
        auto* pane = new QWidget(FSplitter);
        pane->setObjectName(QLatin1String(name));
        FSplitter->addWidget(pane);
    }
    shared->addWidget(FSplitter);

    MainLayoutControlGroupRoot()->setContentsMargins(0, 0, 0, 0);
    MainLayoutControlGroupRoot()->addWidget(FContent, 1);
}

void TDashboardMainForm::showEvent(QShowEvent* AEvent)
{
    TBaseMdiChildForm::showEvent(AEvent);
    if (AEvent->spontaneous() || FShown)
        return;
    FShown = true;
    TDialogs::Protect([this] { FormShow(); });
}

void TDashboardMainForm::FormShow()
{
    FMachineLoadBlock = TBaseFrame::Create<TDashboardMachineLoadBlock>(FMachineLoad);
    FProdOrdQuantifierBlock = TBaseFrame::Create<TDashboardProdOrdQuantifierBlock>(FProdOrdQuantifier);
    FTimesheetOpenedBlock = TBaseFrame::Create<TDashboardTimesheetOpenedBlock>(
        FSplitter->widget(0), QString::fromUtf8("Operações em andamento"),
        []() -> std::unique_ptr<TObjectListBase> { return TTimesheetController::ListCurrentOpenedProductive(); },
        [](TDashboardTimesheetOpenedCard& ACard, const TTimesheetOpenedDto& AInfo) {
            if (const auto* productive = dynamic_cast<const TTimesheetOpenedProductiveDto*>(&AInfo))
                TDashboardTimesheetOpenedProductiveInfoBlock::Fill(ACard, *productive);
            else
                TDashboardTimesheetOpenedInfoBlock::Fill(ACard, AInfo);
        });
    FProductivityBlock = TBaseFrame::Create<TDashboardProductivityBlock>(FSplitter->widget(1));
    FGreatestDowntimeBlock = TBaseFrame::Create<TDashboardGreatestDowntimeBlock>(FOpenedDowntime);
    FSplitter->setSizes({1, 1});
}

void TDashboardMainForm::SkinChanged(TSkinNameEnum ASkin)
{
    TBaseMdiChildForm::SkinChanged(ASkin);
    const QColor color = TSkinColors::GetHeaderBackgroundColor();
    if (!color.isValid())
        return;
    for (QWidget* widget : {MainLayoutControl(), FContent}) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, color);
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
}
