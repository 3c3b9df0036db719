#pragma once

#include "Zo.DataSet.Links.h"

#include <QList>
#include <QPair>
#include <QStyledItemDelegate>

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

// A grid cell edited through an input mask (QLineEdit::setInputMask). The text with the mask's literals is
// stored; a text holding nothing but the literals is stored as empty.
class TMaskEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TMaskEditDelegate(const QString& AInputMask, QObject* AParent = nullptr);

    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;

private:
    QString FInputMask;
};

// A grid cell of a time of day, typed in hours and minutes (TTimeEdit); an empty time is edited as 00:00,
// and a time that does not read is refused with the editor's mark.
class TTimeEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;
};

// A read-only grid cell of a picture (a blob field), drawn scaled into the cell; no text.
class TPictureDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TPictureDelegate(int ASize, QObject* AParent = nullptr);

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;

private:
    int FSize;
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
