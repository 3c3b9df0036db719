#pragma once

#include "Base.Frame.h"

#include <QPointer>

class TDataSet;
class TDataSetGrid;

// The items of a production order (the left side of "Estrutura para fabricação"): a grid whose header
// carries the bands "Item"
// (number, title, drawing), "Quantidade" (per order unit and in total), "Possui" (operations, additional
// costs) and "Situação atual" (step, completion, finishing date). The datasets are the editor's.
class TProdOrdItemsFrame : public TBaseFrame
{
    Q_OBJECT

public:
    TProdOrdItemsFrame(QWidget* AOwner, TDataSet* AProdOrdDataSet, TDataSet* AItemDataSet);
    QString ClassName() const override { return QStringLiteral("TProdOrdItemsFrame"); }

    TDataSetGrid* grdItems() const { return FGrid; }

private:
    QPointer<TDataSet> FProdOrd;
    QPointer<TDataSet> FItems;
    TDataSetGrid* FGrid = nullptr;
};
