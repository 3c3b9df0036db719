#pragma once

#include "Zo.DataSet.PickList.h"

#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

class TDataSetGrid;
class TOperationRows;

// Pieces shared by the grids of the order editor's manufacturing structure and of the operation mask.

// A text cell that wraps its words over the row's lines, whatever the view's own wrapping.
class TProdOrdWrappedTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override;
};

// A key column of a grid over a dataset (behind any proxy of the grid): the name of the key from a pick
// list, or the row's own name field for a key the list does not hold (a record made inactive after it was
// chosen). Its drop-down offers the pick list's active rows (always, or only while the pick list is
// filtered: the offer policy); a column that needs a job type opens no editor on a row without one and
// offers the resources of the row's job type.
class TProdOrdPickListDelegate : public TPickListDelegate
{
    Q_OBJECT

public:
    enum class TOffer { ActiveRows, ActiveRowsWhileListFiltered };

    TProdOrdPickListDelegate(TDataSet* AList, TDataSet* ARows, const QString& ANameField, bool ANeedsJobType,
                             QObject* AParent, TOffer AOffer = TOffer::ActiveRows);

    // Whether the drop-down offers a row of the pick list (before the job-type rule).
    bool Offers(const TRowView& AListRow) const;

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
    TOffer FOffer;
};

// What a grid over operation rows (the order's operations, a mask's items) shares with the other: the
// job-type and resource drop-downs (with the rows' offer policy; choosing a job type posts it), inactive
// rows struck out, and the sums of the seconds under the time texts the grid shows.
struct TOperationRowsPickLists
{
    TProdOrdPickListDelegate* JobType = nullptr;
    TProdOrdPickListDelegate* JobResource = nullptr;
};
TOperationRowsPickLists SetUpOperationRowsGrid(TDataSetGrid* AGrid, TOperationRows* ARows);
