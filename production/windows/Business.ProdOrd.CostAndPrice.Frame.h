#pragma once

#include "Base.LayoutFrame.h"
#include "Business.ProdOrd.CostAndPrice.Observer.h"
#include "Zo.DataSet.Links.h"
#include "Zo.DataSet.h"

#include <QPointer>

#include <functional>

class QGridLayout;
class QLabel;
class TCostAndPriceMoneyEdit;
class TCostAndPriceNumberEdit;
class TCostAndPricePercentEdit;
class TProdOrdCostAndPriceChartFrame;

// The quantity and the fifteen values of a cost and price panel: percent, unitary and total value of the
// sale price, the cost, the fixed and variable expenses and the profit margin.
struct TCostAndPriceValues
{
    int Quantity = 1;
    double PricePercent = 0.0;
    double PriceUnitaryValue = 0.0;
    double PriceTotalValue = 0.0;
    double CostPercent = 0.0;
    double CostUnitaryValue = 0.0;
    double CostTotalValue = 0.0;
    double FixedExpensePercent = 0.0;
    double FixedExpenseUnitaryValue = 0.0;
    double FixedExpenseTotalValue = 0.0;
    double VariableExpensePercent = 0.0;
    double VariableExpenseUnitaryValue = 0.0;
    double VariableExpenseTotalValue = 0.0;
    double ProfitMarginPercent = 0.0;
    double ProfitMarginUnitaryValue = 0.0;
    double ProfitMarginTotalValue = 0.0;
};

// The base of the two cost and price panels of the order editor ("Projetado" and "Realizado"). It listens
// to the editor's cost and price hub (all six kinds; each handler is empty here), keeps its values with a
// one-record display dataset (cdsData) that its edits show, and draws the pie of the shares.
//
// Rules that are easy to miss:
// - Values change only inside ExecuteSettingValue (ResetValues aside): a step that starts while another
//   runs is dropped, which keeps the panel's own writes (the display's price, the order's percents) from
//   coming back as new input. A step that fails restores the values that the display still shows and the
//   failure is swallowed: no message, nothing half-changed.
// - The three percent edits of fixed expense, variable expense and profit margin edit the order's fields
//   ("FixedExpensePercent", "VariableExpensePercent", "ProfitMarginPercent") directly; the editor tells the
//   hub, and the panel answers through its handlers. Every other edit shows the display dataset.
// - Eleven edits are always read-only; the price total and the three percent edits follow ReadOnly.
// - The panel registers itself with the hub when it is made; it leaves the hub when it is destroyed.
class TProdOrdCostAndPriceFrame : public TBaseLayoutFrame,
                                  public ICostAndPriceQuantityListener,
                                  public ICostAndPriceExpectedCostListener,
                                  public ICostAndPriceRealizedCostListener,
                                  public ICostAndPriceProfitMarginPercentListener,
                                  public ICostAndPriceFixedExpenseListener,
                                  public ICostAndPriceVariableExpenseListener
{
    Q_OBJECT

public:
    // The panel fills AHostPanel (set to 650 x 170 at first); the order dataset and the hub are not owned.
    TProdOrdCostAndPriceFrame(QWidget* AHostPanel, TDataSet* AProdOrdDataSet, TCostAndPriceObserver* AObserver);
    ~TProdOrdCostAndPriceFrame() override;
    QString ClassName() const override { return QStringLiteral("TProdOrdCostAndPriceFrame"); }

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);
    bool IsSettingValue() const { return FIsSettingValue; }
    const TCostAndPriceValues& Values() const { return FValues; }

    // The six listener operations: nothing in the base.
    void OnChangeQuantity(int AQuantity, double AExpectedTotalCost) override;
    void OnChangeExpectedCostValue(double AValue) override;
    void OnChangeRealizedCostValue(double AValue) override;
    void OnChangeProfitMarginPercent(double AValue) override;
    void OnChangeFixedExpensePercent(double AValue) override;
    void OnChangeVariableExpensePercent(double AValue) override;

    // Applies ReadOnly again (the read-only colour depends on the skin).
    void SkinChanged(TSkinNameEnum ASkin) override;

    TDataSet* cdsData() const { return FData; }
    TDataSet* ProdOrdDataSet() const { return FProdOrd; }
    TProdOrdCostAndPriceChartFrame* ChartFrame() const { return FChart; }
    QWidget* ChartPanel() const { return FChartPanel; }

    TCostAndPriceMoneyEdit* edtPriceUnitaryValue() const { return FPriceUnitary; }
    TCostAndPriceMoneyEdit* edtPriceTotalValue() const { return FPriceTotal; }
    TCostAndPricePercentEdit* edtPricePercent() const { return FPricePercent; }
    TCostAndPriceMoneyEdit* edtCostUnitaryValue() const { return FCostUnitary; }
    TCostAndPriceMoneyEdit* edtCostTotalValue() const { return FCostTotal; }
    TCostAndPricePercentEdit* edtCostPercent() const { return FCostPercent; }
    TCostAndPriceMoneyEdit* edtFixedExpenseUnitaryValue() const { return FFixedUnitary; }
    TCostAndPriceMoneyEdit* edtFixedExpenseTotalValue() const { return FFixedTotal; }
    TCostAndPricePercentEdit* edtFixedExpensePercent() const { return FFixedPercent; }
    TCostAndPriceMoneyEdit* edtVariableExpenseUnitaryValue() const { return FVariableUnitary; }
    TCostAndPriceMoneyEdit* edtVariableExpenseTotalValue() const { return FVariableTotal; }
    TCostAndPricePercentEdit* edtVariableExpensePercent() const { return FVariablePercent; }
    TCostAndPriceMoneyEdit* edtProfitMarginUnitaryValue() const { return FProfitUnitary; }
    TCostAndPriceMoneyEdit* edtProfitMarginTotalValue() const { return FProfitTotal; }
    TCostAndPricePercentEdit* edtProfitMarginPercent() const { return FProfitPercent; }
    // The hint pictures of the five rows, from the top; their tool tips are the screen tips.
    QList<QLabel*> HintPictures() const { return FHints; }

