/*
 * Provides the pick-list editors for the job type and job resource of operation rows, and equips a
 * grid with them. The view's index is first traced back to a row of the dataset; that row's job
 * type then narrows the resources offered, and its stored name fills in when the list gives no
 * text. Choosing another job type posts the row at once, while the resource delegate gets no such
 * reaction here.
 */
#include "Business.ProdOrd.Grid.Helpers.h"

#include "Base.DataSetGrid.h"
#include "Base.GridDelegates.h"
#include "Business.OperationRows.h"
#include "Zo.Components.ObjectDataSet.h"
#include "Zo.DataSet.Model.h"

#include <QAbstractProxyModel>

#include <algorithm>

TProdOrdPickListDelegate::TProdOrdPickListDelegate(TDataSet* AList, TDataSet* ARows, const QString& ANameField,
                                                   bool ANeedsJobType, QObject* AParent, TOffer AOffer)
    : TPickListDelegate(AList, QStringLiteral("Id"), QStringLiteral("Name"), AParent),
      FList(AList),
      FRows(ARows),
      FNameField(ANameField),
      FNeedsJobType(ANeedsJobType),
      FOffer(AOffer)
{
    // Both tests must pass: with job type 3 in the edited row, a resource is offered only if its
    // own JobTypeId is 3 and Offers accepts it.
    Filter = [this](const TRowView& AListRow, const QModelIndex& AIndex) {
        if (!Offers(AListRow))
            return false;
        return !FNeedsJobType || AListRow.AsInteger(QStringLiteral("JobTypeId")) == RowJobTypeId(AIndex);
    };
}

bool TProdOrdPickListDelegate::Offers(const TRowView& AListRow) const
{
    // In this mode a list that is missing or not filtered offers its inactive rows too; the
    // active-rows test below applies only while the list's filter is on.
    if (FOffer == TOffer::ActiveRowsWhileListFiltered && (!FList || !FList->Filtered()))
        return true;
    return TDataSet::ActiveRowsFilter()(AListRow);
}

int TProdOrdPickListDelegate::SourceRow(const QModelIndex& AIndex)
{
    QModelIndex index = AIndex;
    // A proxy numbers its rows in its own order, so view row 0 may be dataset row 4. The loop
    // unwraps however many proxies are stacked; an index that maps to nothing gives -1.
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model()))
        index = proxy->mapToSource(index);
    return index.isValid() ? index.row() : -1;
}

int TProdOrdPickListDelegate::RowJobTypeId(const QModelIndex& AIndex) const
{
    const int row = SourceRow(AIndex);
    // 0 stands for "no job type", and createEditor relies on it to refuse the resource editor.
    if (!FRows || row < 0 || row >= FRows->RecordCount())
        return 0;
    // RecNo counts from 1 and the model's rows from 0, so row 4 is record 5. The record being
    // edited is read through its field, so that a job type not yet posted already counts.
    if (FRows->IsEditing() && FRows->RecNo() == row + 1)
        return FRows->FieldByName(QStringLiteral("JobTypeId")).AsInteger();
    return FRows->RowAt(row).AsInteger(QStringLiteral("JobTypeId"));
}

QWidget* TProdOrdPickListDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                                                const QModelIndex& AIndex) const
{
    // Without a job type there is nothing to match resources against, so the cell stays closed
    // until one is chosen.
    if (FNeedsJobType && RowJobTypeId(AIndex) == 0)
        return nullptr;
    return TPickListDelegate::createEditor(AParent, AOption, AIndex);
}

void TProdOrdPickListDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                                            const QModelIndex& AIndex) const
{
    // The value is read on both sides of the base class's write, so that picking the same entry
    // again does not call OnChosen. Validity is compared as well, because an invalid value and an
    // empty one both convert to an empty string.
    const QVariant before = AIndex.data(TDataSetTableModel::ValueRole);
    TPickListDelegate::setModelData(AEditor, AModel, AIndex);
    const QVariant after = AIndex.data(TDataSetTableModel::ValueRole);
    if ((before.isValid() != after.isValid() || before.toString() != after.toString()) && OnChosen)
        OnChosen();
}

void TProdOrdPickListDelegate::initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const
{
    TPickListDelegate::initStyleOption(AOption, AIndex);
    const int row = SourceRow(AIndex);
    // The row bounds are checked because the index may map to no row; the cell then simply stays
    // empty.
    if (AOption->text.isEmpty() && FRows && row >= 0 && row < FRows->RecordCount())
        AOption->text = FRows->RowAt(row).AsString(FNameField);
}

void TProdOrdWrappedTextDelegate::initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const
{
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    AOption->features |= QStyleOptionViewItem::WrapText;
}

// The grid is the parent of both delegates and deletes them, so the returned pointers must not
// outlive it.
TOperationRowsPickLists SetUpOperationRowsGrid(TDataSetGrid* AGrid, TOperationRows* ARows)
{
    using TOffer = TProdOrdPickListDelegate::TOffer;
    const TOffer offer =
        ARows->OffersActiveRowsOnlyWhileFiltered() ? TOffer::ActiveRowsWhileListFiltered : TOffer::ActiveRows;
    TObjectDataSet* rows = ARows->Rows();
    TOperationRowsPickLists lists;
    lists.JobType =
        new TProdOrdPickListDelegate(ARows->JobTypes(), rows, QStringLiteral("JobTypeName"), false, AGrid, offer);
    lists.JobResource = new TProdOrdPickListDelegate(ARows->JobResources(), rows, QStringLiteral("JobResourceName"),
                                                     true, AGrid, offer);
    // The rows empty the resource as the job type changes; the choice is posted at once.
    lists.JobType->OnChosen = [rows = QPointer<TObjectDataSet>(rows)] {
        // The guarded pointer becomes null when the dataset is destroyed, and a row that is no
        // longer being edited has nothing to post.
        if (rows && rows->IsEditing())
            rows->Post();
    };
    AGrid->SetColumnDelegate(QStringLiteral("JobTypeId"), lists.JobType);
    AGrid->SetColumnDelegate(QStringLiteral("JobResourceId"), lists.JobResource);
    AGrid->SetStrikeOut(&TOperationRows::IsInactive);
    const char* const timeSums[][2] = {
        {"SetupTimeFormatted", "SetupTimeInSeconds"},
        {"UnitaryTimeFormatted", "UnitaryTimeInSeconds"},
        {"TotalTimeFormatted", "TotalTimeInSeconds"},
        {"TotalTimeWithSetupFormatted", "TotalTimeWithSetupInSeconds"},
    };
    // Each sum is taken from the column of seconds and shown under the formatted one. Grids may
    // lack some of these columns; a missing one is skipped.
    for (const auto& [text, seconds] : timeSums)
        if (AGrid->ColumnOf(QLatin1String(text)) >= 0)
            AGrid->SetSummary(QLatin1String(text), &TOperationRows::TimeSumText, QLatin1String(seconds));
    return lists;
}
