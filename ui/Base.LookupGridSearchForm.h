#pragma once

#include "Base.LookupSearchForm.h"

class QLineEdit;
class QTableView;
class TDataSetGrid;
class TDataSetTableModel;

// The chooser with a read-only dataset grid: its find panel and a navigator (first, prior, next and last
// beside its information panel), one column per field, fitted to its contents; "Inactive" hidden, fields
// ending in "Id" at most 35 pixels wide. It opens with the focus in the grid: Up and Down move, Enter or a
// double click chooses.
class TBaseLookupGridSearchForm : public TBaseLookupSearchForm
{
    Q_OBJECT

public:
    explicit TBaseLookupGridSearchForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TBaseLookupGridSearchForm")

    QTableView* grdRecords() const;
    TDataSetGrid* Grid() const { return FGrid; }
    QLineEdit* FindPanel() const;
    TDataSetTableModel* GridModel() const;

protected:
    void PrepareSearch() override;
    void showEvent(QShowEvent* AEvent) override;
    // The row the grid shows as current; none while the find text hides every row.
    bool PrepareChoice() override;

private:
    TDataSetGrid* FGrid = nullptr;
};
