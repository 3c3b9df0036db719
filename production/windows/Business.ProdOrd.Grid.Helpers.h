#pragma once

#include "Zo.DataSet.PickList.h"

#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class TDataSetGrid;

// Pieces shared by the grids of the order editor's manufacturing structure.

// Band captions above a grid's column header: each band spans the columns of its fields that show, and
// disappears when none of them shows. The bands follow resizes, moves and scrolling. Made once per grid; it
// puts itself between the grid's find panel and its view.
class TProdOrdGridBands : public QWidget
{
    Q_OBJECT

public:
    struct TBand
    {
        QString Caption;
        QStringList FieldNames;
    };
    TProdOrdGridBands(TDataSetGrid* AGrid, const QList<TBand>& ABands);

    // The caption of a band while it shows; empty when it is hidden or unknown.
    QString VisibleBandCaption(int ABand) const;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void Relayout();

    QPointer<TDataSetGrid> FGrid;
    QList<TBand> FBands;
    QList<QLabel*> FLabels;
};

// A text cell that wraps its words over the row's lines, whatever the view's own wrapping.
class TProdOrdWrappedTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override;
};

// A key column of a grid over a dataset (behind the grid's proxy): the name of the key from a pick list,
// or the row's own name field for a key the list does not hold (a record made inactive after it was
// chosen). Its drop-down offers the pick list's active rows only; a column that needs a job type opens no
// editor on a row without one and offers the resources of the row's job type.
class TProdOrdPickListDelegate : public TPickListDelegate
{
    Q_OBJECT

public:
    TProdOrdPickListDelegate(TDataSet* AList, TDataSet* ARows, const QString& ANameField, bool ANeedsJobType,
                             QObject* AParent);

    // The row of the dataset that a view's index shows (through any proxy), -1 when there is none.
    static int SourceRow(const QModelIndex& AIndex);
    // The job type of a row (its edit buffer when it is the row being edited).
    int RowJobTypeId(const QModelIndex& AIndex) const;

    // Runs after the user chose a key in the drop-down (the key is already written).
    std::function<void()> OnChosen;

    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override;

private:
    QPointer<TDataSet> FList;
    QPointer<TDataSet> FRows;
    QString FNameField;
    bool FNeedsJobType;
};

// Money as the grids show it ("R$ 1.234,50", "-R$ 3,00").
QString ProdOrdMoneyText(double AValue);
