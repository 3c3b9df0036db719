/*
 * Holds one part of an order with its own lists of costs and operations. The qualified code and
 * title are not stored but built on each read by TProdOrdItemFunctions, so they follow changes to
 * the order id, code and title.
 */
#pragma once

#include "Business.ProdOrdItem.Functions.h"
#include "Business.ProdOrdItemCost.Dto.h"
#include "Business.ProdOrdItemOperation.Dto.h"
#include "Zo.DateTime.h"
#include "Zo.ObjectList.h"

// An item of an order: a part made in a quantity per order unit, with its costs and operations.
class TProdOrdItemDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TProdOrdItemDto)
    Q_PROPERTY(int ProdOrdId MEMBER FProdOrdId)
    Q_PROPERTY(int Code MEMBER FCode)
    Q_PROPERTY(QString Title MEMBER FTitle)
    Q_PROPERTY(int Quantity MEMBER FQuantity)
    Q_PROPERTY(QString DrawingNumber MEMBER FDrawingNumber)
    Q_PROPERTY(QString CurrentStep MEMBER FCurrentStep)
    Q_PROPERTY(TDateTime FinishedDateTime MEMBER FFinishedDateTime)
    Q_PROPERTY(double CompletionPercent MEMBER FCompletionPercent)
    Q_PROPERTY(QString QualifiedCode READ QualifiedCode)
    Q_PROPERTY(QString QualifiedTitle READ QualifiedTitle)
    Q_PROPERTY(TObjectListBase* Costs READ Costs)
    Q_PROPERTY(TObjectListBase* Operations READ Operations)

public:
    // Needs both FProdOrdId and FCode to be set first; until then it is built from zeros.
    QString QualifiedCode() const { return TProdOrdItemFunctions::GetQualifiedCode(FProdOrdId, FCode); }
    QString QualifiedTitle() const { return TProdOrdItemFunctions::GetQualifiedTitle(QualifiedCode(), FTitle); }
    TObjectList<TProdOrdItemCostDto>* Costs() const { return FCosts.get(); }
    TObjectList<TProdOrdItemOperationDto>* Operations() const { return FOperations.get(); }

    int FProdOrdId = 0;
    int FCode = 0;
    QString FTitle;
    // Counts pieces per order unit: 4 here in an order of 10 units means 40 pieces.
    int FQuantity = 0;
    QString FDrawingNumber;
    QString FCurrentStep;
    TDateTime FFinishedDateTime;
    double FCompletionPercent = 0.0;

private:
    // Both lists exist from construction and go with the item, so pointers from Costs() and
    // Operations() must not outlive it.
    std::unique_ptr<TObjectList<TProdOrdItemCostDto>> FCosts = std::make_unique<TObjectList<TProdOrdItemCostDto>>();
    std::unique_ptr<TObjectList<TProdOrdItemOperationDto>> FOperations =
        std::make_unique<TObjectList<TProdOrdItemOperationDto>>();
};
