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

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A panel of a preferred width or height (0: its layout's) that never asks for less than its blocks need:
// a figure or a button is never cut.
class TPreferredPanel : public QWidget
{
public:
    TPreferredPanel(const QSize& APreferred, QWidget* AParent) : QWidget(AParent), FPreferred(APreferred) {}
    QSize sizeHint() const override
    {
        const QSize hint = QWidget::sizeHint();
        const QSize preferred(FPreferred.width() > 0 ? FPreferred.width() : hint.width(),
                              FPreferred.height() > 0 ? FPreferred.height() : hint.height());
        return preferred.expandedTo(minimumSizeHint());
    }

private:
    QSize FPreferred;
};

// Scrolls a content that keeps at least its minimum size and otherwise fills the area. (A resizable
// QScrollArea sizes a content whose layout has a height for its width, as word-wrapped titles give it, to
// its preferred height, and would scroll where the blocks fit.)
class TContentScroll : public QScrollArea
{
public:
    explicit TContentScroll(QWidget* AParent) : QScrollArea(AParent) { setFrameShape(QFrame::NoFrame); }

    void SetContent(QWidget* AContent)
    {
        setWidget(AContent);
        AContent->installEventFilter(this);
        Fit();
    }

protected:
    void resizeEvent(QResizeEvent* AEvent) override
    {
        QScrollArea::resizeEvent(AEvent);
        Fit();
    }
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AWatched == widget() && AEvent->type() == QEvent::LayoutRequest)
            Fit();
        return QScrollArea::eventFilter(AWatched, AEvent);
    }

private:
    void Fit()
    {
        QWidget* content = widget();
        if (!content)
            return;
        const QSize needed = content->minimumSizeHint();
        QSize room = maximumViewportSize();
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        // A scroll bar for one direction takes room from the other.
        for (int pass = 0; pass < 2; ++pass) {
            if (needed.width() > room.width() && room.height() == maximumViewportSize().height())
                room.rheight() -= bar;
            if (needed.height() > room.height() && room.width() == maximumViewportSize().width())
                room.rwidth() -= bar;
        }
        content->resize(room.expandedTo(needed));
    }
};

QWidget* NewPanel(QWidget* AParent, const char* AName)
{
    auto* panel = new QWidget(AParent);
    panel->setObjectName(QLatin1String(AName));
    return panel;
}

} // namespace

TDashboardMainForm::TDashboardMainForm(QWidget* AOwner) : TBaseMdiChildForm(AOwner)
{
    setObjectName(QStringLiteral("DashboardMainForm"));
    setWindowTitle(QStringLiteral("Dashboard"));
    resize(1280, 800);

    // A window smaller than the blocks need scrolls them; the control that takes the focus comes into view.
    auto* scroll = new TContentScroll(MainLayoutControl());
    FScroll = scroll;
    FScroll->setObjectName(QStringLiteral("sbContent"));
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ANow) {
        if (ANow && FContent->isAncestorOf(ANow))
            FScroll->ensureWidgetVisible(ANow, 8, 8);
    });
    FContent = NewPanel(FScroll, "pnContent");
    auto* columns = new QHBoxLayout(FContent);
    // The blocks keep 16 px on their right and at their bottom themselves.
    columns->setContentsMargins(16, 16, 0, 0);
    columns->setSpacing(0);
    columns->addLayout(BuildLeftColumn(), 1);
    columns->addWidget(BuildRightColumn());
    scroll->SetContent(FContent);

    MainLayoutControlGroupRoot()->setContentsMargins(0, 0, 0, 0);
    MainLayoutControlGroupRoot()->addWidget(FScroll, 1);
}

QLayout* TDashboardMainForm::BuildLeftColumn()
{
    auto* left = new QVBoxLayout();
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    FProdOrdQuantifier = NewPanel(FContent, "pnProdOrdQuantifier");
    FProdOrdQuantifier->setFixedHeight(110 + 16);
    FMachineLoad = NewPanel(FContent, "pnMachineLoad");
    left->addWidget(FProdOrdQuantifier);
    left->addWidget(FMachineLoad, 1);
    return left;
}

QWidget* TDashboardMainForm::BuildRightColumn()
{
    auto* column = new TPreferredPanel(QSize(450 + 16, 0), FContent);
    column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* right = new QVBoxLayout(column);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    FTimesheetOpenedProductive = NewPanel(column, "pnTimesheetOpenedProductive");
    // 315 px high, less when the window is short and fewer bars need less.
    FOpenedDowntime = new TPreferredPanel(QSize(0, 315 + 16), column);
    FOpenedDowntime->setObjectName(QStringLiteral("pnOpenedDowntime"));
    right->addWidget(FTimesheetOpenedProductive, 1);
    right->addWidget(FOpenedDowntime);

    // The operations in progress and the productivity pie share the upper area as two tabs: one above the
    // other, neither would show whole on a laptop's screen.
    auto* shared = new QVBoxLayout(FTimesheetOpenedProductive);
    shared->setContentsMargins(0, 0, 0, 0);
    FSharedTabs = new QTabWidget(FTimesheetOpenedProductive);
    FSharedTabs->setObjectName(QStringLiteral("tbTimesheetOpenedProductive"));
    FSharedTabs->setDocumentMode(true);
    FSharedTabs->addTab(NewPanel(FSharedTabs, "pnTimesheetOpened"), QStringLiteral("Em andamento"));
    FSharedTabs->addTab(NewPanel(FSharedTabs, "pnProductivity"), QStringLiteral("Produtividade"));
    shared->addWidget(FSharedTabs);
    return column;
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
        FSharedTabs->widget(0), QString::fromUtf8("Operações em andamento"),
        []() -> std::unique_ptr<TObjectListBase> { return TTimesheetController::ListCurrentOpenedProductive(); },
        [](TDashboardTimesheetOpenedCard& ACard, const TTimesheetOpenedDto& AInfo) {
            if (const auto* productive = dynamic_cast<const TTimesheetOpenedProductiveDto*>(&AInfo))
                TDashboardTimesheetOpenedProductiveInfoBlock::Fill(ACard, *productive);
            else
                TDashboardTimesheetOpenedInfoBlock::Fill(ACard, AInfo);
        });
    FProductivityBlock = TBaseFrame::Create<TDashboardProductivityBlock>(FSharedTabs->widget(1));
    FGreatestDowntimeBlock = TBaseFrame::Create<TDashboardGreatestDowntimeBlock>(FOpenedDowntime);
}

void TDashboardMainForm::SkinChanged(TSkinNameEnum ASkin)
{
    TBaseMdiChildForm::SkinChanged(ASkin);
    const QColor color = TSkinColors::GetHeaderBackgroundColor();
    if (!color.isValid())
        return;
    for (QWidget* widget : {MainLayoutControl(), FScroll->viewport(), FContent}) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, color);
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
}
