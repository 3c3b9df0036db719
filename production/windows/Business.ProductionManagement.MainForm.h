#pragma once

#include "Base.MdiChildForm.h"
#include "Business.ProductionManagement.Dto.h"
#include "Zo.ObjectList.h"

#include <QVariant>

#include <functional>
#include <memory>

class IQuerying;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QSpinBox;
class QTabWidget;
class TDataSet;
class TManagementGrid;
class TProdOrdMainForm;

// The filters of production management as they stood on the screen when a load began.
struct TProductionManagementFilter
{
    int ProdOrdId = 0;
    QString ProdOrdTitle;
    QString PartnerName;
    // A status name ("Approved"); empty for "Todos".
    QString Status;
};

// "Gerenciamento da produção": for every order and every item, the time and cost expected against what
// the shop floor realized. The server answers one row per item; the order rows are summed here from them,
// and balance and completion of an order come from its sums (never an average of its items). Orders and
// items show in two tabs of banded read-only grids with a find panel over the visible columns, and each
// opens the order editor on the order or on the item.
//
// Rules that are easy to miss:
// - The status filter opens at "Aprovado" and sends the status name; a blank title or partner adds nothing.
//   The query is sorted by ProdOrdId.
// - An order row takes its order data from the first item row of that order; an empty date stays null and
//   a null sum counts as 0. Sums are 64-bit.
// - Cost columns and the "Custo" bands exist only for an employee with ManagesCosts, checked on every show:
//   without the right they are not in the grids' models at all (so the find panel cannot reach them), nor
//   offered for customisation.
// - Items are ordered by order number, then item code (7/001 before 12/001).
class TProductionManagementMainForm : public TBaseMdiChildForm
{
    Q_OBJECT

public:
    explicit TProductionManagementMainForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TProductionManagementMainForm")

    // The filters now (UI thread).
    TProductionManagementFilter CaptureFilter() const;
    static std::shared_ptr<IQuerying> BuildQuerying(const TProductionManagementFilter& AFilter);
    // Declares the order rows' fields (and creates the dataset); the window's cdsProdOrd.
    static void DeclareProdOrdFields(TDataSet& ADataSet);
    // The order rows summed from the item rows (the dataset emptied first; left on its first row).
    static void FillProdOrds(TDataSet& AProdOrds, const TObjectList<TProductionManagementDto>& AList);
    // The footer of a time column: SecondsToTimeText of the sum, 0 when it is not a number.
    static QString TimeSumText(const QVariant& ASum);
    // The footer of a cost column, "R$ ,0.00;-R$ ,0.00".
    static QString CostSumText(const QVariant& ASum);

    // Opens the order editor on the order with ASlug and, when AItemId is not 0, makes that item current
    // once the order has loaded; the editor shows at once (a child window of the main window).
    static TProdOrdMainForm* OpenProdOrdEditor(const QString& ASlug, int AItemId);

    QSpinBox* edtProdOrdId() const { return FProdOrdId; }
    QLineEdit* edtProdOrdTitle() const { return FProdOrdTitle; }
    QComboBox* cbxPartnerName() const { return FPartnerName; }
    QComboBox* cbxStatus() const { return FStatus; }
    QTabWidget* LayoutGroupTabs() const { return FTabs; }
    TDataSet* cdsProdOrd() const { return FProdOrds; }
    TDataSet* cdsProdOrdItem() const { return FProdOrdItems; }
    TManagementGrid* grdProdOrd() const { return FProdOrdGrid; }
    TManagementGrid* grdProdOrdItem() const { return FProdOrdItemGrid; }
    QAction* acLoadRecords() const { return FLoadRecords; }
    QAction* acViewProdOrd() const { return FViewProdOrd; }
    QAction* acViewProdOrdItem() const { return FViewProdOrdItem; }

    void acLoadRecordsExecute();
    void acViewProdOrdExecute();
    void acViewProdOrdItemExecute();

protected:
    void AfterConstruction() override;
    void showEvent(QShowEvent* AEvent) override;

private:
    void DeclareDataSets();
    void BuildLayout();
    void ApplyCostRight();

    QSpinBox* FProdOrdId = nullptr;
    QLineEdit* FProdOrdTitle = nullptr;
    QComboBox* FPartnerName = nullptr;
    QComboBox* FStatus = nullptr;
    QTabWidget* FTabs = nullptr;
    TDataSet* FProdOrds = nullptr;
    TDataSet* FProdOrdItems = nullptr;
    TManagementGrid* FProdOrdGrid = nullptr;
    TManagementGrid* FProdOrdItemGrid = nullptr;
    QMenu* FProdOrdMenu = nullptr;
    QMenu* FProdOrdItemMenu = nullptr;
    QAction* FLoadRecords = nullptr;
    QAction* FViewProdOrd = nullptr;
    QAction* FViewProdOrdItem = nullptr;
    bool FLoaded = false;
    int FCostRight = -1; // -1 until the first show, then 0 or 1
};
