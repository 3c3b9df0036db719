#pragma once

#include "Base.DataSetGrid.Options.h"
#include "Base.DataSetGrid.Proxy.h"
#include "Zo.DataSet.Model.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractItemDelegate;
class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QTimer;
class QToolButton;
class TActionList;
class TBandedHeader;
class TDataSetGridView;
class TDataSetNewItemRowProxy;
class TGridFooter;

// The one grid over a dataset: a find panel, the table under a header that may carry bands over the
// columns, an optional footer of summaries, and a navigator of record buttons (actions, so a window's
// action list can reach them), custom buttons and the information panel. The view's order (a sort column)
// and the find panel live in a proxy; the dataset's cursor follows the view and back; the navigator moves
// and counts among the rows the view shows. Columns, bands, hidden columns, delegates, widths and summaries
// are kept by field name and applied again whenever the model is reset or the columns change (the dataset
// may be created after the grid), before the cursor row is selected. Deleting asks no confirmation; Esc in
// the view (once no cell editor is open) takes back a row being inserted. Errors of edits and of the
// navigator go to the central handler.
class TDataSetGrid : public QWidget
{
    Q_OBJECT

public:
    using TButton = TDataSetGridOptions::TButton;
    // The text of a summary from the sum of a column's values over the rows the view shows (a qint64 for
    // whole-number fields, else a double).
    using TSummaryText = std::function<QString(const QVariant& ASum)>;

    TDataSetGrid(TDataSet* ADataSet, const QList<TDataSetColumn>& AColumns, QWidget* AParent = nullptr);
    TDataSetGrid(TDataSet* ADataSet, const QList<TDataSetColumn>& AColumns, const TDataSetGridOptions& AOptions,
                 QWidget* AParent = nullptr);

    TDataSet* DataSet() const { return FDataSet; }
    QTableView* View() const { return FView; }
    TDataSetTableModel* Model() const { return FModel; }
    TDataSetGridProxy* Proxy() const { return FProxy; }
    TBandedHeader* Header() const { return FHeader; }
    // The footer row; made by the first summary (none before).
    TGridFooter* Footer() const { return FFooter; }
    QLineEdit* FindPanel() const { return FFindPanel; }
    QLabel* NavigatorInfo() const { return FInfo; }
    QWidget* Navigator() const { return FNavigator; }
    const TDataSetGridOptions& Options() const { return FOptions; }

    QAction* NavigatorAction(TButton AButton) const;
    QToolButton* NavigatorButton(TButton AButton) const;
    QAction* acFirst() const { return NavigatorAction(TDataSetGridOptions::nbFirst); }
    QAction* acPrior() const { return NavigatorAction(TDataSetGridOptions::nbPrior); }
    QAction* acNext() const { return NavigatorAction(TDataSetGridOptions::nbNext); }
    QAction* acLast() const { return NavigatorAction(TDataSetGridOptions::nbLast); }
    QAction* acInsert() const { return NavigatorAction(TDataSetGridOptions::nbInsert); }
    QAction* acDelete() const { return NavigatorAction(TDataSetGridOptions::nbDelete); }
    QAction* acEdit() const { return NavigatorAction(TDataSetGridOptions::nbEdit); }
    QAction* acPost() const { return NavigatorAction(TDataSetGridOptions::nbPost); }
    QAction* acCancel() const { return NavigatorAction(TDataSetGridOptions::nbCancel); }
    // Every action of the navigator (record buttons and custom buttons).
    QList<QAction*> NavigatorActions() const;

    // Columns of the named fields, with the fields' display labels, editable.
    static QList<TDataSetColumn> FieldColumns(const QStringList& AFieldNames);

    // The columns shown (a field name not among them is ignored by the calls below until it is).
    void SetColumns(const QList<TDataSetColumn>& AColumns);
    QList<TDataSetColumn> Columns() const { return FColumns; }
    // The column of a field among the declared columns (the view's columns are the model's); -1 when it is
    // not declared.
    int ColumnOf(const QString& AFieldName) const;
    void SetColumnHidden(const QString& AFieldName, bool AHidden = true);
    bool IsColumnHidden(const QString& AFieldName) const;
    void SetColumnDelegate(const QString& AFieldName, QAbstractItemDelegate* ADelegate);
    void SetColumnWidth(const QString& AFieldName, int AWidth);
    // Rows ordered by a column (hidden or not), by its values.
    void SortByField(const QString& AFieldName, Qt::SortOrder AOrder = Qt::AscendingOrder);
    // The column that takes the room left; the others fit their contents.
    void SetStretchField(const QString& AFieldName);
    // A band over the columns of the named fields, drawn in the header.
    void AddBand(const QString& ACaption, const QStringList& AFieldNames);
    // A sum under a column, in the footer: of the column's own values, or of another field of the rows
    // (the seconds under a column of time texts).
    void SetSummary(const QString& AFieldName, TSummaryText AText, const QString& ASumFieldName = QString());
    QString SummaryText(const QString& AFieldName) const;
    // Rows for which the predicate holds are drawn struck out (the rule of inactive records).
    void SetStrikeOut(TRowPredicate APredicate);
    // Rows whose Boolean field is true are drawn struck out.
    void SetStrikeOutField(const QString& AFieldName);
    // The row style that strikes out the rows for which the predicate holds (for views of their own).
    static std::function<QVariant(const TRowView&, int)> StrikeOutRowStyle(TRowPredicate APredicate);