protected:
    // One recalculation: see the class comment. The step, then the unitary values, the chart and the
    // display.
    void ExecuteSettingValue(const std::function<void()>& AStep);
    // Each unitary value: its total divided by the quantity (0 for a quantity of 0 or less), cut.
    void CalculateUnitaryValues();
    // The chart shows only while the cost total is greater than 0.
    void UpdateChart();
    // Quantity 1 and every value 0, under the guard.
    void ResetValues();
    void WriteDisplayValues();
    void ReadDisplayValues();
    // Binds the three percent edits of fixed, variable and profit to the fields of the same names in
    // ADataSet (the order at first).
    void BindPercentEdits(TDataSet* ADataSet);
    // The display's price field was changed by the user (the price total edit); nothing in the base.
    virtual void PriceTotalValueChanged(double) {}

    TCostAndPriceValues FValues;

private:
    void BuildLayout();
    void ApplyReadOnly();
    void ShowValues();
    void PriceTotalEditFinished();

    QPointer<TDataSet> FProdOrd;
    TDataSet* FData = nullptr;
    bool FReadOnly = false;
    bool FIsSettingValue = false;

    QWidget* FChartPanel = nullptr;
    TProdOrdCostAndPriceChartFrame* FChart = nullptr;
    TCostAndPriceMoneyEdit* FPriceUnitary = nullptr;
    TCostAndPriceMoneyEdit* FPriceTotal = nullptr;
    TCostAndPricePercentEdit* FPricePercent = nullptr;
    TCostAndPriceMoneyEdit* FCostUnitary = nullptr;
    TCostAndPriceMoneyEdit* FCostTotal = nullptr;
    TCostAndPricePercentEdit* FCostPercent = nullptr;
    TCostAndPriceMoneyEdit* FFixedUnitary = nullptr;
    TCostAndPriceMoneyEdit* FFixedTotal = nullptr;
    TCostAndPricePercentEdit* FFixedPercent = nullptr;
    TCostAndPriceMoneyEdit* FVariableUnitary = nullptr;
    TCostAndPriceMoneyEdit* FVariableTotal = nullptr;
    TCostAndPricePercentEdit* FVariablePercent = nullptr;
    TCostAndPriceMoneyEdit* FProfitUnitary = nullptr;
    TCostAndPriceMoneyEdit* FProfitTotal = nullptr;
    TCostAndPricePercentEdit* FProfitPercent = nullptr;
    QList<QLabel*> FHints;
    QList<QPointer<TFieldLink>> FPercentLinks;
};
