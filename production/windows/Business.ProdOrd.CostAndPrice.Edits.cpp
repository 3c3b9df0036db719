/*
 * Shows numbers through a display format and sizes each edit from one sample value, so the money
 * and percent edits differ in little more than format, range and sample.
 */
#include "Business.ProdOrd.CostAndPrice.Edits.h"

#include "Zo.DataSet.Format.h"

#include <QLocale>
#include <QStyleOptionSpinBox>

#include <cmath>

TCostAndPriceNumberEdit::TCostAndPriceNumberEdit(const QString& ADisplayFormat, QWidget* AParent)
    : TFloatEdit(AParent), FDisplayFormat(ADisplayFormat)
{
    setDecimals(6);
    setRange(-1e12, 1e12);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Text that is still invalid when editing ends gives way to the last valid value.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

QString TCostAndPriceNumberEdit::textFromValue(double AValue) const
{
    return ZoFormat::FormatFloat(FDisplayFormat, AValue);
}

QSize TCostAndPriceNumberEdit::minimumSizeHint() const
{
    // The style may change the font, so it is applied before the text is measured.
    ensurePolished();
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    // The text of the value and the cursor, as the spin box measures the texts of its range.
    const int width = fontMetrics().horizontalAdvance(textFromValue(MinimumSizeValue())) + 2;
    // The base hint serves for the height alone; the width comes from the sample value.
    const QSize contents(width, TFloatEdit::minimumSizeHint().height());
    const QSize hint = style()->sizeFromContents(QStyle::CT_SpinBox, &option, contents, this);
    return QSize(hint.width(), TFloatEdit::minimumSizeHint().height());
}

TCostAndPriceMoneyEdit::TCostAndPriceMoneyEdit(QWidget* AParent) : TCostAndPriceNumberEdit(MoneyFormat(), AParent) {}

TCostAndPricePercentEdit::TCostAndPricePercentEdit(QWidget* AParent) : TCostAndPriceNumberEdit(PercentFormat(), AParent)
{
    setRange(-1e6, 100.0);
}
