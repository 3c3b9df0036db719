#pragma once

#include "Base.DataForm.Services.h"
#include "Business.MainDto.MultiRecord.BaseForm.h"
#include "Business.ProdOrd.Enums.h"

class QDateTimeEdit;
class QVBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSpinBox;
class QSplitter;
class QTabWidget;
class TCostAndPriceObserver;
class TDateEdit;
class TOperationMaskDto;
class TProdOrdAdditionalCostsFrame;
class TProdOrdCostAndPriceExpectedFrame;
class TProdOrdCostAndPriceRealizedFrame;
class TProdOrdData;
class TProdOrdItemsFrame;
class TProdOrdOperationsFrame;

// "Ordens de produção": the record window of production orders: the header (number, title, status,
// customer, delivery date, quantity, completion and the four dates), the manufacturing structure (items,
// their operations and additional costs) and the expected and realized cost and price. It reads orders
// through "/productionorders" and saves them as change sets through the generic record routes. The order's
// datasets, their new-row values, calculated fields and cost rules are its data (TProdOrdData,
// Business.ProdOrd.Data); the window lays them out, runs the actions and follows the data's signals.
//
// Rules that are easy to miss:
// - The status actions are offered only while the order is browsed and the window holds one: "Aprovar"
//   for a draft, "Concluir" and "Cancelar" for an approved order, "Estornar" for a completed or cancelled
//   one. The slug that a status change sends is read on the UI thread before its task starts.
// - Only a draft has an editable quantity and an editable expected panel.
// - Cost figures (the analysis tab, the additional costs, the operations' cost columns) show only for an
//   employee with ManagesCosts.
// - Importing a mask replaces the item's operations only after the mask was read, and never over a
//   finished operation; the order is not saved by it.
class TProdOrdMainForm : public TMainDtoMultiRecordBaseForm
{
    Q_OBJECT

public:
    explicit TProdOrdMainForm(QWidget* AOwner = nullptr);
    ~TProdOrdMainForm() override;
    VW_CLASS_NAME("TProdOrdMainForm")

    // Opens the order with ASlug and, once it has loaded, makes the item with AItemId current (nothing
    // moves when the order has no such item); AOnAfterLocate runs at the end either way.
    void OpenForFindBySlugAndLocateItem(const QString& ASlug, int AItemId, TProc AOnAfterLocate = {});
    // Makes the item (of the loaded order) or the operation (of the current item) with the Id current;
    // false when there is none.
    bool LocateItem(int AItemId);
    bool LocateOperation(int AOperationId);

    // What the status actions are, given the order's status, the state of the order dataset and how many
    // orders it holds.
    struct TStatusActionsState
    {
        bool Approve = false;
        bool Complete = false;
        bool Cancel = false;
        bool Revoke = false;
    };
    static TStatusActionsState StatusActionsFor(TProdOrdStatusEnum AStatus, TDataSetState AState, int ARecordCount);
    // "Ordens de produção", followed by " (OP: %d)" once the order has an Id.
    static QString CaptionFor(int AProdOrdId);
    // What a total quantity or time shows when it cannot be computed.
    static QString OutOfRangeText();

    TProdOrdData* Data() const { return FData; }
    TProdOrdStatusEnum GetStatus() const;
    double GetProdOrdExpectedCostValue() const;
    double GetProdOrdRealizedCostValue() const;
    // "%s - %s" of the current item's qualified code and title.
    QString GetItemDescription() const;

    // The operations menu.
    void ImportProductionMask();
    void ExportProductionMask();
    void ReopenOperation();
    // Replaces the current item's operations with the mask's (the import's last step).
    void InsertOperationsFromMask(const TOperationMaskDto& AMask);

    void UpdateCostVisibility();

    // The data function of the two print actions: the order read again by its slug, and with
    // ASelectedItemOnly only the item with AItemId kept. Both values are read on the UI thread; the
    // function runs on a worker.
    static TReportDataFunc NewPrintDataFunc(const QString& ASlug, int AItemId, bool ASelectedItemOnly);

    TObjectDataSet* odsProdOrdItem() const;
    TObjectDataSet* odsProdOrdItemOperation() const;
    TObjectDataSet* odsProdOrdItemCost() const;
    TDataSet* cdsJobTypes() const;
    TDataSet* cdsJobResources() const;
    // The active customers that the customer drop-down offers.
    TDataSet* cdsCustomers() const;
    TCostAndPriceObserver* Observer() const;

