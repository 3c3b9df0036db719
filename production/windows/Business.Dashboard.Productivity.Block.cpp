/*
 * Shows, as a pie, how a job resource's time in a period splits among timesheet statuses. Once
 * constructed, the block loads the resources, fills the combo and runs a first Refresh, which
 * later also follows the button and the combo. Refresh commits both dates and calls LoadData,
 * which fetches the list through TAsync; Fill then writes it to FData and FHints, and RebuildPie
 * draws from FData alone. The status text ties rows, hints, slices and legend entries together.
 * Either the pie or the empty-data label is showing.
 */
#include "Business.Dashboard.Productivity.Block.h"

#include "Business.JobResource.Utils.h"
#include "Controller.Timesheet.h"
#include "Zo.Async.h"
#include "Zo.Components.Functions.h"
#include "Zo.DataSet.Format.h"
#include "Zo.DataSet.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Dialogs.Exceptions.h"
#include "Zo.Dialogs.h"
#include "Zo.Functions.h"
#include "Zo.Skin.Colors.h"
#include "Zo.Editors.DateTime.h"

#include <QCalendarWidget>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QSet>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A period date: it always holds a day.
TDateEdit* NewDateEdit(QWidget* AParent, const QString& AName)
{
    auto* edit = new TDateEdit(AParent);
    edit->setObjectName(AName);
    edit->SetNullable(false);
    // ISO weeks begin on Monday, so the week numbers fit the first day set below and the Monday to
    // Sunday period the block starts with.
    edit->CalendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    edit->CalendarWidget()->setFirstDayOfWeek(Qt::Monday);
    return edit;
}

struct TSliceColors
{
    QColor Fill;
    QColor Outline;
};

// The colour goes with a row's place in FData, not with its status: places 0, 1 and 2 give red,
// green and gray, any other yellow.
TSliceColors SliceColors(int APosition)
{
    switch (APosition) {
    case 0:
        return {TSkinMaterialColors::Red600(), TSkinMaterialColors::Red700()};
    case 1:
        return {TSkinMaterialColors::Green600(), TSkinMaterialColors::Green700()};
    case 2:
        return {TSkinMaterialColors::Gray600(), TSkinMaterialColors::Gray700()};
    default:
        return {TSkinMaterialColors::Yellow600(), TSkinMaterialColors::Yellow700()};
    }
}

} // namespace

