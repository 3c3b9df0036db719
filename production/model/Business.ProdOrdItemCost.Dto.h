#pragma once

#include "Zo.Model.Main.Dto.h"

// An additional cost of an item, for the whole order.
class TProdOrdItemCostDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TProdOrdItemCostDto)
    Q_PROPERTY(int ProdOrdItemId MEMBER FProdOrdItemId)
    Q_PROPERTY(QString Description MEMBER FDescription)
    Q_PROPERTY(double TotalCost MEMBER FTotalCost)

public:
    int FProdOrdItemId = 0;
    QString FDescription;
    double FTotalCost = 0.0;
};