    TProdOrdItemsFrame* ItemsFrame() const { return FItemsFrame; }
    TProdOrdOperationsFrame* OperationsFrame() const { return FOperationsFrame; }
    TProdOrdAdditionalCostsFrame* AdditionalCostsFrame() const { return FCostsFrame; }
    TProdOrdCostAndPriceExpectedFrame* ExpectedFrame() const { return FExpectedFrame; }
    TProdOrdCostAndPriceRealizedFrame* RealizedFrame() const { return FRealizedFrame; }

    QAction* acApproveOrder() const { return FApprove; }
    QAction* acCompleteOrder() const { return FComplete; }
    QAction* acCancelOrder() const { return FCancelOrder; }
    QAction* acRevokeOrder() const { return FRevoke; }
    QAction* acPrintAllItems() const { return FPrintAll; }
    QAction* acPrintSelectedItem() const { return FPrintSelected; }

    QLineEdit* edtTitle() const { return FTitle; }
    QLabel* lblStatus() const { return FStatus; }
    QLabel* lblStatusPicture() const { return FStatusPicture; }
    QComboBox* cbxPartnerName() const { return FPartnerName; }
    TDateEdit* edtDeliveryDate() const { return FDeliveryDate; }
    QSpinBox* edtQuantity() const { return FQuantity; }
    QProgressBar* pbCompletionPercent() const { return FCompletion; }
    QTabWidget* LayoutGroupTabs() const { return FTabs; }
    QWidget* tabStructure() const { return FStructureTab; }
    QWidget* tabCostAndPrice() const { return FCostTab; }
    QWidget* LayoutGroupCosts() const { return FCostsGroup; }

    // Refuses, with one message, a save of items or operations that hold stored values their editors
    // cannot take (a quantity below 1, a negative time) until they are changed.
    void acSaveExecute() override;

protected:
    void Initialize() override;
    void FormCreate() override;
    void UpdateActionsState(TDataSetState AState) override;
    bool UseWaitDialog() override { return true; }
    void LoadLookupRecords() override;
    void DoAfterNew() override;
    void showEvent(QShowEvent* AEvent) override;
    // The items with a quantity below 1 and the operations with a negative time.
    QStringList StoredListValuesOutOfRange() const override;

private:
    void BuildLayout();
    void BuildNumberTitleAndStatus(QVBoxLayout* ARoot);
    void BuildCustomerAndQuantity(QVBoxLayout* ARoot);
    void BuildDates(QVBoxLayout* ARoot);
    void BuildTabs(QVBoxLayout* ARoot);
    QWidget* NewStructurePage();
    QWidget* NewCostAndPricePage();
    void BuildFrames();
    void BuildActions();
    // The quantity reaches the order as it is typed; a refused quantity puts the editor back.
    void CommitQuantityAsTyped();
    void OrderLoaded();
    void SetInitialCostValues();
    void RefreshStatusPicture();
    void FillCustomerNames();
    void ExecuteStatusChange(const QString& AQuestion, const QString& ASuccess, void (*ARoutine)(const QString&));
    void PrintOrder(bool ASelectedItemOnly);
    void LayoutGroupContentTabChanged();

    TProdOrdData* FData = nullptr;

    TProdOrdItemsFrame* FItemsFrame = nullptr;
    TProdOrdOperationsFrame* FOperationsFrame = nullptr;
    TProdOrdAdditionalCostsFrame* FCostsFrame = nullptr;
    TProdOrdCostAndPriceExpectedFrame* FExpectedFrame = nullptr;
    TProdOrdCostAndPriceRealizedFrame* FRealizedFrame = nullptr;

    QAction* FApprove = nullptr;
    QAction* FComplete = nullptr;
    QAction* FCancelOrder = nullptr;
    QAction* FRevoke = nullptr;
    QAction* FPrintAll = nullptr;
    QAction* FPrintSelected = nullptr;

    QLineEdit* FTitle = nullptr;
    QLabel* FStatus = nullptr;
    QLabel* FStatusPicture = nullptr;
    QComboBox* FPartnerName = nullptr;
    TDateEdit* FDeliveryDate = nullptr;
    QSpinBox* FQuantity = nullptr;
    QProgressBar* FCompletion = nullptr;
    QList<QDateTimeEdit*> FDates;
    QTabWidget* FTabs = nullptr;
    QWidget* FStructureTab = nullptr;
    QWidget* FCostTab = nullptr;
    QSplitter* FSplitter = nullptr;
    QWidget* FCostsGroup = nullptr;
    QWidget* FExpectedPanel = nullptr;
    QWidget* FRealizedPanel = nullptr;
};