TDashboardProductivityBlock::TDashboardProductivityBlock(QWidget* AOwner) : TDashboardBaseBlock(AOwner)
{
    setObjectName(QStringLiteral("DashboardProductivityBlock"));
    auto* title = CreateTitleLabel(QStringLiteral("Produtividade por recurso"), 37);
    ContentLayout()->addWidget(title);

    // The job resource with the refresh button above the period: in one row they would not fit the
    // dashboard's column whole.
    auto* resource = new QHBoxLayout();
    resource->setContentsMargins(0, 0, 0, 0);
    resource->setSpacing(6);
    auto* period = new QHBoxLayout();
    period->setContentsMargins(0, 0, 0, 0);
    period->setSpacing(6);
    FJobResource = new QComboBox(Content());
    FJobResource->setObjectName(QStringLiteral("ctJobResource"));
    FJobResource->setMinimumContentsLength(10);
    // The combo's size hint comes from the 10 characters set above, not from its longest entry, so
    // a long resource name cannot widen the column. The stretch in the row still lets it grow.
    FJobResource->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* from = new QLabel(QStringLiteral("De:"), Content());
    FInitialDate = NewDateEdit(Content(), QStringLiteral("dtInitialDateTime"));
    from->setBuddy(FInitialDate);
    auto* to = new QLabel(QString::fromUtf8("Até"), Content());
    FFinalDate = NewDateEdit(Content(), QStringLiteral("dtFinalDateTime"));
    to->setBuddy(FFinalDate);
    FRefresh = CreateRefreshButton();
    resource->addWidget(FJobResource, 1);
    resource->addWidget(FRefresh);
    period->addWidget(from);
    period->addWidget(FInitialDate);
    period->addWidget(to);
    period->addWidget(FFinalDate);
    period->addStretch(1);
    ContentLayout()->addLayout(resource);
    ContentLayout()->addSpacing(6);
    ContentLayout()->addLayout(period);
    ContentLayout()->addSpacing(8);

    // Made without a parent: the chart takes the series over in addSeries, and the view takes over
    // the chart, so FSeries stays valid as long as the view and must not be deleted separately.
    FSeries = new QPieSeries();
    FSeries->setObjectName(QStringLiteral("PieSeries"));
    auto* chart = new QChart();
    chart->addSeries(FSeries);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    FChartView = new QChartView(chart, Content());
    FChartView->setObjectName(QStringLiteral("cxGrid"));
    FChartView->setRenderHint(QPainter::Antialiasing);
    FChartView->setFrameShape(QFrame::NoFrame);
    // By type: a hint shown for the view takes its style sheet, and its panel must stay opaque.
    FChartView->setStyleSheet(QStringLiteral("QChartView, QChartView QWidget { background: transparent; }"));
    FChartView->setMinimumHeight(180);
    FEmptyData = CreateEmptyDataLabel(Content());
    // As high as the pie: the block keeps its height whichever of the two shows.
    FEmptyData->setMinimumHeight(FChartView->minimumHeight());
    ContentLayout()->addWidget(FChartView, 1);
    ContentLayout()->addWidget(FEmptyData, 1);
    // There is nothing to draw before the first load, so the block starts with the empty-data
    // label.
    ShowChart(false);
    WatchChartHint(FChartView);
    // The slice's own label holds its share, so the status is read from the "category" property
    // that RebuildPie sets. Leaving a slice passes an empty text in place of its hint.
    connect(FSeries, &QPieSeries::hovered, this, [this](QPieSlice* ASlice, bool AState) {
        SetChartHint(AState && ASlice ? HintOf(ASlice->property("category").toString()) : QString());
    });

    FJobResources = new TDataSet(this);
    FJobResources->setObjectName(QStringLiteral("cdsJobResource"));
    FJobResources->AddFieldDef(QStringLiteral("Id"), ftInteger);
    FJobResources->AddFieldDef(QStringLiteral("Name"), ftString, 100);
    FJobResources->AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
    FJobResources->AddFieldDef(QStringLiteral("JobTypeId"), ftInteger);
    FJobResources->CreateDataSet();
    FJobResources->SetIndexFieldNames(QStringLiteral("Id"));

    // The rows behind the pie. Percent is stored as received; negative values are raised to 0 only
    // when RebuildPie draws them.
    FData = new TDataSet(this);
    FData->setObjectName(QStringLiteral("cdsData"));
    FData->AddFieldDef(QStringLiteral("Status"), ftString, 50);
    FData->AddFieldDef(QStringLiteral("Percent"), ftFloat);
    FData->CreateDataSet();
    FData->SetIndexFieldNames(QStringLiteral("Status"));

    // The start of this week (Monday) to its Sunday, by the process clock.
    const QDate today = TDateTime::Now().DatePart();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday: on a Wednesday this adds 1 - 3 = -2
    // days, on a Sunday -6, and on a Monday 0.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    FInitialDate->setDate(monday);
    FFinalDate->setDate(monday.addDays(6));

    // The button and the combo are the two controls that start a load; a changed date waits for
    // one of them. LoadData throws for a period that is too long, and an exception must not leave
    // a Qt slot, hence the Protect around each call.
    connect(FRefresh, &QToolButton::clicked, this, [this] { TDialogs::Protect([this] { Refresh(); }); });
    connect(FJobResource, &QComboBox::currentIndexChanged, this, [this] { TDialogs::Protect([this] { Refresh(); }); });
}

TDashboardProductivityBlock::~TDashboardProductivityBlock() = default;

void TDashboardProductivityBlock::AfterConstruction()
{
    TDashboardBaseBlock::AfterConstruction();
    // The block may be gone by the time the resource list arrives. The guarded pointer is then
    // null, and the callback returns without touching it.
    QPointer<TDashboardProductivityBlock> self(this);
    TJobResourceUtils::DrawJobResourceList(FJobResources, [self] {
        if (!self)
            return;
        TDialogs::Protect([&] {
            self->FJobResources->First();
            self->FillJobResourceCombo();
            self->Refresh();
        });
    });
}

// The text is more than a caption: it is the Status value in FData, the key in FHints and the
// legend's label. Statuses outside the three named cases share one text, and so one hint.
QString TDashboardProductivityBlock::StatusText(TTimesheetStatusEnum AStatus)
{
    switch (AStatus) {
    case TTimesheetStatusEnum::Setup:
        return QStringLiteral("Setup");
    case TTimesheetStatusEnum::Production:
        return QStringLiteral("Produzindo");
    case TTimesheetStatusEnum::Downtime:
        return QStringLiteral("Em parada");
    default:
        return QStringLiteral("Sem apontamentos");
    }
}

