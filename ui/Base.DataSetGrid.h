#pragma once

#include "Zo.DataSet.Model.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>

class QAbstractItemDelegate;
class QAction;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;
class QToolButton;

// An editable grid over one dataset (typically a nested list of a record window): a find panel over
// every column (plain "contains", case ignored), the table, and a navigator with prior, next, insert,
// delete, edit, post and cancel and the information panel "Registro X de Y". The view's order (a sort
// column) and the find panel live in a proxy; the dataset's cursor follows the view and back. Deleting
// asks no confirmation. Errors of edits and of the navigator go to the central handler.
class TDataSetGrid : public QWidget
{
    Q_OBJECT

public:
    TDataSetGrid(TDataSet* ADataSet, const QList<TDataSetColumn>& AColumns, QWidget* AParent = nullptr);

    TDataSet* DataSet() const { return FDataSet; }
    QTableView* View() const { return FView; }
    TDataSetTableModel* Model() const { return FModel; }
    QSortFilterProxyModel* Proxy() const { return FProxy; }
    QLineEdit* FindPanel() const { return FFindPanel; }
    QLabel* NavigatorInfo() const { return FInfo; }
    QAction* acPrior() const { return FPrior; }
    QAction* acNext() const { return FNext; }
    QAction* acInsert() const { return FInsert; }
    QAction* acDelete() const { return FDelete; }
    QAction* acEdit() const { return FEdit; }
    QAction* acPost() const { return FPost; }
    QAction* acCancel() const { return FCancel; }

    // The column of a field among the declared columns (the view's columns are the model's); -1 when it is
    // not declared. Hidden columns, delegates and the sort are kept by field name and applied again whenever
    // the model is reset (the dataset may be created after the grid).
    int ColumnOf(const QString& AFieldName) const;
    void SetColumnHidden(const QString& AFieldName, bool AHidden = true);
    void SetColumnDelegate(const QString& AFieldName, QAbstractItemDelegate* ADelegate);
    // Rows ordered by a column (hidden or not).
    void SortByField(const QString& AFieldName, Qt::SortOrder AOrder = Qt::AscendingOrder);
    // The column that takes the room left; the others fit their contents.
    void SetStretchField(const QString& AFieldName);
    // Rows whose Boolean field is true are drawn struck out.
    void SetStrikeOutField(const QString& AFieldName);
    // A compact find panel is shown only while it holds text or has the focus (Ctrl+F shows it).
    void SetCompactFindPanel(bool AValue);
    void SetReadOnly(bool AValue);

    // The navigator's buttons and information panel from the dataset's state and position.
    void UpdateNavigator();

private:
    QAction* AddNavigatorAction(const QString& AText, const QString& AName, int AIcon, void (TDataSetGrid::*AProc)());
    void Prior();
    void Next();
    void InsertRow();
    void DeleteRow();
    void EditRow();
    void PostRow();
    void CancelRow();

    void ApplyColumnState();

    TDataSet* FDataSet;
    QList<TDataSetColumn> FColumns;
    QStringList FHidden;
    QHash<QString, QAbstractItemDelegate*> FDelegates;
    QString FSortField;
    QString FStretchField;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
    TDataSetTableModel* FModel = nullptr;
    QSortFilterProxyModel* FProxy = nullptr;
    QTableView* FView = nullptr;
    QLineEdit* FFindPanel = nullptr;
    QLabel* FInfo = nullptr;
    QWidget* FNavigator = nullptr;
    QAction* FPrior = nullptr;
    QAction* FNext = nullptr;
    QAction* FInsert = nullptr;
    QAction* FDelete = nullptr;
    QAction* FEdit = nullptr;
    QAction* FPost = nullptr;
    QAction* FCancel = nullptr;
    bool FReadOnly = false;
    bool FCompactFind = false;
};
