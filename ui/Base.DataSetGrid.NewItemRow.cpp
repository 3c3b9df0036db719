/*
 * Passes a source model through at unchanged row and column positions and can add one row after
 * the last. FSourceRows, the source's row count as last taken over, marks where that row sits, and
 * the mapping, data and flags all compare against it. The handlers connected in setSourceModel()
 * repeat the source's changes and renew the count before the matching end call. Sorting is left to
 * the source and returns through its layout signals.
 */
#include "Base.DataSetGrid.NewItemRow.h"

#include "Base.DataSetGrid.h"

void TDataSetNewItemRowProxy::setSourceModel(QAbstractItemModel* ASource)
{
    beginResetModel();
    QAbstractProxyModel::setSourceModel(ASource);
    connect(ASource, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    // The count is renewed before endResetModel(), because views ask for rowCount() as soon as the
    // reset ends.
    connect(ASource, &QAbstractItemModel::modelReset, this, [this] {
        FSourceRows = sourceModel()->rowCount();
        endResetModel();
    });
    ConnectRows(ASource);
    ConnectColumns(ASource);
    connect(ASource, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& ATopLeft, const QModelIndex& ABottomRight, const QList<int>& ARoles) {
                emit dataChanged(mapFromSource(ATopLeft), mapFromSource(ABottomRight), ARoles);
            });
    connect(ASource, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    connect(ASource, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { LayoutAboutToBeChanged(); });
    connect(ASource, &QAbstractItemModel::layoutChanged, this, [this] { LayoutChanged(); });
    FSourceRows = ASource->rowCount();
    endResetModel();
}

void TDataSetNewItemRowProxy::ConnectRows(QAbstractItemModel* ASource)
{
    connect(ASource, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int AFirst, int ALast) {
                // FSourceRows still holds the old count here, so AFirst equal to it means an
                // append. With 3 source rows and the new-item row at row 3, appending source row 3
                // is reported as an insertion at row 4, so persistent indexes at row 3 stay there
                // and now belong to the appended row.
                FBecomes = FShown && AFirst == FSourceRows;
                beginInsertRows({}, AFirst + (FBecomes ? 1 : 0), ALast + (FBecomes ? 1 : 0));
            });
    connect(ASource, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int AFirst, int ALast) {
        FSourceRows = sourceModel()->rowCount();
        endInsertRows();
        // No insertion was reported at AFirst itself, so its turn from new-item row into source
        // row must be announced as changed data.
        if (FBecomes && columnCount() > 0)
            emit dataChanged(index(AFirst, 0), index(ALast, columnCount() - 1));
        FBecomes = false;
    });
    // No shift is needed: the source's rows come before the new-item row, which moves up by
    // itself.
    connect(ASource, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int AFirst, int ALast) { beginRemoveRows({}, AFirst, ALast); });
    connect(ASource, &QAbstractItemModel::rowsRemoved, this, [this] {
        FSourceRows = sourceModel()->rowCount();
        endRemoveRows();
    });
}

void TDataSetNewItemRowProxy::ConnectColumns(QAbstractItemModel* ASource)
{
    connect(ASource, &QAbstractItemModel::columnsAboutToBeInserted, this,
            [this](const QModelIndex&, int AFirst, int ALast) { beginInsertColumns({}, AFirst, ALast); });
    connect(ASource, &QAbstractItemModel::columnsInserted, this, [this] { endInsertColumns(); });
    connect(ASource, &QAbstractItemModel::columnsAboutToBeRemoved, this,
            [this](const QModelIndex&, int AFirst, int ALast) { beginRemoveColumns({}, AFirst, ALast); });
    connect(ASource, &QAbstractItemModel::columnsRemoved, this, [this] { endRemoveColumns(); });
}

void TDataSetNewItemRowProxy::SetShown(bool AShown)
{
    if (AShown == FShown || !sourceModel())
        return;
    // The flag changes between the begin and end calls because rowCount() depends on it.
    const int row = FSourceRows;
    if (AShown) {
        beginInsertRows({}, row, row);
        FShown = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, row, row);
        FShown = false;
        endRemoveRows();
    }
}