void TDashboardProductivityBlock::FillJobResourceCombo()
{
    // clear() and the first addItem() change the current index, and each change would start a load
    // through the connected slot. With the signals blocked, the caller runs Refresh itself, once,
    // when the combo is complete.
    const QSignalBlocker blocker(FJobResource);
    FJobResource->clear();
    // The list holds a row per job type of a resource; the combo lists each resource once.
    QSet<int> listed;
    for (int i = 0; i < FJobResources->RecordCount(); ++i) {
        const TRowView row = FJobResources->RowAt(i);
        const int id = row.AsInteger(QStringLiteral("Id"));
        // A resource with id 7 and two job types comes as two rows; the first adds the entry and
        // supplies its name, the second is skipped.
        if (listed.contains(id))
            continue;
        listed.insert(id);
        // The id travels as the entry's data, where SelectedJobResourceId reads it back.
        FJobResource->addItem(row.AsString(QStringLiteral("Name")), id);
    }
    FJobResource->setCurrentIndex(FJobResource->count() > 0 ? 0 : -1);
}

int TDashboardProductivityBlock::SelectedJobResourceId() const
{
    // 0 stands for no selection, and LoadData sends nothing for it, so it cannot serve as the id
    // of a real resource.
    return FJobResource->currentIndex() >= 0 ? FJobResource->currentData().toInt() : 0;
}

void TDashboardProductivityBlock::Refresh()
{
    TComponentFunctions::PerformCtrlLostFocus();
    // A refused date keeps its mark, and nothing is loaded for a period that is not the one shown.
    const bool initial = FInitialDate->CommitText();
    // The initial date was committed on its own line and the final one comes first in this test,
    // so both edits are always checked. With !initial in front, a refused initial date would leave
    // the final one uncommitted.
    if (!FFinalDate->CommitText() || !initial)
        return;
    LoadData(SelectedJobResourceId(), FInitialDate->date(), FFinalDate->date());
}

void TDashboardProductivityBlock::LoadData(int AJobResourceId, const QDate& AInitialDate, const QDate& AFinalDate)
{
    // daysTo gives the distance between the dates, not the number of days covered: Monday to
    // Sunday is 6. The absolute value holds reversed dates to the same limit. The throw comes
    // before anything is cleared or requested, so the current pie stays.
    if (std::abs(AInitialDate.daysTo(AFinalDate)) > MaxPeriodDays)
        throw EDialogException(
            QString::fromUtf8("O período de busca não pode exceder 90 dias. Escolha um período menor."));
    if (AJobResourceId == 0) {
        // No job resource to ask about: nothing is sent.
        FData->EmptyDataSet();
        // RebuildPie reads FData, emptied just above, so the old slices go too; the hints are
        // cleared with them so that none outlives its slice.
        FHints.clear();
        RebuildPie();
        ShowChart(false);
        return;
    }
    // The period is converted here and captured by value: the execute step uses neither the block
    // nor its controls.
    const TDateTime initial = TDateTime::FromDateAndTime(AInitialDate);
    const TDateTime final = TDateTime::FromDateAndTime(AFinalDate);
    using TList = TObjectList<TTimesheetProductivityDto>;
    // One slot shared by the steps: execute fills it, success reads it and terminate empties it.
    auto list = std::make_shared<std::unique_ptr<TList>>();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { LockWaitFrame(); })
        ->SetOnExecute([list, AJobResourceId, initial, final] {
            *list = TTimesheetController::GetJobResourceProductivity(AJobResourceId, initial, final);
        })
        ->SetOnSuccess([this, list] {
            // When no list comes back, the rows, the hints and the pie of the previous load stay.
            if (*list)
                Fill(**list);
        })
        ->SetOnTerminate([this, list](bool) {
            UnlockWaitFrame();
            list->reset();
        })
        ->Execute();
}

void TDashboardProductivityBlock::Fill(const TObjectList<TTimesheetProductivityDto>& AList)
{
    // The elapsed time, not the percentages, decides whether the pie shows: items that add up to 0
    // seconds still get rows and hints, but the empty-data label is displayed. The 64-bit sum
    // leaves room for adding up many items.
    qint64 total = 0;
    {
        // The inner braces end this object's life once the rows are written, before the pie is
        // rebuilt.
        const TDataSetControlsOff controlsOff(FData);
        FData->EmptyDataSet();
        for (const TTimesheetProductivityDto* item : AList) {
            FData->Append();
            FData->FieldByName(QStringLiteral("Status")).SetAsString(StatusText(item->FTimesheetStatus));
            FData->FieldByName(QStringLiteral("Percent")).SetAsFloat(item->FPercent);
            FData->Post();
            total += item->FElapsedTimeInSeconds;
        }
    }
    FHints.clear();
    for (const TTimesheetProductivityDto* item : AList) {
        const QString status = StatusText(item->FTimesheetStatus);
        // The first item with a given status text sets the hint; a later one with the same text
        // still has its own row and slice.
        if (FHints.contains(status))
            continue;
        FHints.insert(
            status,
            QStringList{status,
                        QStringLiteral("Percentual: %1%").arg(TDashboardBaseBlock::ShortestNumberText(item->FPercent)),
                        QStringLiteral("Horas: %1").arg(SecondsToTimeText(item->FElapsedTimeInSeconds))}
                .join(QStringLiteral("\r\n")));
    }
    RebuildPie();
    ShowChart(total > 0);
}

