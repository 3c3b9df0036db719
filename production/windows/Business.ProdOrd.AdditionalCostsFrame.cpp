/*
 * Shows the additional costs in a grid over the dataset the editor passes in, with a money column
 * and its sum in the footer; the accessors only hand on what the grid holds.
 */
#include "Business.ProdOrd.AdditionalCostsFrame.h"

#include "Base.DataSetGrid.h"
#include "Base.GridDelegates.h"

#include <QVBoxLayout>

TProdOrdAdditionalCostsFrame::TProdOrdAdditionalCostsFrame(QWidget* AOwner, TDataSet* AProdOrdDataSet,
                                                           TDataSet* AItemDataSet, TDataSet* ACostDataSet)
    : TBaseFrame(AOwner), FProdOrd(AProdOrdDataSet), FItems(AItemDataSet), FCosts(ACostDataSet)
{
    setObjectName(QStringLiteral("ProdOrdAdditionalCostsFrame"));
    FGrid = new TDataSetGrid(ACostDataSet,
                             {
                                 {QStringLiteral("Description"), QString::fromUtf8("Descrição do custo adicional")},
                                 {QStringLiteral("TotalCost"), QStringLiteral("Valor total")},
                             },
                             this);
    FGrid->setObjectName(QStringLiteral("grdCosts"));
    FGrid->SetCompactFindPanel(true);
    // The description takes the width that the value column leaves over.
    FGrid->SetStretchField(QStringLiteral("Description"));
    // The grid is the delegate's parent and so deletes it.
    FGrid->SetColumnDelegate(QStringLiteral("TotalCost"), new TCurrencyDelegate(FGrid));
    FGrid->SetSummary(QStringLiteral("TotalCost"),
                      [](const QVariant& ASum) { return TCurrencyDelegate::FormatMoney(ASum.toDouble()); });
    RootLayout()->addWidget(FGrid, 1);
}

QString TProdOrdAdditionalCostsFrame::TotalCostSumText() const
{
    return FGrid->SummaryText(QStringLiteral("TotalCost"));
}

TGridFooter* TProdOrdAdditionalCostsFrame::Footer() const { return FGrid->Footer(); }
