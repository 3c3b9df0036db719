#pragma once

#include "Base.DataSetGrid.h"

class QLineEdit;
class QSpinBox;

// The read-only grid of the monitoring windows: the find panel searches the visible columns only; the
// columns fit their contents and may be shown, hidden and moved from the header's menu; the navigator has
// the information panel on its left and first / prior / next / last, and a button for the grid's pop-up
// menu when one is set.
class TManagementGrid : public TDataSetGrid
{
    Q_OBJECT

public:
    TManagementGrid(TDataSet* ADataSet, const QList<TDataSetColumn>& AColumns, QWidget* AParent = nullptr);

    static TDataSetGridOptions Options();
};

// The filter panel pieces both management windows share.
class TManagementFilters
{
public:
    TManagementFilters() = delete;

    // The order number filter: no spin buttons, blank at 0 (no criterion).
    static QSpinBox* NewProdOrdIdEdit(QWidget* AParent);
    // The order title filter (at most 100 characters).
    static QLineEdit* NewProdOrdTitleEdit(QWidget* AParent);
};
