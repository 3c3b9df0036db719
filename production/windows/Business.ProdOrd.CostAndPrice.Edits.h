#pragma once

#include "Zo.DataSet.Format.h"
#include "Zo.Editors.Number.h"

// The number edits of the cost and price panels: a spin box without buttons that keeps six decimals (the
// precision of the cost and price rules) and shows its value in the user's locale with a display format.
// Display rounds to the format's decimals; the value itself is never rounded to them. Typed text reads as
// every typed number does (TFloatEdit) and may carry the format's decorations ("R$", "%") or not.
class TCostAndPriceNumberEdit : public TFloatEdit
{
    Q_OBJECT

public:
    TCostAndPriceNumberEdit(const QString& ADisplayFormat, QWidget* AParent = nullptr);

    QString DisplayFormat() const { return FDisplayFormat; }

    QString textFromValue(double AValue) const override;
    // Wide enough for the widest value an order commonly reaches (MinimumSizeValue), not for the range's
    // ends: a larger value scrolls in its edit, and the panel keeps room for its captions.
    QSize minimumSizeHint() const override;

protected:
    virtual double MinimumSizeValue() const = 0;

private:
    QString FDisplayFormat;
};

// Money: "R$ 1.234,56", "-R$ 0,50".
class TCostAndPriceMoneyEdit : public TCostAndPriceNumberEdit
{
    Q_OBJECT

public:
    explicit TCostAndPriceMoneyEdit(QWidget* AParent = nullptr);
    static QString MoneyFormat() { return ZoFormat::MoneyFormat(); }

protected:
    double MinimumSizeValue() const override { return -9999999.99; }
};

// Percentages of the sale price: "20,00%" ("%" is a literal, the value is not multiplied), at most 100.
class TCostAndPricePercentEdit : public TCostAndPriceNumberEdit
{
    Q_OBJECT

public:
    explicit TCostAndPricePercentEdit(QWidget* AParent = nullptr);
    static QString PercentFormat() { return QStringLiteral(",0.00%;-,0.00%"); }

protected:
    double MinimumSizeValue() const override { return -999.99; }
};
