/*
 * Feeds item views from a dataset and keeps a view's current row and the dataset's cursor on the
 * same record. The model holds no cell values: it reads them from the dataset on request and
 * caches only the row count and the field index of each column. Dataset signals keep that cache
 * right: paired before and after signals become begin and end calls, and whatever does not fit the
 * cached count ends in a full reset. Edits run the other way, moving the cursor and entering edit
 * before the field is written. Model rows count from 0 and record numbers from 1, hence the +1 and
 * -1.
 */
#include "Zo.DataSet.Model.h"

#include "Zo.Editors.Number.h"

#include <QAbstractProxyModel>
#include <QDebug>

TDataSetTableModel::TDataSetTableModel(TDataSet* ADataSet, QObject* AParent)
    : QAbstractTableModel(AParent), FDataSet(ADataSet)
{
    connect(ADataSet, &TDataSet::DataSetChanged, this, &TDataSetTableModel::Reset);
    connect(ADataSet, &TDataSet::RowAboutToBeInserted, this, &TDataSetTableModel::OnRowAboutToBeInserted);
    connect(ADataSet, &TDataSet::RowInserted, this, &TDataSetTableModel::OnRowInserted);
    connect(ADataSet, &TDataSet::RowAboutToBeRemoved, this, &TDataSetTableModel::OnRowAboutToBeRemoved);
    connect(ADataSet, &TDataSet::RowRemoved, this, &TDataSetTableModel::OnRowRemoved);
    connect(ADataSet, &TDataSet::RowChanged, this, &TDataSetTableModel::OnRowChanged);
    connect(ADataSet, &TDataSet::FieldChanged, this, &TDataSetTableModel::OnFieldChanged);
    FFieldIndexes = ResolveColumns();
    FRowCount = ADataSet->Active() ? ADataSet->RecordCount() : 0;
}

// With no columns set, takes the visible fields that are not nested datasets, in field order.
// Otherwise gives exactly one entry per configured column, so that a position here is the same
// position in FColumns; ColumnFlags and headerData depend on that. An entry outside the field
// range is turned into no field by ColumnField.
std::vector<int> TDataSetTableModel::ResolveColumns() const
{
    std::vector<int> result;
    if (!FDataSet)
        return result;
    if (FColumns.isEmpty()) {
        for (int i = 0; i < FDataSet->FieldCount(); ++i)
            if (FDataSet->Fields(i)->Visible() && FDataSet->Fields(i)->DataType() != ftDataSet)
                result.push_back(i);
        return result;
    }
    for (const auto& column : FColumns)
        result.push_back(FDataSet->FieldIndex(column.FieldName));
    return result;
}

void TDataSetTableModel::SetColumns(const QList<TDataSetColumn>& AColumns)
{
    // Columns and row count may both change, so views must drop their indexes; the cached values
    // change only between the begin and end calls.
    beginResetModel();
    FColumns = AColumns;
    FFieldIndexes = ResolveColumns();
    FRowCount = FDataSet && FDataSet->Active() ? FDataSet->RecordCount() : 0;
    endResetModel();
}

QList<TDataSetColumn> TDataSetTableModel::Columns() const
{
    if (!FColumns.isEmpty())
        return FColumns;
    QList<TDataSetColumn> result;
    for (int index : FFieldIndexes)
        result.append({FDataSet->Fields(index)->FieldName(), QString(), false});
    return result;
}

TField* TDataSetTableModel::ColumnField(int AColumn) const
{
    if (!FDataSet || AColumn < 0 || AColumn >= static_cast<int>(FFieldIndexes.size()))
        return nullptr;
    const int index = FFieldIndexes[static_cast<std::size_t>(AColumn)];
    // The dataset may have been re-created with other fields; answer none rather than a wrong one.
    if (index < 0 || index >= FDataSet->FieldCount())
        return nullptr;
    return FDataSet->Fields(index);
}

