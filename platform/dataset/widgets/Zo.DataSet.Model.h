#pragma once

#include "Zo.DataSet.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>

#include <exception>
#include <functional>

// One column of a grid over a dataset.
struct TDataSetColumn
{
    QString FieldName;
    QString Caption; // the field's display label when empty
    bool ReadOnly = false;
};

// Table model over the rows a dataset presents (a nested dataset: those of its master's current row).
// Display goes through the field's display text (OnGetText, display format); editing a cell moves the
// dataset to the row (posting the row left), puts it into edit and sets the field's text or value.
class TDataSetTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ValueRole = Qt::UserRole + 1; // the field's value (null is an invalid QVariant)

    explicit TDataSetTableModel(TDataSet* ADataSet, QObject* AParent = nullptr);

    TDataSet* DataSet() const { return FDataSet; }
    // Columns shown; without any, every visible field but nested-dataset fields.
    void SetColumns(const QList<TDataSetColumn>& AColumns);
    QList<TDataSetColumn> Columns() const;
    TField* ColumnField(int AColumn) const;
    int ColumnOfField(const QString& AFieldName) const;

    // Font and colours of a row, for example struck out for inactive rows: called with the role
    // (Qt::FontRole, Qt::ForegroundRole or Qt::BackgroundRole), returns an invalid QVariant for the default.
    std::function<QVariant(const TRowView&, int ARole)> RowStyle;
    // Where an error of an edit goes (the program installs its central handler); setData answers false.
    std::function<void(const std::exception&)> OnError;

    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    void multiData(const QModelIndex& AIndex, QModelRoleDataSpan ARoleDataSpan) const override;
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
    // What the cells of a column allow (they depend on the column alone).
    Qt::ItemFlags ColumnFlags(int AColumn) const;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;

private:
    void Reset();
    void OnRowAboutToBeInserted(int AIndex);
    void OnRowInserted(int AIndex);
    void OnRowAboutToBeRemoved(int AIndex);
    void OnRowRemoved(int AIndex);
    void OnRowChanged(int AIndex);
    void OnFieldChanged(TField* AField);
    void ReportError(const std::exception& AError) const;
    // One role of a cell (Qt::DisplayRole, Qt::EditRole, ValueRole, Qt::CheckStateRole, the alignment and
    // the row style roles); an invalid QVariant for any other.
    QVariant RoleData(const TField& AField, const TRowView& ARow, int ARole) const;
    std::vector<int> ResolveColumns() const;

    QPointer<TDataSet> FDataSet;
    QList<TDataSetColumn> FColumns;
    std::vector<int> FFieldIndexes; // per column, the field's index
    int FRowCount = 0;
    int FPending = 0; // +1 between about-to-insert and inserted, -1 likewise for removal, 2 after a reset
};

// Keeps a view's current index and the dataset's cursor on the same row, both ways, through any chain of
// proxy models between the view and the table model (find panel, sorting). Make it after the model.
class TDataSetCursorSync : public QObject
{
    Q_OBJECT

public:
    TDataSetCursorSync(TDataSetTableModel* AModel, QItemSelectionModel* ASelection, QObject* AParent = nullptr);

    std::function<void(const std::exception&)> OnError;

    // Puts the dataset on the row the view shows as current (the first row it shows when none is current);
    // false, with the dataset left where it is, when the view shows no row (a find text hides them all).
    bool MoveToShownRow();

    // The table-model row of an index of the selection's model, and back.
    QModelIndex ToSource(const QModelIndex& AIndex) const;
    QModelIndex FromSource(const QModelIndex& AIndex) const;

private:
    void ViewMoved(const QModelIndex& ACurrent);
    void DataSetMoved();

    QPointer<TDataSetTableModel> FModel;
    QPointer<QItemSelectionModel> FSelection;
    bool FSyncing = false;
};
