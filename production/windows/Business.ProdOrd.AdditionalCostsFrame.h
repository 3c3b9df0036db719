#pragma once

#include "Base.Frame.h"

#include <QPointer>

class TDataSet;
class TDataSetGrid;
class TGridFooter;

// The additional costs of the selected order item: description and total value, with the sum in the
// footer. The datasets are the editor's.
class TProdOrdAdditionalCostsFrame : public TBaseFrame
{
    Q_OBJECT

public:
    TProdOrdAdditionalCostsFrame(QWidget* AOwner, TDataSet* AProdOrdDataSet, TDataSet* AItemDataSet,
                                 TDataSet* ACostDataSet);
    QString ClassName() const override { return QStringLiteral("TProdOrdAdditionalCostsFrame"); }

    TDataSetGrid* grdCosts() const { return FGrid; }
    TGridFooter* Footer() const;
    QString TotalCostSumText() const;

private:
    QPointer<TDataSet> FProdOrd;
    QPointer<TDataSet> FItems;
    QPointer<TDataSet> FCosts;
    TDataSetGrid* FGrid = nullptr;
};
