/*
 * Ties radio buttons to a text field and gives time fields their hour-and-minute text. A click
 * first settles which button is checked and then reports the edit, so that WriteValue finds the
 * new choice; ReadValue goes the other way, from the field to the buttons.
 */
#include "MasterData.Editors.h"

#include "Zo.DataSet.Model.h"
#include "Zo.Editors.DateTime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QKeyEvent>

#include <algorithm>

TRadioGroupLink::TRadioGroupLink(QWidget* AGroupWidget, const QList<QPair<QAbstractButton*, QString>>& AItems,
                                 TDataSet* ADataSet, const QString& AFieldName)
    : TFieldLink(AGroupWidget, ADataSet, AFieldName), FItems(AItems)
{
    for (const auto& item : FItems) {
        // Qt's own exclusivity would not let the last checked button be unchecked, and ReadValue
        // must be able to show none checked.
        item.first->setAutoExclusive(false);
        connect(item.first, &QAbstractButton::clicked, this, [this, button = item.first] {
            // The clicked button is the only one checked (a second click keeps it checked).
            for (const auto& other : FItems)
                other.first->setChecked(other.first == button);
            UserEdited();
        });
    }
    Refresh();
}

void TRadioGroupLink::ReadValue(TField* AField)
{
    // A null and an empty text are treated alike: no button is checked, not even one whose own
    // value is empty.
    const QString value = AField && !AField->IsNull() ? AField->AsString() : QString();
    for (const auto& item : FItems)
        item.first->setChecked(!value.isEmpty() && item.second == value);
}

void TRadioGroupLink::WriteValue(TField& AField)
{
    for (const auto& item : FItems)
        if (item.first->isChecked()) {
            AField.SetAsString(item.second);
            return;
        }
    AField.Clear();
}

void TRadioGroupLink::ApplyReadOnly(bool AReadOnly)
{
    for (const auto& item : FItems) {
        // Mouse and focus are shut off instead of disabling the buttons, so they keep their normal
        // look.
        item.first->setAttribute(Qt::WA_TransparentForMouseEvents, AReadOnly);
        item.first->setFocusPolicy(AReadOnly ? Qt::NoFocus : Qt::StrongFocus);
    }
}

void SetHourMinuteText(TField& AField)
{
    AField.OnGetText = [](const TField& AThis, bool) {
        const QVariant value = AThis.Value();
        // A value that does not convert to a time shows as midnight; seconds are cut, not rounded,
        // so 06:30:45 shows "06:30".
        const QTime time = value.canConvert<TTime>() ? value.value<TTime>().ToQTime() : QTime(0, 0);
        return time.toString(QStringLiteral("HH:mm"));
    };
}
