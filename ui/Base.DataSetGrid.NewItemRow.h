#pragma once

#include <QAbstractProxyModel>
#include <QList>
#include <QPersistentModelIndex>

#include <functional>

// The rows the view shows: those of the find panel's proxy and, in a grid that inserts, the new-item row after
// them, which is no row of the dataset until the user types into it. A row appended at the end of the rows
// is reported as the new-item row becoming that row (and a new-item row added after it), so that the cell the
// user is on, and its editor, stay on the row the typing goes into.
class TDataSetNewItemRowProxy : public QAbstractProxyModel
{
public:
    explicit TDataSetNewItemRowProxy(QObject* AParent) : QAbstractProxyModel(AParent) {}

    // What the cells of a column allow, for the new-item row (a column's cells allow the same).
    std::function<Qt::ItemFlags(int AColumn)> ColumnFlags;

    void setSourceModel(QAbstractItemModel* ASource) override;

    void SetShown(bool AShown);
    bool IsShown() const { return FShown; }
    bool IsNewItemRow(const QModelIndex& AIndex) const
    {
        return FShown && AIndex.isValid() && AIndex.model() == this && AIndex.row() == FSourceRows;
    }
    QModelIndex NewItemRowCell(int AColumn) const { return FShown ? index(FSourceRows, AColumn) : QModelIndex(); }

    QModelIndex index(int ARow, int AColumn, const QModelIndex& AParent = {}) const override;
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    int rowCount(const QModelIndex& AParent = {}) const override;
    int columnCount(const QModelIndex& AParent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& AIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& ASource) const override;
    QVariant data(const QModelIndex& AIndex, int ARole) const override;
    void multiData(const QModelIndex& AIndex, QModelRoleDataSpan ARoleDataSpan) const override;
    // The new-item row takes no value itself: typing into it starts a row of the dataset first (the view).
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;
    void sort(int AColumn, Qt::SortOrder AOrder) override;
    QModelIndex sibling(int ARow, int AColumn, const QModelIndex&) const override { return index(ARow, AColumn); }
    bool hasChildren(const QModelIndex& AParent) const override { return !AParent.isValid(); }

private:
    void ConnectRows(QAbstractItemModel* ASource);
    void ConnectColumns(QAbstractItemModel* ASource);
    // A reordering of the rows (a sort) moves the view's cells with their rows; the new-item row stays last.
    void LayoutAboutToBeChanged();
    void LayoutChanged();

    int FSourceRows = 0;
    bool FShown = false;
    bool FBecomes = false;
    QModelIndexList FLayoutIndexes;
    QList<QPersistentModelIndex> FLayoutSources;
};
