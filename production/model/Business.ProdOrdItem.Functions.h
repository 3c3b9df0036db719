#pragma once

#include <QList>
#include <QString>

class TDataSet;

// Numbering, titles and progress of order items. Stateless.
class TProdOrdItemFunctions
{
public:
    // The next item code from the codes of the order's item rows: 1 when there are none, else the
    // largest code + 1 (gaps are never filled).
    static int GenerateCode(const QList<int>& AItemCodes);
    // The same over the rows of an item dataset (those of its master's current row when it is nested),
    // read through a cursor of its own: the dataset's position, filter and controls are left alone, and
    // rows that a filter hides still count, so no code is given twice.
    static int GenerateCode(const TDataSet& AItemDataSet);

    // "%d/%s" of the order id and the item code with at least three digits: 12/001, 12/1234.
    static QString GetQualifiedCode(int AProdOrdId, int AItemCode);
    // "%s - %s" of the two; empty when either is blank.
    static QString GetQualifiedTitle(const QString& AQualifiedCode, const QString& ATitle);
    static QString GetQualifiedTitle(int AProdOrdId, int AItemCode, const QString& ATitle);
    // "12/001 - Order title, Item title".
    static QString GetQualifiedTitle(int AProdOrdId, int AItemCode, const QString& AProdOrdTitle,
                                     const QString& AItemTitle);
    // The former followed by " (Operação Nº %d)" of the operation sequence.
    static QString GetQualifiedTitle(int AProdOrdId, int AItemCode, const QString& AProdOrdTitle,
                                     const QString& AItemTitle, int AOperationSequence);

    // 0 unless both are greater than 0; else realized / expected x 100 cut to 2 decimals, not capped.
    static double CalculateCompletionPercent(qint64 AExpectedTimeInSecs, qint64 ARealizedTimeInSecs);
    // Expected minus realized (negative when overrun).
    static int CalculateBalanceTimeInSecs(qint64 AExpectedTimeInSecs, qint64 ARealizedTimeInSecs);
};