    // Columns the header's menu does not offer.
    void SetCustomizationExcluded(const QStringList& AFieldNames) { FNotCustomizable = AFieldNames; }
    // The columns the header's menu offers now (shown or hidden).
    QStringList CustomizableFields() const;
    // The menu of a right click in the rows and of the navigator's menu button; none hides the button.
    void SetPopupMenu(QMenu* AMenu);
    QMenu* PopupMenu() const { return FPopupMenu; }
    QToolButton* MenuButton() const { return FMenuButton; }
    // A button of the window's own after the record buttons (its action is in NavigatorActions).
    QToolButton* AddCustomButton(const QIcon& AIcon, const QString& AHint, const QString& AObjectName = QString());

    void SetNavigatorButtons(int AButtons);
    void SetFindPanel(TDataSetGridOptions::TFindPanel AMode);
    void SetCompactFindPanel(bool AValue);
    void SetFindPanelVisible(bool AValue);
    void SetReadOnly(bool AValue);
    void SetEnterMovesToNextCell(bool AValue) { FOptions.EnterMovesToNextCell = AValue; }

    // The find panel filters the rows after a short pause in typing (each key restarts it), at once on Enter
    // or when emptied.
    static constexpr int FindPauseMs = 300;
    // The rows that a column fitted to its contents measures besides those in view.
    static constexpr int FitMeasuredRows = 100;
    // Typed text waits for the pause to filter the rows.
    bool FindPending() const;
    // Filters the rows by the find panel's text now.
    void ApplyFind();

    // The role that answers true on the new-item row: the row after the others in a grid that inserts (its
    // navigator shows Inserir), which is no row of the dataset until the user types into it; the cell
    // editor then opens on the row started, as the navigator's Inserir starts it.
    static constexpr int NewItemRowRole = Qt::UserRole + 16;
    bool HasNewItemRow() const;
    bool IsNewItemRow(const QModelIndex& AIndex) const;
    // The cell the view shows for a row of the dataset (1-based) and a column; invalid when not shown.
    QModelIndex ShownIndex(int ARecNo, int AColumn) const;

    // Puts the dataset on the row the view shows as current (the first row it shows when none is current);
    // false when the view shows no row (a find text hides them all): what a choice of the user opens.
    bool SelectShownRow();

    // The find panel of every grid, also for views of their own (the card lists).
    static QLineEdit* NewFindPanel(QWidget* AParent);

    // The action list of the window a widget stands in (the nearest one up its parents); none outside one.
    static TActionList* WindowActionList(const QWidget* AWidget);
    // Runs a handler of the grid's actions as the window's actions run (nothing while the window is busy;
    // errors to the central handler).
    void RunAction(const std::function<void()>& AProc) const;
    // The same for any control of a window (a navigator of a view of its own).
    static void RunWindowAction(const QWidget* AControl, const std::function<void()>& AProc);

    // What the navigator's buttons do (also for tests).
    void InsertRow();
    void DeleteRow();

    // The navigator's buttons and information panel from the dataset's state and the shown rows.
    void UpdateNavigator();
    // The summaries' texts from the rows the view shows now.
    void UpdateFooter();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    struct TBand
    {
        QString Caption;
        QStringList Fields;
    };
    struct TNavigatorEntry
    {
        TButton Button;
        QAction* Action;
        QToolButton* ToolButton;
    };

    void Build(const QList<TDataSetColumn>& AColumns);
    void BuildModels(const QList<TDataSetColumn>& AColumns);
    void BuildView();
    void EnableHeaderSorting();
    void ConnectCursor();
    void BuildNavigator();
    void AddRecordButtons();
    QToolButton* NewMenuButton();
    void ConnectFindPanel();
    void ConnectUpdates();
    void AddNavigatorButton(TButton AButton, const QString& AText, const QString& AName, int AIcon,
                            void (TDataSetGrid::*AProc)());
    void InsertNavigatorWidget(QWidget* AWidget);
    void ApplyColumnState();
    bool IsColumnHiddenAt(int AColumn) const;
    void FitBandsToCaptions();
    void ShowColumnsMenu(const QPoint& APosition);
    void MoveToShownRow(int AShownRow);
    int ShownPosition() const;
    bool IsCellEditor(QObject* AObject) const;
    // Insert and Ctrl+Delete, from the view or from a cell's editor: true when the key was one of them.
    bool RowKeyPressed(const QKeyEvent& AKey);
    void MoveToNextCell();
    QModelIndex StartNewRow(int AColumn);
    void NewItemRowReached(const QModelIndex& ACurrent);
    void First();
    void Prior();
    void Next();
    void Last();
    void EditRow();
    void PostRow();
    void CancelRow();

    TDataSet* FDataSet;
    TDataSetGridOptions FOptions;
    QList<TDataSetColumn> FColumns;
    QList<TBand> FBands;
    QStringList FHidden;
    QStringList FNotCustomizable;
    QHash<QString, QAbstractItemDelegate*> FDelegates;
    QHash<QString, int> FWidths;
    struct TSummary
    {
        QString FieldName;
        QString SumFieldName;
        TSummaryText Text;
    };
    QList<TSummary> FSummaries;
    QString FSortField;
    QString FStretchField;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
    TDataSetTableModel* FModel = nullptr;
    TDataSetGridProxy* FProxy = nullptr;
    TDataSetNewItemRowProxy* FNewItemRow = nullptr;
    QTableView* FView = nullptr;
    TBandedHeader* FHeader = nullptr;
    TGridFooter* FFooter = nullptr;
    QLineEdit* FFindPanel = nullptr;
    QTimer* FFindTimer = nullptr;
    QWidget* FNavigator = nullptr;
    QLabel* FInfo = nullptr;
    QToolButton* FMenuButton = nullptr;
    QMenu* FPopupMenu = nullptr;
    QList<TNavigatorEntry> FButtons;
    QList<QAction*> FCustomActions;
    TDataSetCursorSync* FSync = nullptr;
};
