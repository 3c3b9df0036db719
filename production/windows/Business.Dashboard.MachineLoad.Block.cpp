/*
 * Loads the machine load of a period and shows it as paired bars, summary figures and hover hints.
 * LoadData fetches the data asynchronously, ShowMachineLoad writes it to the sub-title, the
 * figures, the hint map and the dataset, and RebuildChart reads the rows back into the bar sets
 * and category lists. FitValueAxis derives the value axis from the highest bar and the plot
 * height, so it runs after each rebuild and again when that height changes. Category lists and bar
 * sets share one index, which is also how a hovered bar finds its hint.
 */
#include "Business.Dashboard.MachineLoad.Block.h"

#include "Business.Dashboard.MachineLoadInfo.Block.h"
#include "Business.MachineLoad.Dto.h"
#include "Controller.MachineLoad.h"
#include "Zo.Async.h"
#include "Zo.DataSet.Format.h"
#include "Zo.DataSet.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Dialogs.h"
#include "Zo.Functions.h"
#include "Zo.Skin.Colors.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLocale>
#include <QStyle>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Null when the chart has no horizontal axis or its first one is of another type, so the caller
// has to test the result.
QBarCategoryAxis* CategoryAxis(QChart* AChart)
{
    const auto axes = AChart->axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis*>(axes.first());
}

QValueAxis* ValueAxis(QChart* AChart)
{
    const auto axes = AChart->axes(Qt::Vertical);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.first());
}

// The smallest of 1, 2 or 5 times a power of ten that is at least ARaw (> 0).
double RoundStep(double ARaw)
{
    // For 27.5 the power is 10: 10 and 20 are too small, so 50 is returned. For 7 the power is 1,
    // none of the factors reaches it, and the result is 10. The tolerance accepts a candidate that
    // rounding errors left a hair below ARaw.
    const double power = std::pow(10.0, std::floor(std::log10(ARaw)));
    for (const double factor : {1.0, 2.0, 5.0})
        if (factor * power >= ARaw * (1.0 - 1e-9))
            return factor * power;
    return 10.0 * power;
}

} // namespace

