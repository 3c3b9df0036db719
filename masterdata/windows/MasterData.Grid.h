#pragma once

#include "Zo.DataSet.Model.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;
class QToolButton;

// A grid over one dataset as the master-data windows show their lists: a find panel on top (a plain
// "contains" over every shown column, case ignored), the table, and under it a navigator of record buttons
// with its information panel ("Registro 2 de 5"). The dataset keeps its own order (its index), so header
// clicks never sort. Deleting from the navigator asks no confirmation. Errors of the buttons and of cell
// edits go to the central handler.
class TMasterDataGrid : public QWidget
{
    Q_OBJECT

public:
    enum TNavigatorButton {
        nbPrior = 0x01,
        nbNext = 0x02,
        nbInsert = 0x04,
        nbDelete = 0x08,
        nbEdit = 0x10,
        nbPost = 0x20,
        nbCancel = 0x40,
        nbEditing = nbInsert | nbDelete | nbEdit | nbPost | nbCancel,
        nbAll = nbPrior | nbNext | nbEditing
    };

    TMasterDataGrid(TDataSet* ADataSet, const QList<TDataSetColumn>& AColumns, QWidget* AParent = nullptr);

    TDataSet* DataSet() const;
    TDataSetTableModel* Model() const { return FModel; }
    QSortFilterProxyModel* FindProxy() const { return FFind; }
    QTableView* View() const { return FView; }
    QLineEdit* FindPanel() const { return FFindPanel; }
    QLabel* NavigatorInfo() const { return FInfo; }
    QToolButton* NavigatorButton(TNavigatorButton AButton) const;

    // Which record buttons show (a mask of TNavigatorButton); all by default.
    void SetNavigatorButtons(int AButtons);
    // Read-only grids neither edit cells nor show the editing buttons.
    void SetReadOnly(bool AValue);
    // Enter moves to the next cell (the first cell of the next row after the last one).
    void SetEnterMovesToNextCell(bool AValue) { FEnterMovesToNextCell = AValue; }
    // A button of the window's own after the record buttons.
    QToolButton* AddCustomButton(const QIcon& AIcon, const QString& AHint);

    // What the navigator's buttons do (also for tests).
    void InsertRow();
    void DeleteRow();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void UpdateNavigator();
    void MoveToNextCell();
    QToolButton* AddButton(TNavigatorButton AButton, const QIcon& AIcon, const QString& AHint);

    TDataSetTableModel* FModel = nullptr;
    QSortFilterProxyModel* FFind = nullptr;
    QTableView* FView = nullptr;
    QLineEdit* FFindPanel = nullptr;
    QWidget* FNavigator = nullptr;
    QLabel* FInfo = nullptr;
    QList<QPair<TNavigatorButton, QToolButton*>> FButtons;
    int FShownButtons = nbAll;
    bool FReadOnly = false;
    bool FEnterMovesToNextCell = false;
};

// Columns of the named fields, with the fields' display labels, editable.
QList<TDataSetColumn> GridColumns(const QStringList& AFieldNames);
