#pragma once

#include "Zo.DataSet.h"

#include <QPointer>
#include <QStyledItemDelegate>

// Cell delegates of the dataset grids.

// A text column edited with a drop-down of the names of a pick-list dataset (key and list column are the
// same name field). While the drop-down is open the pick list's filter (when set) is switched on, so it
// offers, say, active records only, while cells keep showing names the drop-down no longer offers.
// Choosing a name writes it as the cell's text (field events, such as a lookup by that name, run).
class TDropDownListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TDropDownListDelegate(TDataSet* AList, const QString& AListField, QObject* AParent = nullptr);

    // The filter switched on while a drop-down is open (none: every row).
    void SetListFilter(TRowPredicate AFilter) { FListFilter = std::move(AFilter); }
    // The names an editor offers now (the filter switched on for the walk).
    QStringList OfferedNames() const;

    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void destroyEditor(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;

private:
    void SetListFiltered(bool AValue) const;

    QPointer<TDataSet> FList;
    QString FListField;
    TRowPredicate FListFilter;
};

// A picture column: the image of a blob field, scaled into the cell keeping its proportions; nothing for
// an empty or undecodable value.
class TPictureDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
};

// A money column: shown as "R$ 1.234,50" and edited with a spin box of two decimals without buttons.
class TCurrencyDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QString FormatMoney(double AValue);

    QString displayText(const QVariant& AValue, const QLocale& ALocale) const override;
    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override;
};
