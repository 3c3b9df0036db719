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

// The field link of a data-aware editor after the window bound it (none when the widget is not bound).
TFieldLink* FieldLinkOf(const QWidget* AWidget);
// A required text: the message when the field's text is empty after trimming.
void SetRequiredTextValidator(QWidget* AEditor, const QString& AMessage);

// A caption above its editor (the label is the editor's buddy), as one widget for a layout.
QWidget* NewCaptionedEditor(const QString& ACaption, QWidget* AEditor, QWidget* AParent);

// "[B]...[/B]" of a formatted label as rich text. The text is HTML-escaped first, so names typed by users
// are shown as typed and never read as markup; only the bold marks become tags. Line breaks become <br>.
QString FormattedLabelToHtml(const QString& AText);
