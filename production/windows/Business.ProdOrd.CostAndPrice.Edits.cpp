#include "Business.ProdOrd.CostAndPrice.Edits.h"

#include "Zo.DataSet.Format.h"

#include <QLocale>
#include <QStyleOptionSpinBox>

#include <cmath>

namespace {

const QLocale& NumberLocale()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

} // namespace

TCostAndPriceNumberEdit::TCostAndPriceNumberEdit(const QString& ADisplayFormat, QWidget* AParent)
    : QDoubleSpinBox(AParent), FDisplayFormat(ADisplayFormat)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setDecimals(6);
    setRange(-1e12, 1e12);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

QString TCostAndPriceNumberEdit::textFromValue(double AValue) const
{
    return ZoFormat::FormatFloat(FDisplayFormat, AValue);
}

bool TCostAndPriceNumberEdit::ParseText(const QString& AText, double& AValue) const
{
    QString text = AText;
    text.remove(QStringLiteral("R$"));
    text.remove(QLatin1Char('%'));
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.remove(QLatin1Char('.'));
    if (text.isEmpty() || text == QLatin1String("-")) {
        AValue = 0.0;
        return text.isEmpty();
    }
    bool ok = false;
    const double value = NumberLocale().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return false;
    AValue = value;
    return true;
}

double TCostAndPriceNumberEdit::valueFromText(const QString& AText) const
{
    double value = 0.0;
    if (!ParseText(AText, value))
        return this->value();
    return value;
}

QValidator::State TCostAndPriceNumberEdit::validate(QString& AText, int&) const
{
    for (const QChar c : AText)
        if (!c.isDigit() && !QStringLiteral("R$%,.- ").contains(c) && c != QChar(0x00A0))
            return QValidator::Invalid;
    double value = 0.0;
    if (!ParseText(AText, value))
        return QValidator::Intermediate;
    if (value < minimum() || value > maximum())
        return QValidator::Intermediate;
    return QValidator::Acceptable;
}

void TCostAndPriceNumberEdit::fixup(QString& AText) const
{
    double value = 0.0;
    AText = textFromValue(ParseText(AText, value) ? qBound(minimum(), value, maximum()) : this->value());
}

QSize TCostAndPriceNumberEdit::minimumSizeHint() const
{
    ensurePolished();
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    // The text of the value and the cursor, as the spin box measures the texts of its range.
    const int width = fontMetrics().horizontalAdvance(textFromValue(MinimumSizeValue())) + 2;
    const QSize contents(width, QDoubleSpinBox::minimumSizeHint().height());
    const QSize hint = style()->sizeFromContents(QStyle::CT_SpinBox, &option, contents, this);
    return QSize(hint.width(), QDoubleSpinBox::minimumSizeHint().height());
}

TCostAndPriceMoneyEdit::TCostAndPriceMoneyEdit(QWidget* AParent) : TCostAndPriceNumberEdit(MoneyFormat(), AParent) {}

TCostAndPricePercentEdit::TCostAndPricePercentEdit(QWidget* AParent) : TCostAndPriceNumberEdit(PercentFormat(), AParent)
{
    setRange(-1e6, 100.0);
}