// Ignores case and gives the first match, or -1. Going through ColumnField skips columns whose
// field index no longer fits the dataset.
int TDataSetTableModel::ColumnOfField(const QString& AFieldName) const
{
    for (int c = 0; c < static_cast<int>(FFieldIndexes.size()); ++c)
        if (TField* field = ColumnField(c); field && field->FieldName().compare(AFieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int TDataSetTableModel::rowCount(const QModelIndex& AParent) const { return AParent.isValid() ? 0 : FRowCount; }

// Table cells have no children, so a valid parent has neither rows nor columns.
int TDataSetTableModel::columnCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : static_cast<int>(FFieldIndexes.size());
}

QVariant TDataSetTableModel::data(const QModelIndex& AIndex, int ARole) const
{
    if (!AIndex.isValid() || !FDataSet || !FDataSet->Active())
        return QVariant();
    TField* field = ColumnField(AIndex.column());
    // Checked against the live count, not FRowCount, because the two differ while a removal is
    // under way: with 5 rows cached and 4 left in the dataset, a request for row 4 gets an empty
    // value.
    if (!field || AIndex.row() >= FDataSet->RecordCount())
        return QVariant();
    const TRowView row = FDataSet->RowAt(AIndex.row());
    // An exception from reading the field is reported and the cell stays empty, so it does not
    // travel into the view that asked.
    try {
        return RoleData(*field, row, ARole);
    } catch (const std::exception& e) {
        ReportError(e);
        return QVariant();
    }
}

// A delegate asks for several roles of a cell at once: the field and the row are found once for all.
void TDataSetTableModel::multiData(const QModelIndex& AIndex, QModelRoleDataSpan ARoleDataSpan) const
{
    // Cleared first so that each early return below leaves every role empty instead of holding an
    // older value.
    for (QModelRoleData& roleData : ARoleDataSpan)
        roleData.clearData();
    if (!AIndex.isValid() || !FDataSet || !FDataSet->Active())
        return;
    TField* field = ColumnField(AIndex.column());
    if (!field || AIndex.row() >= FDataSet->RecordCount())
        return;
    const TRowView row = FDataSet->RowAt(AIndex.row());
    try {
        for (QModelRoleData& roleData : ARoleDataSpan)
            roleData.setData(RoleData(*field, row, roleData.role()));
    } catch (const std::exception& e) {
        ReportError(e);
        // One failed role drops those already filled, so the cell is not drawn from half of its
        // roles.
        for (QModelRoleData& roleData : ARoleDataSpan)
            roleData.clearData();
    }
}

QVariant TDataSetTableModel::RoleData(const TField& AField, const TRowView& ARow, int ARole) const
{
    switch (ARole) {
    case Qt::DisplayRole:
        // Booleans are shown through the check state and blobs have no cell text, so both answer
        // nothing here.
        if (AField.DataType() == ftBoolean || TField::IsBlobType(AField.DataType()))
            return QVariant();
        return ARow.DisplayText(AField.Index());
    case Qt::EditRole:
        if (AField.DataType() == ftBoolean)
            return ARow.Value(AField.Index());
        return ARow.Text(AField.Index());
    case ValueRole:
        return ARow.Value(AField.Index());
    case Qt::CheckStateRole:
        if (AField.DataType() != ftBoolean)
            return QVariant();
        return ARow.Value(AField.Index()).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        // An alignment set on the field wins; otherwise text and boolean fields go left and all
        // other types right.
        if (AField.Alignment())
            return QVariant::fromValue(AField.Alignment());
        switch (AField.DataType()) {
        case ftString:
        case ftWideString:
        case ftMemo:
        case ftBoolean:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        }
    }
    case Qt::FontRole:
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
        return RowStyle ? RowStyle(ARow, ARole) : QVariant();
    default:
        return QVariant();
    }
}

bool TDataSetTableModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole)
{
    if (!AIndex.isValid() || !FDataSet || (ARole != Qt::EditRole && ARole != Qt::CheckStateRole && ARole != ValueRole))
        return false;
    // The flags already cover read-only columns, calculated and blob fields. They also grant
    // neither right to a column without a field, so the field fetched next is not null.
    if (!(flags(AIndex) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    TField* field = ColumnField(AIndex.column());
    try {
        // The move comes before Edit, since the field writes to the row the cursor is on. A cell
        // in model row 4 needs record number 5; when the cursor is already there, the move is
        // skipped and an edit in progress goes on.
        if (FDataSet->RecNo() != AIndex.row() + 1)
            FDataSet->SetRecNo(AIndex.row() + 1);
        if (!FDataSet->IsEditing())
            FDataSet->Edit();
        if (ARole == Qt::CheckStateRole)
            field->SetAsBoolean(AValue.toInt() == Qt::Checked);
        else if (ARole == Qt::EditRole && AValue.metaType().id() == QMetaType::QString)
            ZoTypedNumber::SetFieldText(*field, AValue.toString());
        else
            field->SetValue(AValue);
        // dataChanged is not emitted here; the repaint comes from the dataset's FieldChanged
        // signal through OnFieldChanged.
        return true;
    } catch (const std::exception& e) {
        ReportError(e);
        return false;
    }
}

Qt::ItemFlags TDataSetTableModel::flags(const QModelIndex& AIndex) const
{
    if (!AIndex.isValid())
        return Qt::NoItemFlags;
    return ColumnFlags(AIndex.column());
}

Qt::ItemFlags TDataSetTableModel::ColumnFlags(int AColumn) const
{
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    TField* field = ColumnField(AColumn);
    if (!field)
        return result;
    const bool columnReadOnly = !FColumns.isEmpty() && AColumn < FColumns.size() && FColumns.at(AColumn).ReadOnly;
    if (columnReadOnly || field->ReadOnly() || field->IsCalculated() || TField::IsBlobType(field->DataType()))
        return result;
    // A boolean is toggled by its check box, so it is checkable but not editable and opens no text
    // editor.
    if (field->DataType() == ftBoolean)
        return result | Qt::ItemIsUserCheckable;
    return result | Qt::ItemIsEditable;
}

QVariant TDataSetTableModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole)
        return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
    // The caption of the column comes first, then the display label of the field. Row headers and
    // other roles were left to the base class above.
    if (!FColumns.isEmpty() && ASection >= 0 && ASection < FColumns.size() && !FColumns.at(ASection).Caption.isEmpty())
        return FColumns.at(ASection).Caption;
    TField* field = ColumnField(ASection);
    return field ? QVariant(field->DisplayLabel()) : QVariant();
}