TDashboardMachineLoadBlock::TDashboardMachineLoadBlock(QWidget* AOwner) : TDashboardBaseBlock(AOwner)
{
    setObjectName(QStringLiteral("DashboardMachineLoadBlock"));
    auto* title = CreateTitleLabel(QString::fromUtf8("Carga x máquina"), 30);
    ContentLayout()->addWidget(title);

    auto* periodRow = new QHBoxLayout();
    periodRow->setContentsMargins(0, 0, 0, 0);
    FSubTitle = new QLabel(Content());
    FSubTitle->setObjectName(QStringLiteral("lbSubTitle"));
    FSubTitle->setMinimumHeight(25);
    FPeriod = new QComboBox(Content());
    FPeriod->setObjectName(QStringLiteral("ctPeriod"));
    FPeriod->addItems({QString::fromUtf8("Próximos 30 dias"), QString::fromUtf8("Próximos 60 dias"),
                       QString::fromUtf8("Próximos 90 dias")});
    FRefresh = CreateRefreshButton();
    periodRow->addWidget(FSubTitle, 1);
    periodRow->addWidget(FPeriod);
    periodRow->addWidget(FRefresh);
    ContentLayout()->addLayout(periodRow);
    ContentLayout()->addSpacing(8);

    FData = new TDataSet(this);
    FData->setObjectName(QStringLiteral("cdsData"));
    FData->AddFieldDef(QStringLiteral("JobTypeId"), ftInteger);
    FData->AddFieldDef(QStringLiteral("JobTypeName"), ftString, 50);
    FData->AddFieldDef(QStringLiteral("AvailableTimeInSeconds"), ftInteger);
    FData->AddFieldDef(QStringLiteral("AvailableTimeFormatted"), ftString, 20);
    FData->AddFieldDef(QStringLiteral("OccupiedTimeInSeconds"), ftInteger);
    FData->AddFieldDef(QStringLiteral("OccupiedTimeFormatted"), ftString, 20);
    FData->AddFieldDef(QStringLiteral("AvailableTimeInHours"), ftFloat, 0, fkCalculated);
    FData->AddFieldDef(QStringLiteral("OccupiedTimeInHours"), ftFloat, 0, fkCalculated);
    // The hours are derived from the seconds fields here, so ShowMachineLoad fills in only the
    // seconds and RebuildChart can read hours.
    FData->OnCalcFields = [](TDataSet& ADataSet) {
        ADataSet.FieldByName(QStringLiteral("AvailableTimeInHours"))
            .SetAsFloat(SecondsToHours(ADataSet.FieldByName(QStringLiteral("AvailableTimeInSeconds")).AsInteger(), 2));
        ADataSet.FieldByName(QStringLiteral("OccupiedTimeInHours"))
            .SetAsFloat(SecondsToHours(ADataSet.FieldByName(QStringLiteral("OccupiedTimeInSeconds")).AsInteger(), 2));
    };
    FData->CreateDataSet();
    // This index decides the order of the bars, not the order in which ShowMachineLoad appends the
    // rows.
    FData->SetIndexFieldNames(QStringLiteral("JobTypeName"));

    // Ownership passes along the chain: the series takes the bar sets, the chart takes the series
    // and the axes, and the view takes the chart. The two set pointers kept here are therefore
    // never deleted by this class.
    FAvailableSet = new QBarSet(QString::fromUtf8("Horas disponíveis"));
    FOccupiedSet = new QBarSet(QStringLiteral("Horas ocupadas"));
    FAvailableSet->setColor(TSkinMaterialColors::Blue600());
    FOccupiedSet->setColor(TSkinMaterialColors::Orange600());
    auto* series = new QBarSeries();
    series->setObjectName(QStringLiteral("BarSeries"));
    series->append(FAvailableSet);
    series->append(FOccupiedSet);
    auto* chart = new QChart();
    chart->addSeries(series);
    auto* categoryAxis = new QBarCategoryAxis();
    categoryAxis->setTitleText(QString::fromUtf8("Tipo de serviço"));
    auto* valueAxis = new QValueAxis();
    valueAxis->setTitleText(QStringLiteral("Tempo em horas"));
    // Dynamic ticks stand at multiples of the tick interval counted from the anchor 0, which lets
    // FitValueAxis choose a round step; a fixed tick count would just divide the range.
    valueAxis->setTickType(QValueAxis::TicksDynamic);
    valueAxis->setTickAnchor(0.0);
    chart->addAxis(categoryAxis, Qt::AlignBottom);
    chart->addAxis(valueAxis, Qt::AlignLeft);
    // attachAxis needs a series and an axis that already belong to the same chart, so addSeries
    // and addAxis come first.
    series->attachAxis(categoryAxis);
    series->attachAxis(valueAxis);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale());
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    FChartView = new QChartView(chart, Content());
    FChartView->setObjectName(QStringLiteral("grdData"));
    FChartView->setRenderHint(QPainter::Antialiasing);
    FChartView->setFrameShape(QFrame::NoFrame);
    // By type: a hint shown for the view takes its style sheet, and its panel must stay opaque.
    FChartView->setStyleSheet(QStringLiteral("QChartView, QChartView QWidget { background: transparent; }"));
    FChartView->setMinimumSize(320, 220);
    WatchChartHint(FChartView);
    // The number of labels that fit depends on the height alone, so a change of width needs no new
    // fit. FitValueAxis stores the height before it touches the axis; when new labels then alter
    // only the plot's width, this comparison ends the round instead of fitting again.
    connect(chart, &QChart::plotAreaChanged, this, [this](const QRectF& APlot) {
        if (APlot.height() != FFittedHeight)
            FitValueAxis();
    });
    // The index is that of the category, so both bars of a job type show the same hint. Leaving a
    // bar passes an empty text, which clears the hint.
    connect(series, &QBarSeries::hovered, this,
            [this](bool AStatus, int AIndex, QBarSet*) { SetChartHint(AStatus ? HintOf(AIndex) : QString()); });

    auto* chartRow = new QHBoxLayout();
    chartRow->setContentsMargins(0, 0, 0, 0);
    chartRow->addWidget(FChartView, 1);
    chartRow->addSpacing(16);
    auto* figures = new QWidget(Content());
    figures->setObjectName(QStringLiteral("pnInfo"));
    // At least 125 px, and as wide as its longest figure: a total of five-digit hours is never cut.
    figures->setMinimumWidth(125);
    figures->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* figuresLayout = new QVBoxLayout(figures);
    figuresLayout->setContentsMargins(0, 0, 0, 0);
    figuresLayout->setSpacing(0);
    // Captures the constructor's locals by reference, so it must not be kept beyond the
    // constructor. The panels have equal stretch and share the height of the column.
    const auto figure = [&](const QString& AName, const QString& ATitle) {
        auto* panel = new QWidget(figures);
        panel->setObjectName(AName);
        figuresLayout->addWidget(panel, 1);
        return TBaseFrame::Create<TDashboardMachineLoadInfoBlock>(panel, ATitle);
    };
    FAvailableTimeInfo = figure(QStringLiteral("pnAvailableTime"), QString::fromUtf8("Horas disponíveis"));
    FOccupiedTimeInfo = figure(QStringLiteral("pnOccupiedTime"), QStringLiteral("Horas ocupadas"));
    FRemainingTimeInfo = figure(QStringLiteral("pnRemainingTime"), QStringLiteral("Horas restantes"));
    FOccupancyRateInfo = figure(QStringLiteral("pnOccupancyRate"), QString::fromUtf8("Taxa de ocupação"));
    chartRow->addWidget(figures);
    ContentLayout()->addLayout(chartRow, 1);

    // Connected last: filling the combo has already changed its index, and the widgets and the
    // dataset that a load touches exist by now.
    connect(FPeriod, &QComboBox::currentIndexChanged, this,
            [this] { TDialogs::Protect([this] { LoadData(SelectedPeriod()); }); });
    connect(FRefresh, &QToolButton::clicked, this,
            [this] { TDialogs::Protect([this] { LoadData(SelectedPeriod()); }); });
}

