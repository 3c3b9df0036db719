#pragma once

#include "Base.Frame.h"
#include "Business.ProdOrd.Enums.h"
#include "Zo.DataSet.h"

#include <QPointer>

#include <functional>

class QMenu;
class QToolButton;
class TDataSetGrid;
class TGridFooter;
class TOperationRows;
class TProdOrdPickListDelegate;

// The operations of the selected order item (the routing): a grid whose header carries the bands "Operação" (sequence, job type,
// job resource), "Tempo" (setup and unitary time as texts, the totals), "Detalhes" (remarks, batch
// transfer, finished) and "Valor de custo" (per hour, unitary, total), with the footer sums, and the
// operations menu (import a mask, export the operations as a mask, reopen the selected operation), opened
// from the grid or from the navigator's custom button.
//
// Rules that are easy to miss:
// - The drop-downs, the struck-out rows and the time sums are those of operation rows
//   (SetUpOperationRowsGrid); both drop-downs offer active rows whenever they are open.
// - The cost band shows only for an employee with ManagesCosts (read once, when the frame is made).
// - The menu's entries are enabled when it opens (MenuStateFor).
class TProdOrdOperationsFrame : public TBaseFrame
{
    Q_OBJECT

public:
    using TProc = std::function<void()>;

    // AOperations are the rows shown, with their pick lists (not owned).
    TProdOrdOperationsFrame(QWidget* AOwner, TDataSet* AProdOrdDataSet, TDataSet* AItemDataSet,
                            TOperationRows* AOperations, TProc AImportMask, TProc AExportMask, TProc AReopenOperation);
    QString ClassName() const override { return QStringLiteral("TProdOrdOperationsFrame"); }

    struct TMenuState
    {
        bool Import = false;
        bool Export = false;
        bool Reopen = false;
    };
    // Import while the order is edited with at least one item; export while it is browsed and the item
    // has operations; reopen while it is browsed, the item has operations, the selected operation is
    // finished and the order is approved.
    static TMenuState MenuStateFor(TDataSetState AOrderState, int AItemCount, bool AItemHasOperations,
                                   bool AOperationFinished, TProdOrdStatusEnum AStatus);
    // The state of now, from the datasets.
    TMenuState CurrentMenuState() const;
    // Enables the entries from CurrentMenuState (done whenever the menu opens).
    void UpdateMenuState();

    // The footer's texts, by field name of the column under which they stand.
    QString FooterText(const QString& AFieldName) const;
    bool CostColumnsVisible() const { return FCostColumnsVisible; }

    TDataSetGrid* grdOperations() const { return FGrid; }
    TGridFooter* Footer() const;
    QMenu* popOperations() const { return FMenu; }
    QToolButton* btOperationsMenu() const { return FMenuButton; }
    QAction* acImportOperations() const { return FImport; }
    QAction* acExportOperations() const { return FExport; }
    QAction* acReopenOperation() const { return FReopen; }
    TProdOrdPickListDelegate* JobTypeDelegate() const { return FJobTypeDelegate; }
    TProdOrdPickListDelegate* JobResourceDelegate() const { return FJobResourceDelegate; }

private:
    QPointer<TDataSet> FProdOrd;
    QPointer<TDataSet> FItems;
    QPointer<TDataSet> FOperations;
    TDataSetGrid* FGrid = nullptr;
    QMenu* FMenu = nullptr;
    QToolButton* FMenuButton = nullptr;
    QAction* FImport = nullptr;
    QAction* FExport = nullptr;
    QAction* FReopen = nullptr;
    TProdOrdPickListDelegate* FJobTypeDelegate = nullptr;
    TProdOrdPickListDelegate* FJobResourceDelegate = nullptr;
    bool FCostColumnsVisible = false;
};