void TDataSetTableModel::Reset()
{
    beginResetModel();
    FFieldIndexes = ResolveColumns();
    FRowCount = FDataSet && FDataSet->Active() ? FDataSet->RecordCount() : 0;
    endResetModel();
}

void TDataSetTableModel::OnRowAboutToBeInserted(int AIndex)
{
    // The dataset still holds FRowCount rows here, so views see consistent data until the insert ends.
    if (FPending != 0 || !FDataSet || AIndex < 0 || AIndex > FRowCount || FDataSet->RecordCount() != FRowCount) {
        FPending = 2;
        return;
    }
    beginInsertRows(QModelIndex(), AIndex, AIndex);
    FPending = 1;
}

void TDataSetTableModel::OnRowInserted(int)
{
    if (FPending == 1) {
        // The count must be raised before endInsertRows, because views and proxies read rowCount
        // while it runs. The pending state is cleared first too, so a change made in response
        // starts afresh.
        ++FRowCount;
        FPending = 0;
        endInsertRows();
        return;
    }
    FPending = 0;
    Reset();
}

void TDataSetTableModel::OnRowAboutToBeRemoved(int AIndex)
{
    // Unlike an insert, the index must name an existing row: with 5 rows, 0 to 4 pass.
    if (FPending != 0 || !FDataSet || AIndex < 0 || AIndex >= FRowCount || FDataSet->RecordCount() != FRowCount) {
        FPending = 2;
        return;
    }
    beginRemoveRows(QModelIndex(), AIndex, AIndex);
    FPending = -1;
}

void TDataSetTableModel::OnRowRemoved(int)
{
    if (FPending == -1) {
        // As with the insert, the count and the pending state are settled before endRemoveRows
        // notifies the views.
        --FRowCount;
        FPending = 0;
        endRemoveRows();
        return;
    }
    FPending = 0;
    Reset();
}

void TDataSetTableModel::OnRowChanged(int AIndex)
{
    // A differing count means rows changed without a usable signal pair, so repainting one row
    // would not be enough.
    if (!FDataSet || FDataSet->RecordCount() != FRowCount) {
        Reset();
        return;
    }
    // With no columns the last index would be column -1, which is no cell, hence the check.
    if (AIndex >= 0 && AIndex < FRowCount && columnCount() > 0)
        emit dataChanged(index(AIndex, 0), index(AIndex, columnCount() - 1));
}

// A record number of 0 gives row -1, which the range check in OnRowChanged drops.
void TDataSetTableModel::OnFieldChanged(TField*)
{
    // Calculated and OnGetText columns may follow any field: repaint the whole row.
    if (FDataSet)
        OnRowChanged(FDataSet->RecNo() - 1);
}

void TDataSetTableModel::ReportError(const std::exception& AError) const
{
    if (OnError)
        OnError(AError);
    else
        qWarning().noquote() << "Dataset model:" << AError.what();
}

// ---------------------------------------------------------------------------------------------------------

TDataSetCursorSync::TDataSetCursorSync(TDataSetTableModel* AModel, QItemSelectionModel* ASelection, QObject* AParent)
    : QObject(AParent), FModel(AModel), FSelection(ASelection)
{
    connect(ASelection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& ACurrent, const QModelIndex&) { ViewMoved(ACurrent); });
    TDataSet* dataSet = AModel->DataSet();
    // Slots run in the order they were connected, so the model, connected earlier, has updated its
    // rows before DataSetMoved looks at them.
    connect(dataSet, &TDataSet::CurrentChanged, this, &TDataSetCursorSync::DataSetMoved);
    connect(dataSet, &TDataSet::DataSetChanged, this, &TDataSetCursorSync::DataSetMoved);
    connect(dataSet, &TDataSet::RowInserted, this, &TDataSetCursorSync::DataSetMoved);
    connect(dataSet, &TDataSet::RowRemoved, this, &TDataSetCursorSync::DataSetMoved);
    // Sorting, filtering or a reset of the shown model can move or lose the view's current index,
    // so it is set again from the dataset.
    connect(ASelection->model(), &QAbstractItemModel::layoutChanged, this, &TDataSetCursorSync::DataSetMoved);
    connect(ASelection->model(), &QAbstractItemModel::modelReset, this, &TDataSetCursorSync::DataSetMoved);
    // At the start the dataset's row wins over whatever the view has as current.
    DataSetMoved();
}

