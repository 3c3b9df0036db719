/*
 * Numbers order items, builds their display codes and titles, and measures their progress. The
 * dataset form of the numbering collects the codes and hands them to the list form, so one rule
 * decides both. The title overloads build on one another in the same way, from the qualified code
 * up to the operation suffix, so a change to a shorter form shows in the longer ones.
 */
#include "Business.ProdOrdItem.Functions.h"

#include "Business.Calculation.Exceptions.h"
#include "Zo.DataSet.h"
#include "Zo.Functions.h"

#include <algorithm>

int TProdOrdItemFunctions::GenerateCode(const QList<int>& AItemCodes)
{
    if (AItemCodes.isEmpty())
        return 1;
    // Starting from 0 keeps negative codes out of the result: -5 alone still gives 1. The 64-bit
    // type lets the largest int be incremented without wrapping, so CheckedInt32 sees the true
    // value and can reject it.
    qint64 largest = 0;
    for (const int code : AItemCodes)
        largest = std::max<qint64>(largest, code);
    return CheckedInt32(largest + 1, "The next item code");
}

int TProdOrdItemFunctions::GenerateCode(const TDataSet& AItemDataSet)
{
    QList<int> codes;
    TDataSetCursor cursor(AItemDataSet);
    for (cursor.First(); !cursor.Eof(); cursor.Next())
        codes.append(cursor.Row().AsInteger(QStringLiteral("Code")));
    return GenerateCode(codes);
}

QString TProdOrdItemFunctions::GetQualifiedCode(int AProdOrdId, int AItemCode)
{
    return QStringLiteral("%1/%2").arg(AProdOrdId).arg(ZeroPadded(AItemCode, 3));
}

QString TProdOrdItemFunctions::GetQualifiedTitle(const QString& AQualifiedCode, const QString& ATitle)
{
    if (IsEmptyText(AQualifiedCode) || IsEmptyText(ATitle))
        return QString();
    return QStringLiteral("%1 - %2").arg(AQualifiedCode, ATitle);
}

QString TProdOrdItemFunctions::GetQualifiedTitle(int AProdOrdId, int AItemCode, const QString& ATitle)
{
    return GetQualifiedTitle(GetQualifiedCode(AProdOrdId, AItemCode), ATitle);
}

QString TProdOrdItemFunctions::GetQualifiedTitle(int AProdOrdId, int AItemCode, const QString& AProdOrdTitle,
                                                 const QString& AItemTitle)
{
    return QStringLiteral("%1, %2").arg(GetQualifiedTitle(AProdOrdId, AItemCode, AProdOrdTitle), AItemTitle);
}

QString TProdOrdItemFunctions::GetQualifiedTitle(int AProdOrdId, int AItemCode, const QString& AProdOrdTitle,
                                                 const QString& AItemTitle, int AOperationSequence)
{
    return QStringLiteral("%1 (Operação Nº %2)")
        .arg(GetQualifiedTitle(AProdOrdId, AItemCode, AProdOrdTitle, AItemTitle))
        .arg(AOperationSequence);
}

double TProdOrdItemFunctions::CalculateCompletionPercent(qint64 AExpectedTimeInSecs, qint64 ARealizedTimeInSecs)
{
    if (AExpectedTimeInSecs <= 0 || ARealizedTimeInSecs <= 0)
        return 0.0;
    // Cutting instead of rounding keeps unfinished work below 100: 99999 s of 100000 s is 99.999
    // and gives 99.99. An overrun goes above 100, as 5400 s of 3600 s gives 150.
    return TruncDecimals(static_cast<double>(ARealizedTimeInSecs) / static_cast<double>(AExpectedTimeInSecs) * 100.0,
                         2);
}

int TProdOrdItemFunctions::CalculateBalanceTimeInSecs(qint64 AExpectedTimeInSecs, qint64 ARealizedTimeInSecs)
{
    return CheckedInt32(AExpectedTimeInSecs - ARealizedTimeInSecs, "The balance time in seconds");
}
