/*
 * Draws up to four percentages as a pie whose captions sit inside the slices. SetValues turns the
 * numbers into a TLook, compares it with the one on screen and, only if they differ, refills FData
 * and lets RebuildSeries make the slices from it. A change of skin takes a shorter way: the
 * existing slices are recoloured and FShown is brought up to date without touching the data.
 * FShown is empty as long as no complete pie stands.
 */
#include "Business.ProdOrd.CostAndPrice.Chart.Frame.h"

#include "Zo.DataSet.Format.h"
#include "Zo.DataSet.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Functions.h"
#include "Zo.Skin.Colors.h"
#include "Zo.Skin.h"

#include <QChart>
#include <QChartView>
#include <QPieSeries>
#include <QPieSlice>
#include <QCursor>
#include <QGraphicsLayout>
#include <QToolTip>
#include <QVBoxLayout>

TProdOrdCostAndPriceChartFrame::TProdOrdCostAndPriceChartFrame(QWidget* AOwner) : TBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("ProdOrdCostAndPriceChartFrame"));
    FData = new TDataSet(this);
    FData->setObjectName(QStringLiteral("cdsData"));
    TFieldDef description;
    description.Name = QStringLiteral("Description");
    description.DataType = ftString;
    description.Size = 50;
    description.DisplayLabel = QString::fromUtf8("Descrição");
    FData->AddFieldDef(description);
    TFieldDef percent;
    percent.Name = QStringLiteral("Percent");
    percent.DataType = ftFloat;
    percent.DisplayLabel = QStringLiteral("Percentual");
    percent.DisplayFormat = QStringLiteral("0.00%");
    FData->AddFieldDef(percent);
    FData->CreateDataSet();
    // Rows are read back sorted by description, which for C, DF, DV and ML is also the order in
    // which SetValues adds them.
    FData->SetIndexFieldNames(QStringLiteral("Description"));

    FSeries = new QPieSeries();
    FSeries->setObjectName(QStringLiteral("PieSeries"));
    auto* chart = new QChart();
    // Hands the series to the chart, and the view below takes the chart, so neither needs a parent
    // or a delete here.
    chart->addSeries(FSeries);
    chart->legend()->hide();
    chart->setTitle(QString());
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    FChartView = new QChartView(chart, this);
    FChartView->setObjectName(QStringLiteral("ChartView"));
    FChartView->setRenderHint(QPainter::Antialiasing);
    FChartView->setFrameShape(QFrame::NoFrame);
    // By type: a hint shown for the view takes its style sheet, and its panel must stay opaque.
    FChartView->setStyleSheet(QStringLiteral("QChartView, QChartView QWidget { background: transparent; }"));
    RootLayout()->addWidget(FChartView, 1);
}

// Gathers what the slices are drawn from: the shares, the font and the skin's two colours. Two
// equal looks would give the same picture.
TProdOrdCostAndPriceChartFrame::TLook
TProdOrdCostAndPriceChartFrame::CurrentLook(const std::array<double, 4>& AShares) const
{
    return TLook{AShares, font(), TSkinColors::GetContentTextColor(), TSkinColors::GetContentColor()};
}

void TProdOrdCostAndPriceChartFrame::SetValues(double ACostPercent, double AFixedExpensePercent,
                                               double AVariableExpensePercent, double AProfitMarginPercent)
{
    // Every negative percentage becomes -1, the mark for "no slice", so -0.3 and -5 count as the
    // same. Others are cut to two decimals, 12.349 to 12.34, so a change too small to be shown
    // causes no rebuild. Zero is kept and still gets a row.
    const auto share = [](double APercent) { return APercent < 0.0 ? -1.0 : TruncDecimals(APercent, 2); };
    const TLook look = CurrentLook({share(ACostPercent), share(AFixedExpensePercent), share(AVariableExpensePercent),
                                    share(AProfitMarginPercent)});
    if (FShown == look)
        return;
    // Painting stops until the new pie is complete. The guard turns it on again however the method
    // is left; being declared before controlsOff, it is destroyed after it, so the dataset's
    // controls are released first.
    setUpdatesEnabled(false);
    struct TUpdates
    {
        QWidget* Frame;
        ~TUpdates() { Frame->setUpdatesEnabled(true); }
    } updates{this};
    const TDataSetControlsOff controlsOff(FData);
    // Should something throw on the way, FShown stays empty and the next call rebuilds even with
    // the same numbers.
    FShown.reset(); // until the slices stand
    FData->EmptyDataSet();
    // Matched by position with the shares in the look: cost, fixed expense, variable expense,
    // profit margin. Change the order in both places or in neither.
    const char* const descriptions[] = {"C", "DF", "DV", "ML"};
    for (std::size_t i = 0; i < look.Shares.size(); ++i) {
        if (look.Shares[i] < 0.0)
            continue;
        FData->Append();
        FData->FieldByName(QStringLiteral("Description")).SetAsString(QLatin1String(descriptions[i]));
        FData->FieldByName(QStringLiteral("Percent")).SetAsFloat(look.Shares[i]);
        FData->Post();
    }
    RebuildSeries();
    FShown = look;
}

