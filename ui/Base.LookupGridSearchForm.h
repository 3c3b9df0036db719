#pragma once

#include "Base.LookupSearchForm.h"

class QLineEdit;
class QSortFilterProxyModel;
class QTableView;
class TDataSetCursorSync;
class TDataSetTableModel;

// The chooser with a read-only grid: a find panel (plain "contains", case ignored), one column per field,
// fitted to its contents; "Inactive" hidden, fields ending in "Id" at most 35 pixels wide. It opens with
// the focus in the grid: Up and Down move, Enter or a double click chooses.
class TBaseLookupGridSearchForm : public TBaseLookupSearchForm
{
    Q_OBJECT

public:
    explicit TBaseLookupGridSearchForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TBaseLookupGridSearchForm")

    QTableView* grdRecords() const { return FGrid; }
    QLineEdit* FindPanel() const { return FFindPanel; }
    TDataSetTableModel* GridModel() const { return FModel; }

protected:
    void PrepareSearch() override;
    void showEvent(QShowEvent* AEvent) override;
    // The row the grid shows as current; none while the find text hides every row.
    bool PrepareChoice() override;

private:
    QTableView* FGrid = nullptr;
    QLineEdit* FFindPanel = nullptr;
    TDataSetTableModel* FModel = nullptr;
    QSortFilterProxyModel* FFind = nullptr;
    TDataSetCursorSync* FSync = nullptr;
};