TDashboardMachineLoadBlock::~TDashboardMachineLoadBlock() = default;

void TDashboardMachineLoadBlock::AfterConstruction()
{
    TDashboardBaseBlock::AfterConstruction();
    // The combo already stands on its first item, so selecting it again would start nothing.
    FPeriod->setCurrentIndex(0);
    LoadData(SelectedPeriod());
}

TMachineLoadPeriodEnum TDashboardMachineLoadBlock::SelectedPeriod() const
{
    // The default covers the first item and also -1, the index of a combo without a selection.
    switch (FPeriod->currentIndex()) {
    case 1:
        return TMachineLoadPeriodEnum::SixtyDays;
    case 2:
        return TMachineLoadPeriodEnum::NinetyDays;
    default:
        return TMachineLoadPeriodEnum::ThirtyDays;
    }
}

void TDashboardMachineLoadBlock::LoadData(TMachineLoadPeriodEnum APeriod)
{
    // Holds the result for the lambdas: the execute step fills it, the success step reads it and
    // the terminate step releases it.
    auto load = std::make_shared<std::unique_ptr<TMachineLoadDto>>();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) {
            LockWaitFrame();
            // The rows go first because RebuildChart draws what the dataset holds. The hint map
            // keeps its old entries, but without category names HintOf no longer reaches them.
            FData->EmptyDataSet();
            RebuildChart();
        })
        ->SetOnExecute([load, APeriod] { *load = TMachineLoadController::SelectMachineLoad(APeriod); })
        ->SetOnSuccess([this, load] {
            // With a null result the chart stays as empty as the start step left it.
            if (*load)
                ShowMachineLoad(**load);
        })
        ->SetOnTerminate([this, load](bool) {
            UnlockWaitFrame();
            load->reset();
        })
        ->Execute();
}