namespace {

// The slice colours: light tints under a light skin, deep shades under the dark one, so that the captions
// (in the skin's text colour) stay readable on them.
QColor SliceColor(const QString& ADescription)
{
    // The container is asked first, so that without one the current skin is not queried and the
    // light tints apply.
    const bool dark = TSkinContainerSingleton::Instantiated() && TSkin::GetCurrentSkin() == TSkinNameEnum::Dark;
    if (ADescription == QLatin1String("C"))
        return dark ? TSkinMaterialColors::Blue800() : TSkinMaterialColors::Blue200();
    if (ADescription == QLatin1String("DF"))
        return dark ? TSkinMaterialColors::Orange900() : TSkinMaterialColors::Orange200();
    if (ADescription == QLatin1String("DV"))
        return dark ? TSkinMaterialColors::Yellow700() : TSkinMaterialColors::Yellow200();
    // Reached by "ML", and by any description not named above.
    return dark ? TSkinMaterialColors::Green800() : TSkinMaterialColors::Green200();
}

} // namespace

void TProdOrdCostAndPriceChartFrame::RebuildSeries()
{
    // Also deletes the old slices, which the series owns, and their hover connections go with
    // them.
    FSeries->clear();
    const QColor textColor = TSkinColors::GetContentTextColor();
    for (int i = 0; i < FData->RecordCount(); ++i) {
        const TRowView row = FData->RowAt(i);
        const double percent = row.AsFloat(QStringLiteral("Percent"));
        auto* slice = new QPieSlice(row.AsString(QStringLiteral("Description")), percent);
        slice->setLabelVisible(true);
        slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        slice->setLabelColor(textColor);
        slice->setColor(SliceColor(slice->label()));
        slice->setBorderColor(TSkinColors::GetContentColor());
        // Kept on the slice so the hint can show the number, as the label holds only the
        // description.
        slice->setProperty("valueText", ZoFormat::FormatFloat(QStringLiteral("0.00%"), percent));
        slice->setLabelFont(font());
        // The captured pointer is the sender itself, so the lambda cannot run after the slice is
        // gone.
        connect(slice, &QPieSlice::hovered, this, [slice](bool AState) {
            if (AState)
                QToolTip::showText(QCursor::pos(),
                                   slice->label() + QLatin1Char(' ') + slice->property("valueText").toString());
            else
                QToolTip::hideText();
        });
        FSeries->append(slice);
    }
}

void TProdOrdCostAndPriceChartFrame::SkinChanged(TSkinNameEnum ASkin)
{
    TBaseFrame::SkinChanged(ASkin);
    // Records the new colours with the old shares. Otherwise the next SetValues with unchanged
    // numbers would find a different look and rebuild a pie that is already right. With nothing
    // shown, FShown stays empty.
    if (FShown)
        FShown = CurrentLook(FShown->Shares);
    const QColor textColor = TSkinColors::GetContentTextColor();
    for (QPieSlice* slice : FSeries->slices()) {
        slice->setLabelColor(textColor);
        // The description in the label is enough to find the colour again, so the data need not be
        // read.
        slice->setColor(SliceColor(slice->label()));
        slice->setBorderColor(TSkinColors::GetContentColor());
    }
}