void TDashboardProductivityBlock::RebuildPie()
{
    // Clearing the series deletes its slices, so no pointer to one may be kept across a rebuild.
    FSeries->clear();
    // Shares are taken of the sum of the rows, not of 100, so the captions add up to a whole pie
    // even when the percentages do not. Negative values count as 0 here and in the loop below.
    double sum = 0.0;
    for (int i = 0; i < FData->RecordCount(); ++i)
        sum += std::max(0.0, FData->RowAt(i).AsFloat(QStringLiteral("Percent")));
    const QColor text = TSkinColors::GetContentTextColor();
    for (int i = 0; i < FData->RecordCount(); ++i) {
        const TRowView row = FData->RowAt(i);
        const QString status = row.AsString(QStringLiteral("Status"));
        const double percent = std::max(0.0, row.AsFloat(QStringLiteral("Percent")));
        // With rows of 30 and 50 the sum is 80 and the shares are 37.5 and 62.5: both reach the 5
        // needed for a caption, the first is written along its radius and the second, above 50,
        // horizontally. If all rows are 0 the test avoids a division by zero, and the slices get
        // neither outline nor caption.
        const double share = sum > 0.0 ? percent / sum * 100.0 : 0.0;
        // The slice takes the raw percentage as its value; Qt sizes it against the sum of the
        // series, which gives the same proportion as the caption.
        auto* slice = new QPieSlice(ZoFormat::FormatFloat(QStringLiteral("0.00%"), share), percent);
        slice->setProperty("category", status);
        const TSliceColors colors = SliceColors(i);
        slice->setBrush(colors.Fill);
        // The outline of a slice of nothing, or of the whole pie, is a lone line from the centre to the rim.
        if (share > 0.0 && share < 100.0)
            slice->setBorderColor(colors.Outline);
        else
            slice->setPen(Qt::NoPen);
        // A sliver has no room for its caption; its hint still tells it.
        slice->setLabelVisible(share >= 5.0);
        // A caption along the radius of a slice of more than half the pie runs over its edge (a whole pie
        // puts it from the centre down to the rim): such a slice has room for it across.
        slice->setLabelPosition(share > 50.0 ? QPieSlice::LabelInsideHorizontal : QPieSlice::LabelInsideNormal);
        // Captions lie on the slice's own fill, so they stay white; the skin's text colour is for
        // the legend, which lies outside the pie.
        slice->setLabelColor(Qt::white);
        FSeries->append(slice);
        // The legend names the status; the slice's own caption is its share.
        const QList<QLegendMarker*> markers = FChartView->chart()->legend()->markers(FSeries);
        // The legend gets its marker when the slice is appended, so the lookup has to follow the
        // append, and the last marker is the one of this slice. Left alone, it would repeat the
        // slice's caption.
        if (!markers.isEmpty()) {
            markers.last()->setLabel(status);
            if (text.isValid())
                markers.last()->setLabelBrush(text);
        }
    }
}

void TDashboardProductivityBlock::ShowChart(bool AShow)
{
    FChartView->setVisible(AShow);
    FEmptyData->setVisible(!AShow);
}

// isHidden() tells only what ShowChart last set. isVisible() would also be false while the block's
// tab or window is not showing.
bool TDashboardProductivityBlock::IsChartShown() const { return !FChartView->isHidden(); }

void TDashboardProductivityBlock::SkinChanged(TSkinNameEnum ASkin)
{
    TDashboardBaseBlock::SkinChanged(ASkin);
    const QColor text = TSkinColors::GetContentTextColor();
    // Slices keep the colours they were built with; only the legend's text follows the skin here.
    // Later rebuilds read the colour again for each marker, and an invalid colour leaves the
    // current one in place.
    if (text.isValid())
        FChartView->chart()->legend()->setLabelColor(text);
}
