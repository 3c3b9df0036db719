#pragma once

#include <QSpinBox>

// A whole number typed without spin buttons that can be emptied: an empty text stands for the minimum
// (a filter's "no filter"), and the minimum shows as empty. Leaving an emptied editor keeps it empty.
class TNumberEdit : public QSpinBox
{
    Q_OBJECT

public:
    explicit TNumberEdit(QWidget* AParent = nullptr);

    bool IsEmpty() const { return value() == minimum(); }

protected:
    QValidator::State validate(QString& AText, int& APos) const override;
    int valueFromText(const QString& AText) const override;
    QString textFromValue(int AValue) const override;
};