QModelIndex TDataSetNewItemRowProxy::index(int ARow, int AColumn, const QModelIndex& AParent) const
{
    if (AParent.isValid() || ARow < 0 || AColumn < 0 || ARow >= rowCount() || AColumn >= columnCount())
        return {};
    return createIndex(ARow, AColumn);
}

int TDataSetNewItemRowProxy::rowCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : FSourceRows + (FShown ? 1 : 0);
}

int TDataSetNewItemRowProxy::columnCount(const QModelIndex& AParent) const
{
    return AParent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QModelIndex TDataSetNewItemRowProxy::mapToSource(const QModelIndex& AIndex) const
{
    // The new-item row has no source cell, and LayoutChanged() relies on this invalid result.
    if (!AIndex.isValid() || !sourceModel() || AIndex.row() >= FSourceRows)
        return {};
    return sourceModel()->index(AIndex.row(), AIndex.column());
}

QModelIndex TDataSetNewItemRowProxy::mapFromSource(const QModelIndex& ASource) const
{
    return ASource.isValid() ? createIndex(ASource.row(), ASource.column()) : QModelIndex();
}

QVariant TDataSetNewItemRowProxy::data(const QModelIndex& AIndex, int ARole) const
{
    if (IsNewItemRow(AIndex))
        return ARole == TDataSetGrid::NewItemRowRole ? QVariant(true) : QVariant();
    return QAbstractProxyModel::data(AIndex, ARole);
}

void TDataSetNewItemRowProxy::multiData(const QModelIndex& AIndex, QModelRoleDataSpan ARoleDataSpan) const
{
    // An ordinary cell gets all its roles from the source in one call.
    if (const QModelIndex source = mapToSource(AIndex); source.isValid()) {
        sourceModel()->multiData(source, ARoleDataSpan);
        return;
    }
    QAbstractProxyModel::multiData(AIndex, ARoleDataSpan);
}

bool TDataSetNewItemRowProxy::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole)
{
    return !IsNewItemRow(AIndex) && QAbstractProxyModel::setData(AIndex, AValue, ARole);
}

Qt::ItemFlags TDataSetNewItemRowProxy::flags(const QModelIndex& AIndex) const
{
    // Without a ColumnFlags function the row can be selected but not edited.
    if (IsNewItemRow(AIndex))
        return ColumnFlags ? ColumnFlags(AIndex.column()) : Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return QAbstractProxyModel::flags(AIndex);
}

QVariant TDataSetNewItemRowProxy::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (!sourceModel())
        return {};
    if (AOrientation == Qt::Vertical && ASection >= FSourceRows)
        return {};
    return sourceModel()->headerData(ASection, AOrientation, ARole);
}

void TDataSetNewItemRowProxy::sort(int AColumn, Qt::SortOrder AOrder)
{
    if (sourceModel())
        sourceModel()->sort(AColumn, AOrder);
}

void TDataSetNewItemRowProxy::LayoutAboutToBeChanged()
{
    // Emitted before the list is read, so that persistent indexes created by listeners in response
    // are included. Each is paired with a persistent source index, which follows its row through
    // the reordering.
    emit layoutAboutToBeChanged();
    FLayoutIndexes = persistentIndexList();
    FLayoutSources.clear();
    for (const QModelIndex& index : std::as_const(FLayoutIndexes))
        FLayoutSources.append(QPersistentModelIndex(mapToSource(index)));
}

void TDataSetNewItemRowProxy::LayoutChanged()
{
    FSourceRows = sourceModel()->rowCount();
    QModelIndexList to;
    for (qsizetype i = 0; i < FLayoutIndexes.size(); ++i) {
        const QPersistentModelIndex& source = FLayoutSources.at(i);
        // A cell whose source row is sorted from 0 to 2 maps to row 2. One without a valid source
        // goes to the new-item row in its own column while that row is shown, otherwise its index
        // becomes invalid.
        if (source.isValid())
            to.append(mapFromSource(source));
        else
            to.append(FShown && FLayoutIndexes.at(i).row() >= 0 ? NewItemRowCell(FLayoutIndexes.at(i).column())
                                                                : QModelIndex());
    }
    // Must precede layoutChanged(), so that listeners find their indexes already moved.
    changePersistentIndexList(FLayoutIndexes, to);
    FLayoutIndexes.clear();
    FLayoutSources.clear();
    emit layoutChanged();
}