void TDashboardMachineLoadBlock::ShowMachineLoad(const TMachineLoadDto& ALoad)
{
    const QString dateFormat = QStringLiteral("dd/mm/yyyy");
    // The first arg call fills %1 and %2 together and leaves %3 to the second. The number of days
    // comes from the period, not from the distance between the two dates.
    FSubTitle->setText(QString::fromUtf8("Período selecionado de %1 até %2 (%3 dias)")
                           .arg(ZoFormat::FormatDateTime(dateFormat, ALoad.FInitialDate.ToDateTime()),
                                ZoFormat::FormatDateTime(dateFormat, ALoad.FFinalDate.ToDateTime()))
                           .arg(TMachineLoadPeriodEnumHelper::GetDays(ALoad.FPeriod)));
    FAvailableTimeInfo->SetTimeValue(ALoad.AvailableTimeFormatted());
    FOccupiedTimeInfo->SetTimeValue(ALoad.OccupiedTimeFormatted());
    FRemainingTimeInfo->SetTimeValue(ALoad.RemainingTimeFormatted());
    FOccupancyRateInfo->SetTimeValue(ALoad.OccupancyRateFormatted());

    FHints.clear();
    for (const TMachineLoadItemDto* item : *ALoad.Items()) {
        // insert would replace an existing entry, so this test is what lets the first item of a
        // name win.
        if (FHints.contains(item->FJobTypeName))
            continue;
        FHints.insert(item->FJobTypeName,
                      QStringList{QString::fromUtf8("Horas disponíveis: %1").arg(item->AvailableTimeFormatted()),
                                  QStringLiteral("Horas ocupadas: %1").arg(item->OccupiedTimeFormatted()),
                                  QStringLiteral("Horas restantes: %1").arg(item->RemainingTimeFormatted()),
                                  QString::fromUtf8("Taxa de ocupação: %1").arg(item->OccupancyRateFormatted())}
                          .join(QStringLiteral("\r\n")));
    }

    // Lives until the end of the method, so it spans the appended rows and the RebuildChart call.
    const TDataSetControlsOff controlsOff(FData);
    for (const TMachineLoadItemDto* item : *ALoad.Items()) {
        // Rows are added to whatever the dataset already holds; it is the start step of LoadData
        // that empties it beforehand.
        FData->Append();
        FData->FieldByName(QStringLiteral("JobTypeId")).SetAsInteger(item->FJobTypeId);
        FData->FieldByName(QStringLiteral("JobTypeName")).SetAsString(item->FJobTypeName);
        FData->FieldByName(QStringLiteral("AvailableTimeInSeconds")).SetAsInteger(item->FAvailableTimeInSeconds);
        FData->FieldByName(QStringLiteral("AvailableTimeFormatted")).SetAsString(item->AvailableTimeFormatted());
        FData->FieldByName(QStringLiteral("OccupiedTimeInSeconds")).SetAsInteger(item->FOccupiedTimeInSeconds);
        FData->FieldByName(QStringLiteral("OccupiedTimeFormatted")).SetAsString(item->OccupiedTimeFormatted());
        FData->Post();
    }
    // Once after the last row, since a rebuild reads the whole dataset.
    RebuildChart();
}

void TDashboardMachineLoadBlock::RebuildChart()
{
    // The sets are emptied rather than replaced, so they keep their colours and their place in the
    // series.
    FAvailableSet->remove(0, FAvailableSet->count());
    FOccupiedSet->remove(0, FOccupiedSet->count());
    FCategories.clear();
    FCategoryNames.clear();
    double highest = 0.0;
    for (int i = 0; i < FData->RecordCount(); ++i) {
        const TRowView row = FData->RowAt(i);
        const QString name = row.AsString(QStringLiteral("JobTypeName"));
        // QBarCategoryAxis does not take the same category twice, so a repeated name would put
        // later bars under the wrong label. Rows named "Solda" with the ids 7, 9 and 9 become
        // "Solda", "Solda (9)" and "Solda (9-2)".
        QString category = name;
        if (FCategories.contains(category))
            category = QStringLiteral("%1 (%2)").arg(name).arg(row.AsInteger(QStringLiteral("JobTypeId")));
        for (int suffix = 2; FCategories.contains(category); ++suffix)
            category =
                QStringLiteral("%1 (%2-%3)").arg(name).arg(row.AsInteger(QStringLiteral("JobTypeId"))).arg(suffix);
        // The unique text is what the axis shows, while the plain name is the key into FHints.
        // Both lists and both bar sets grow by one per row, so an index means the same row in all
        // four.
        FCategories.append(category);
        FCategoryNames.append(name);
        const double available = row.AsFloat(QStringLiteral("AvailableTimeInHours"));
        const double occupied = row.AsFloat(QStringLiteral("OccupiedTimeInHours"));
        FAvailableSet->append(available);
        FOccupiedSet->append(occupied);
        // Both sets are drawn against one value axis, so the maximum is taken over both.
        highest = std::max({highest, available, occupied});
    }
    FHighest = highest;
    if (QBarCategoryAxis* axis = CategoryAxis(FChartView->chart())) {
        axis->clear();
        // An axis without categories lays its title out over the plot: an empty chart keeps one blank one.
        axis->append(FCategories.isEmpty() ? QStringList{QStringLiteral(" ")} : FCategories);
    }
    // Called directly, because new data at an unchanged plot height would not pass the height
    // comparison of the plotAreaChanged handler.
    FitValueAxis();
}

