#include "Business.ProdOrd.AdditionalCostsFrame.h"

#include "Base.DataSetGrid.h"
#include "Base.GridDelegates.h"
#include "Business.ProdOrd.Grid.Helpers.h"
#include "Zo.Widgets.GridFooter.h"

#include <QTableView>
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
    FGrid->SetStretchField(QStringLiteral("Description"));
    FGrid->SetColumnDelegate(QStringLiteral("TotalCost"), new TCurrencyDelegate(FGrid));
    RootLayout()->addWidget(FGrid, 1);
    FFooter = new TGridFooter(FGrid->View(), this);
    RootLayout()->addWidget(FFooter);
    for (const auto signal : {&TDataSet::DataSetChanged, &TDataSet::CurrentChanged})
        connect(ACostDataSet, signal, this, &TProdOrdAdditionalCostsFrame::UpdateFooter);
    connect(ACostDataSet, &TDataSet::RowInserted, this, &TProdOrdAdditionalCostsFrame::UpdateFooter);
    connect(ACostDataSet, &TDataSet::RowRemoved, this, &TProdOrdAdditionalCostsFrame::UpdateFooter);
    connect(ACostDataSet, &TDataSet::RowChanged, this, &TProdOrdAdditionalCostsFrame::UpdateFooter);
    connect(ACostDataSet, &TDataSet::StateChanged, this, &TProdOrdAdditionalCostsFrame::UpdateFooter);
}

QString TProdOrdAdditionalCostsFrame::TotalCostSumText() const
{
    return FFooter->Text(FGrid->ColumnOf(QStringLiteral("TotalCost")));
}

void TProdOrdAdditionalCostsFrame::UpdateFooter()
{
    double sum = 0.0;
    if (FCosts && FCosts->Active())
        for (int i = 0; i < FCosts->RecordCount(); ++i)
            sum += FCosts->RowAt(i).AsFloat(QStringLiteral("TotalCost"));
    FFooter->SetText(FGrid->ColumnOf(QStringLiteral("TotalCost")), ProdOrdMoneyText(sum));
}
