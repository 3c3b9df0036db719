#include "Zo.Editors.Number.h"

TNumberEdit::TNumberEdit(QWidget* AParent) : QSpinBox(AParent)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QValidator::State TNumberEdit::validate(QString& AText, int& APos) const
{
    if (AText.trimmed().isEmpty())
        return QValidator::Acceptable;
    return QSpinBox::validate(AText, APos);
}

int TNumberEdit::valueFromText(const QString& AText) const
{
    if (AText.trimmed().isEmpty())
        return minimum();
    return QSpinBox::valueFromText(AText);
}

QString TNumberEdit::textFromValue(int AValue) const
{
    return AValue == minimum() ? QString() : QSpinBox::textFromValue(AValue);
}