void TDashboardMachineLoadBlock::FitValueAxis()
{
    QChart* chart = FChartView->chart();
    QValueAxis* axis = ValueAxis(chart);
    if (!axis)
        return;
    FFittedHeight = chart->plotArea().height();
    // Ten percent of headroom above the highest bar. Without a positive value the axis ends at 1,
    // as a top of 0 would send 0 into the logarithm of RoundStep.
    const double top = FHighest > 0.0 ? FHighest * 1.1 : 1.0;
    // Gridlines at least two label heights apart, four steps at most.
    const int lineHeight = QFontMetrics(axis->labelsFont()).height();
    // A plot height of 200 with 15 px labels gives 6, limited to 4; a height of 50 gives 1. The
    // lower limit also prevents a division by zero while the plot has no height yet.
    const int steps = std::clamp(static_cast<int>(FFittedHeight / (2.0 * lineHeight)), 1, 4);
    // With a highest bar of 100 the top is 110, and 110 / 4 = 27.5 becomes a step of 50. As the
    // step is only ever rounded up, the axis needs no more steps than were allowed.
    const double step = RoundStep(top / steps);
    // A step of 50 needs no decimals, 0.5 needs one and 0.02 two. The small addition keeps a step
    // such as 0.1 from getting an extra decimal when its logarithm comes out just under -1.
    const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
    // Only %1 is replaced here: one decimal gives the format "%.1f".
    axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
    axis->setTickInterval(step);
    // The axis ends on a gridline: 110 / 50 = 2.2 is raised to 3 steps, so it runs to 150. The
    // subtraction keeps an exact multiple from gaining a step through rounding.
    axis->setRange(0.0, std::ceil(top / step - 1e-9) * step);
}

QList<double> TDashboardMachineLoadBlock::AvailableHours() const
{
    // Read back from the bar set itself, so the values are the drawn ones, in the order of the
    // categories.
    QList<double> values;
    for (int i = 0; i < FAvailableSet->count(); ++i)
        values.append(FAvailableSet->at(i));
    return values;
}

QList<double> TDashboardMachineLoadBlock::OccupiedHours() const
{
    QList<double> values;
    for (int i = 0; i < FOccupiedSet->count(); ++i)
        values.append(FOccupiedSet->at(i));
    return values;
}

QString TDashboardMachineLoadBlock::HintOf(int ACategoryIndex) const
{
    // An empty chart still has its one blank category while the name list is empty, so even index
    // 0 can be out of range.
    if (ACategoryIndex < 0 || ACategoryIndex >= FCategoryNames.size())
        return {};
    return FHints.value(FCategoryNames.at(ACategoryIndex));
}

void TDashboardMachineLoadBlock::SkinChanged(TSkinNameEnum ASkin)
{
    TDashboardBaseBlock::SkinChanged(ASkin);
    // The palette is changed as a copy and takes effect only through setPalette.
    QPalette palette = FSubTitle->palette();
    palette.setColor(QPalette::WindowText, DimmedTextColor());
    FSubTitle->setPalette(palette);
    const QColor text = TSkinColors::GetContentTextColor();
    // Without a valid text colour the legend and the axes keep the colours they have; the
    // sub-title is already done by then.
    if (!text.isValid())
        return;
    QChart* chart = FChartView->chart();
    chart->legend()->setLabelColor(text);
    const QColor grid = TSkinColors::GetGroupPanelBorderColor();
    // Covers both axes; the grid colour is tested on its own, so the labels and titles are
    // coloured even when it is invalid.
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsColor(text);
        axis->setTitleBrush(text);
        if (grid.isValid())
            axis->setGridLineColor(grid);
    }
}
