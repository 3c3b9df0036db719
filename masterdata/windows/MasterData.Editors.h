#pragma once

#include "Zo.DataSet.Links.h"

#include <QList>
#include <QPair>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLayout;

// Editors and helpers that the master-data windows share.

// A group of radio buttons on a text field: each button stands for one value; the field holds the value
// of the checked button (none checked for any other value, a null included).
class TRadioGroupLink : public TFieldLink
{
    Q_OBJECT

public:
    TRadioGroupLink(QWidget* AGroupWidget, const QList<QPair<QAbstractButton*, QString>>& AItems, TDataSet* ADataSet,
                    const QString& AFieldName);

protected:
    bool WritesAtOnce() const override { return true; }
    void ReadValue(TField* AField) override;
    void WriteValue(TField& AField) override;
    void ApplyReadOnly(bool AReadOnly) override;

private:
    QList<QPair<QAbstractButton*, QString>> FItems;
};

// How a time field shows in hours and minutes ("06:30"); an empty time shows "00:00".
void SetHourMinuteText(TField& AField);
