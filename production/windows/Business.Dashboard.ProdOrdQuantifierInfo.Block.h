#pragma once

#include "Business.Dashboard.Base.Block.h"

class QLabel;

// One tile of the order counts: the title above the count, and a picture at the right from the tiles'
// pictures (0 total, 1 approved, 2 draft, 3 delayed).
class TDashboardProdOrdQuantifierInfoBlock : public TDashboardBaseBlock
{
    Q_OBJECT

public:
    TDashboardProdOrdQuantifierInfoBlock(QWidget* AOwner, const QString& ATitle, qint64 AQuantity, int AImageIndex);
    QString ClassName() const override { return QStringLiteral("TDashboardProdOrdQuantifierInfoBlock"); }

    // The resource names of the tiles' pictures, by image index (an index outside them gives the first).
    static QString ImageResourceName(int AImageIndex);

    QString Title() const;
    QString Quantity() const;
    QLabel* Picture() const { return FPicture; }

private:
    QLabel* FTitle = nullptr;
    QLabel* FQuantity = nullptr;
    QLabel* FPicture = nullptr;
};
