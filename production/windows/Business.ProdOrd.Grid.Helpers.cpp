#include "Business.ProdOrd.Grid.Helpers.h"

#include "Base.GridDelegates.h"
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
    Filter = [this](const TRowView& AListRow, const QModelIndex& AIndex) {
        if (!Offers(AListRow))
            return false;
        return !FNeedsJobType || AListRow.AsInteger(QStringLiteral("JobTypeId")) == RowJobTypeId(AIndex);
    };
}

bool TProdOrdPickListDelegate::Offers(const TRowView& AListRow) const
{
    if (FOffer == TOffer::ActiveRowsWhileListFiltered && (!FList || !FList->Filtered()))
        return true;
    return TDataSet::ActiveRowsFilter()(AListRow);
}

int TProdOrdPickListDelegate::SourceRow(const QModelIndex& AIndex)
{
    QModelIndex index = AIndex;
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model()))
        index = proxy->mapToSource(index);
    return index.isValid() ? index.row() : -1;
}

int TProdOrdPickListDelegate::RowJobTypeId(const QModelIndex& AIndex) const
{
    const int row = SourceRow(AIndex);
    if (!FRows || row < 0 || row >= FRows->RecordCount())
        return 0;
    if (FRows->IsEditing() && FRows->RecNo() == row + 1)
        return FRows->FieldByName(QStringLiteral("JobTypeId")).AsInteger();
    return FRows->RowAt(row).AsInteger(QStringLiteral("JobTypeId"));
}

QWidget* TProdOrdPickListDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                                                const QModelIndex& AIndex) const
{
    if (FNeedsJobType && RowJobTypeId(AIndex) == 0)
        return nullptr;
    return TPickListDelegate::createEditor(AParent, AOption, AIndex);
}

void TProdOrdPickListDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                                            const QModelIndex& AIndex) const
{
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
    if (AOption->text.isEmpty() && FRows && row >= 0 && row < FRows->RecordCount())
        AOption->text = FRows->RowAt(row).AsString(FNameField);
}

void TProdOrdWrappedTextDelegate::initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const
{
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    AOption->features |= QStyleOptionViewItem::WrapText;
}