bool TDataSetCursorSync::MoveToShownRow()
{
    if (!FModel || !FSelection || !FSelection->model() || !FModel->DataSet() || !FModel->DataSet()->Active())
        return false;
    const QAbstractItemModel* shown = FSelection->model();
    if (shown->rowCount() == 0)
        return false;
    QModelIndex current = FSelection->currentIndex();
    if (!current.isValid())
        current = shown->index(0, 0);
    const QModelIndex source = ToSource(current);
    if (!source.isValid())
        return false;
    TDataSet* dataSet = FModel->DataSet();
    // An exception from the move passes to the caller, unlike in ViewMoved. FSyncing stays down,
    // so the view follows through DataSetMoved.
    if (dataSet->RecNo() != source.row() + 1)
        dataSet->SetRecNo(source.row() + 1);
    // Compares again after the move, so true means the cursor really is on the shown row.
    return dataSet->RecNo() == source.row() + 1;
}

// Maps down one proxy at a time until the index belongs to the table model. Answers an invalid
// index when the chain ends in some other model.
QModelIndex TDataSetCursorSync::ToSource(const QModelIndex& AIndex) const
{
    QModelIndex index = AIndex;
    while (index.isValid() && index.model() != FModel) {
        auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model());
        if (!proxy)
            return QModelIndex();
        index = proxy->mapToSource(index);
    }
    return index;
}

QModelIndex TDataSetCursorSync::FromSource(const QModelIndex& AIndex) const
{
    if (!FSelection)
        return QModelIndex();
    std::vector<const QAbstractProxyModel*> chain;
    for (const QAbstractItemModel* model = FSelection->model(); model && model != FModel;) {
        auto* proxy = qobject_cast<const QAbstractProxyModel*>(model);
        if (!proxy)
            return QModelIndex();
        chain.push_back(proxy);
        model = proxy->sourceModel();
    }
    QModelIndex index = AIndex;
    // The chain was gathered from the view downwards, but mapping has to start at the proxy next
    // to the table model, hence the reverse walk. It stops as soon as a proxy filters the row out,
    // giving an invalid index.
    for (auto it = chain.rbegin(); it != chain.rend() && index.isValid(); ++it)
        index = (*it)->mapFromSource(index);
    return index;
}

void TDataSetCursorSync::ViewMoved(const QModelIndex& ACurrent)
{
    if (FSyncing || !FModel || !FModel->DataSet())
        return;
    const QModelIndex source = ToSource(ACurrent);
    if (!source.isValid())
        return;
    TDataSet* dataSet = FModel->DataSet();
    if (dataSet->RecNo() == source.row() + 1)
        return;
    // While this is set, DataSetMoved ignores the signals that the cursor move raises.
    FSyncing = true;
    try {
        dataSet->SetRecNo(source.row() + 1);
    } catch (const std::exception& e) {
        // Must be lowered before DataSetMoved is called below, which would otherwise return at
        // once and leave the view on the refused row.
        FSyncing = false;
        if (OnError)
            OnError(e);
        else
            qWarning().noquote() << "Dataset cursor:" << e.what();
        DataSetMoved(); // the move failed: the view returns to the dataset's row
        return;
    }
    FSyncing = false;
}

void TDataSetCursorSync::DataSetMoved()
{
    if (FSyncing || !FModel || !FSelection || !FModel->DataSet() || !FModel->DataSet()->Active())
        return;
    const int row = FModel->DataSet()->RecNo() - 1;
    if (row < 0 || row >= FModel->rowCount())
        return;
    // The column the view is on stays (also from a row of the view that is no row of the table model).
    const QModelIndex current = FSelection->currentIndex();
    const QModelIndex currentSource = ToSource(current);
    // With no current index the column is -1, which becomes 0.
    const int column = std::max(0, currentSource.isValid() ? currentSource.column() : current.column());
    const QModelIndex target = FromSource(FModel->index(row, column));
    // A row hidden by a filter has no target, so the view keeps its current index while the
    // dataset stays on its own row.
    if (!target.isValid() || target == FSelection->currentIndex())
        return;
    // Keeps ViewMoved from answering the currentChanged signal that this selection raises.
    FSyncing = true;
    FSelection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FSyncing = false;
}
