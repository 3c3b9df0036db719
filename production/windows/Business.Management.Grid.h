#pragma once

#include "Zo.DataSet.Model.h"

#include <QHash>
#include <QList>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>

class QAbstractItemDelegate;
class QAction;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QTableView;
class QToolButton;
class TBandedHeader;
class TGridFooter;

// The find panel's filter of the management grids: a row passes when the text is in the display text of
// one of the columns the view shows (hidden columns are never searched, so a hidden figure cannot be
// found by typing it).
class TVisibleColumnsFilterProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Whether a source column is hidden in the view (set by the grid).
    std::function<bool(int ASourceColumn)> IsColumnHidden;
    void SetFindText(const QString& AText);
    QString FindText() const { return FFindText; }

protected:
    bool filterAcceptsRow(int ASourceRow, const QModelIndex& ASourceParent) const override;

private:
    QString FFindText;
};

// A percent column drawn as a progress bar over 0-100 (a value above 100 fills the bar) with the value as
// its text, shortest form, in the locale ("33,33%"); an empty value is drawn as 0.
class TPercentBarDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QString PercentText(double AValue);
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
};

// A read-only grid over one dataset for the monitoring windows: an optional find panel over the visible
// columns, the table under a banded header, a footer of summaries, and a navigator with the information
// panel "Registro X de Y", first / prior / next / last and an optional button that opens the grid's pop-up
// menu (also on a right click in the rows). Columns, bands, hidden columns, delegates and summaries are kept
// by field name and applied again whenever the columns change, so a window may take columns out (SetColumns)
// on every show. The header's context menu shows and hides the columns that may be customised.
class TManagementGrid : public QWidget
{
    Q_OBJECT

public:
    // The text of a summary from the sum of a column's values over the rows the view shows (a qint64 for
    // whole-number fields, else a double).
    using TSummaryText = std::function<QString(const QVariant& ASum)>;

    TManagementGrid(TDataSet* ADataSet, const QList<TDataSetColumn>& AColumns, QWidget* AParent = nullptr);

    TDataSet* DataSet() const { return FDataSet; }
    QTableView* View() const { return FView; }
    TDataSetTableModel* Model() const { return FModel; }
    TVisibleColumnsFilterProxy* Proxy() const { return FProxy; }
    TBandedHeader* Header() const { return FHeader; }
    TGridFooter* Footer() const { return FFooter; }
    QLineEdit* FindPanel() const { return FFindPanel; }
    QLabel* NavigatorInfo() const { return FInfo; }
    QToolButton* MenuButton() const { return FMenuButton; }
    QAction* acFirst() const { return FFirst; }
    QAction* acPrior() const { return FPrior; }
    QAction* acNext() const { return FNext; }
    QAction* acLast() const { return FLast; }

    // The columns shown (a field name not among them is ignored by the calls below).
    void SetColumns(const QList<TDataSetColumn>& AColumns);
    QList<TDataSetColumn> Columns() const { return FColumns; }
    int ColumnOf(const QString& AFieldName) const;
    void AddBand(const QString& ACaption, const QStringList& AFieldNames);
    void SetColumnHidden(const QString& AFieldName, bool AHidden = true);
    bool IsColumnHidden(const QString& AFieldName) const;
    void SetColumnDelegate(const QString& AFieldName, QAbstractItemDelegate* ADelegate);
    void SetColumnWidth(const QString& AFieldName, int AWidth);
    void SetSummary(const QString& AFieldName, TSummaryText AText);
    // Rows ordered by a column (by its values).
    void SortByField(const QString& AFieldName, Qt::SortOrder AOrder = Qt::AscendingOrder);
    // Columns the header's menu does not offer.
    void SetCustomizationExcluded(const QStringList& AFieldNames) { FNotCustomizable = AFieldNames; }
    // The columns the header's menu offers now (shown or hidden).
    QStringList CustomizableFields() const;
    // The menu of the navigator's extra button and of a right click in the rows; none hides the button.
    void SetPopupMenu(QMenu* AMenu);
    QMenu* PopupMenu() const { return FPopupMenu; }
    void SetFindPanelVisible(bool AValue);

    // The summaries' texts from the rows the view shows now.
    void UpdateFooter();
    void UpdateNavigator();

private:
    QAction* AddNavigatorAction(const QString& AText, const QString& AName, int AIcon,
                                std::function<void(TDataSet&)> AMove);
    void ApplyColumnState();
    void ShowColumnsMenu(const QPoint& APosition);

    struct TBand
    {
        QString Caption;
        QStringList Fields;
    };

    TDataSet* FDataSet;
    QList<TDataSetColumn> FColumns;
    QList<TBand> FBands;
    QStringList FHidden;
    QStringList FNotCustomizable;
    QHash<QString, QAbstractItemDelegate*> FDelegates;
    QHash<QString, int> FWidths;
    QList<QPair<QString, TSummaryText>> FSummaries;
    QString FSortField;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
    TDataSetTableModel* FModel = nullptr;
    TVisibleColumnsFilterProxy* FProxy = nullptr;
    QTableView* FView = nullptr;
    TBandedHeader* FHeader = nullptr;
    TGridFooter* FFooter = nullptr;
    QLineEdit* FFindPanel = nullptr;
    QWidget* FNavigator = nullptr;
    QLabel* FInfo = nullptr;
    QToolButton* FMenuButton = nullptr;
    QMenu* FPopupMenu = nullptr;
    QAction* FFirst = nullptr;
    QAction* FPrior = nullptr;
    QAction* FNext = nullptr;
    QAction* FLast = nullptr;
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
    // Each editor under its caption, one column each from the left, the caption the editor's buddy; answers
    // the next free column.
    static int AddCaptioned(QGridLayout* AGrid, QWidget* AParent,
                            std::initializer_list<std::pair<QString, QWidget*>> AEditors);
};
