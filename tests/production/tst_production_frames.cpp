// The cost and price panels of the order editor over a small order dataset that tells the hub what changed,
// as the editor does: forward and backward pricing, refusals and their restores, the realized panel, the
// unitary values and the pie. Screenshots of both panels go to the build tree (screenshots/).
#include "Business.ProdOrd.CostAndPrice.Chart.Frame.h"
#include "Business.ProdOrd.CostAndPrice.Edits.h"
#include "Business.ProdOrd.CostAndPrice.Expected.Frame.h"
#include "Business.ProdOrd.CostAndPrice.Functions.h"
#include "Business.ProdOrd.CostAndPrice.Realized.Frame.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Zo.DataSet.h"
#include "Zo.Skin.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>

#ifndef VW_SCREENSHOT_DIR
// Fallback for builds that do not define the macro: a relative path, so the images land under the
// directory the test is started from.
#define VW_SCREENSHOT_DIR "screenshots"
#endif

namespace {

using TCF = TCostAndPriceFunctions;

// A recording listener registered after the panels: what the hub delivered, in order.
class TSpyListener : public ICostAndPriceProfitMarginPercentListener,
                     public ICostAndPriceFixedExpenseListener,
                     public ICostAndPriceVariableExpenseListener,
                     public ICostAndPriceQuantityListener
{
public:
    // One shared list for the four callbacks, so a single comparison checks both the values and
    // the order of delivery. The doubles go through arg() in its default format, which turns 35.0
    // into "P=35".
    QStringList Log;
    void OnChangeProfitMarginPercent(double AValue) override { Log.append(QStringLiteral("P=%1").arg(AValue)); }
    void OnChangeFixedExpensePercent(double AValue) override { Log.append(QStringLiteral("F=%1").arg(AValue)); }
    void OnChangeVariableExpensePercent(double AValue) override { Log.append(QStringLiteral("V=%1").arg(AValue)); }
    // The cost that comes with the quantity is left out of the log; an entry holds just the
    // quantity as it was sent, before a panel corrected it.
    void OnChangeQuantity(int AQuantity, double) override { Log.append(QStringLiteral("Q=%1").arg(AQuantity)); }
};

// The order as the editor keeps it: one row with the fields the panels read and write, the calculated
// approval price, and the notifications that the editor sends when a field changes.
struct TOrderFixture
{
    // The panels get the addresses of Order and Observer, and the field handlers below capture
    // this, so a fixture has to stay where it was built and must not be copied.
    TDataSet Order;
    TCostAndPriceObserver Observer;
    // Sent along with each quantity notification. It is read when the field changes, so a test can
    // set it any time before it types a quantity.
    double ExpectedCost = 0.0;

    TOrderFixture()
    {
        Order.setObjectName(QStringLiteral("odsMaster"));
        Order.AddFieldDef(QStringLiteral("Quantity"), ftInteger);
        Order.AddFieldDef(QStringLiteral("ApprovalCost"), ftFloat);
        Order.AddFieldDef(QStringLiteral("ProfitMarginPercent"), ftFloat);
        Order.AddFieldDef(QStringLiteral("FixedExpensePercent"), ftFloat);
        Order.AddFieldDef(QStringLiteral("VariableExpensePercent"), ftFloat);
        Order.AddFieldDef(QStringLiteral("ApprovalPrice"), ftFloat, 0, fkCalculated);
        // The approval price is derived from the stored row and never written by a test. With a
        // cost of 1000 and percents 20, 10 and 5 the cost share is 65, so the price is 1000 / 0.65
        // = 1538.461538; with no approval cost it comes out as 0.
        Order.OnCalcFields = [](TDataSet& ADataSet) {
            ADataSet.FieldByName("ApprovalPrice")
                .SetAsFloat(TCF::CalculatePriceTotalValue(ADataSet.FieldByName("ApprovalCost").AsFloat(),
                                                          TCF::PricePercent,
                                                          ADataSet.FieldByName("FixedExpensePercent").AsFloat(),
                                                          ADataSet.FieldByName("VariableExpensePercent").AsFloat(),
                                                          ADataSet.FieldByName("ProfitMarginPercent").AsFloat()));
        };
        Order.CreateDataSet();
        // From here on a write to one of these four fields runs straight through the hub into the
        // panels, before SetAsInteger, SetAsFloat or SetValue returns. ApprovalCost has no
        // handler, so a change to it is not announced.
        Order.FieldByName("Quantity").OnChange = [this](TField& AField) {
            Observer.NotifyQuantityListeners(AField.AsInteger(), ExpectedCost);
        };
        Order.FieldByName("ProfitMarginPercent").OnChange = [this](TField& AField) {
            Observer.NotifyProfitMarginPercentListeners(AField.AsFloat());
        };
        Order.FieldByName("FixedExpensePercent").OnChange = [this](TField& AField) {
            Observer.NotifyFixedExpensePercentListeners(AField.AsFloat());
        };
        Order.FieldByName("VariableExpensePercent").OnChange = [this](TField& AField) {
            Observer.NotifyVariableExpensePercentListeners(AField.AsFloat());
        };
    }

    // A stored order (loaded without notifications, as a load is).
    void Load(int AQuantity, double AProfit, double AFixed, double AVariable, double AApprovalCost = 0.0)
    {
        // Drops the previous order, so a second Load in the same test, as in realizedPanel, still
        // leaves a single row.
        Order.EmptyDataSet();
        Order.DisableControls();
        // The handlers wait in locals while the row is filled. Left in place, they would announce
        // a half-filled order: the quantity would go out while the percents were still unset.
        const auto quantity = std::move(Order.FieldByName("Quantity").OnChange);
        const auto profit = std::move(Order.FieldByName("ProfitMarginPercent").OnChange);
        const auto fixed = std::move(Order.FieldByName("FixedExpensePercent").OnChange);
        const auto variable = std::move(Order.FieldByName("VariableExpensePercent").OnChange);
        Order.Append();
        Order.FieldByName("Quantity").SetAsInteger(AQuantity);
        Order.FieldByName("ProfitMarginPercent").SetAsFloat(AProfit);
        Order.FieldByName("FixedExpensePercent").SetAsFloat(AFixed);
        Order.FieldByName("VariableExpensePercent").SetAsFloat(AVariable);
        Order.FieldByName("ApprovalCost").SetAsFloat(AApprovalCost);
        // Post returns the row to dsBrowse, the state that later checks use as proof that a panel
        // did not touch the order. The handlers come back only after it.
        Order.Post();
        Order.FieldByName("Quantity").OnChange = quantity;
        Order.FieldByName("ProfitMarginPercent").OnChange = profit;
        Order.FieldByName("FixedExpensePercent").OnChange = fixed;
        Order.FieldByName("VariableExpensePercent").OnChange = variable;
        Order.EnableControls();
    }

    double Field(const char* AName) const { return Order.FieldByName(QLatin1String(AName)).AsFloat(); }
    // What the user typing into an editor bound to the field does.
    void Type(const char* AName, const QVariant& AValue)
    {
        // The edit is opened once and not posted here, so several calls in a row, such as quantity
        // 0 and then 2, work on the same open edit.
        if (!Order.IsEditing())
            Order.Edit();
        Order.FieldByName(QLatin1String(AName)).SetValue(AValue);
    }
};

// Filled by position from brace lists, so the order of the members matters: {65, 1538.461538,
// 153.846153, 76.923076, 307.692307, 20} reads as cost share, price, fixed, variable, profit and
// profit percent.
struct TExpectedValues
{
    double CostPercent, Price, Fixed, Variable, Profit, ProfitPercent;
};

// QCOMPARE on doubles allows a relative difference of about 1e-12, so the expected values must
// carry all six decimals as cut, not rounded. A failed comparison returns from this helper; the
// calling test is marked as failed but runs on.
void CompareValues(const TCostAndPriceValues& AValues, const TExpectedValues& AExpected)
{
    QCOMPARE(AValues.CostPercent, AExpected.CostPercent);
    QCOMPARE(AValues.PriceTotalValue, AExpected.Price);
    QCOMPARE(AValues.FixedExpenseTotalValue, AExpected.Fixed);
    QCOMPARE(AValues.VariableExpenseTotalValue, AExpected.Variable);
    QCOMPARE(AValues.ProfitMarginTotalValue, AExpected.Profit);
    QCOMPARE(AValues.ProfitMarginPercent, AExpected.ProfitPercent);
}

// Writes the pie as "label=value" in slice order, for example "C=65". One list comparison then
// covers which slices exist, their order and their values, and a share without a slice shows up as
// a missing entry.
QStringList SliceTexts(TProdOrdCostAndPriceChartFrame* AChart)
{
    QStringList texts;
    for (QPieSlice* slice : AChart->Series()->slices())
        texts.append(QStringLiteral("%1=%2").arg(slice->label()).arg(slice->value()));
    return texts;
}

} // namespace

// Each test builds its own fixture and panels, so no order data passes from one test to the next.
// Qt Test runs the private slots and pairs a slot with its _data function by name.
class TestProductionFrames : public TWindowTestBase
{
    Q_OBJECT

    struct TPanels
    {
        QWidget* Host = nullptr;
        TProdOrdCostAndPriceExpectedFrame* Expected = nullptr;
        TProdOrdCostAndPriceRealizedFrame* Realized = nullptr;
    };

    // Both panels side by side in their groups, as the editor's tab holds them.
    TPanels MakePanels(TOrderFixture& AFixture)
    {
        TPanels panels;
        panels.Host = new QWidget();
        panels.Host->setObjectName(QStringLiteral("tabCostAndPrice"));
        auto* row = new QHBoxLayout(panels.Host);
        auto* expectedGroup = new QGroupBox(QStringLiteral("Projetado"), panels.Host);
        auto* realizedGroup = new QGroupBox(QStringLiteral("Realizado"), panels.Host);
        row->addWidget(expectedGroup);
        row->addWidget(realizedGroup);
        // The frames are created inside plain holder widgets. A layout built with a group as its
        // parent is installed on that group and owned by it, so the pointer need not be kept.
        auto* expectedPanel = new QWidget(expectedGroup);
        auto* realizedPanel = new QWidget(realizedGroup);
        (new QVBoxLayout(expectedGroup))->addWidget(expectedPanel);
        (new QVBoxLayout(realizedGroup))->addWidget(realizedPanel);
        panels.Expected =
            TBaseFrame::Create<TProdOrdCostAndPriceExpectedFrame>(expectedPanel, &AFixture.Order, &AFixture.Observer);
        panels.Realized =
            TBaseFrame::Create<TProdOrdCostAndPriceRealizedFrame>(realizedPanel, &AFixture.Order, &AFixture.Observer);
        // The realized side is read-only from the start; readOnlyEdits counts on this when it
        // expects no editable field there.
        panels.Realized->SetReadOnly(true);
        TrackWindow(panels.Host);
        panels.Host->show();
        return panels;
    }

private slots:
    void forwardValuesAfterSetInitialValues()
    {
        TOrderFixture fixture;
        fixture.Load(1, 20, 10, 5);
        TPanels panels = MakePanels(fixture);
        // The arguments are quantity, total cost, profit, fixed and variable percent. The call
        // gives the panel its starting point directly, without going through the order fields.
        panels.Expected->SetInitialValues(1, 1000.0, 20, 10, 5);
        // Forward pricing: 100 - 20 - 10 - 5 leaves 65 for the cost, so the price is 1000 / 0.65 =
        // 1538.461538. The parts are 10, 5 and 20 percent of it, cut to six decimals: 153.8461538
        // becomes 153.846153.
        CompareValues(panels.Expected->Values(), {65, 1538.461538, 153.846153, 76.923076, 307.692307, 20});
        QCOMPARE(panels.Expected->Values().PricePercent, 100.0);
        // The display dataset holds the same values, and the edits show them rounded.
        QCOMPARE(panels.Expected->cdsData()->FieldByName("PriceTotalValue").AsFloat(), 1538.461538);
        QCOMPARE(panels.Expected->cdsData()->FieldByName("CostPercent").AsFloat(), 65.0);
        QCOMPARE(panels.Expected->edtPriceTotalValue()->text(), QStringLiteral("R$ 1.538,46"));
        QCOMPARE(panels.Expected->edtCostPercent()->text(), QStringLiteral("65,00%"));
        QCOMPARE(panels.Expected->edtProfitMarginPercent()->text(), QStringLiteral("20,00%"));
        QCOMPARE(panels.Expected->edtFixedExpenseTotalValue()->text(), QStringLiteral("R$ 153,85"));
        // The order was not touched.
        QCOMPARE(fixture.Order.State(), dsBrowse);
    }

    // A new percent typed into the order: refused ones put the panel's percent back into the order field and
    // change nothing; accepted ones price forward again.
    void percentChanges_data()
    {
        // The price column holds the price expected after typing. Refused rows repeat the opening
        // price of 1538.461538, because a refusal must leave it alone.
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("price");
        // The limit for a percent is what keeps at least 1 point for the cost: with fixed 10 and
        // variable 5 the profit may reach 100 - 10 - 5 - 1 = 84.
        QTest::newRow("profit 85 above 84") << "ProfitMarginPercent" << 85.0 << false << 1538.461538;
        // The limit itself is accepted: a cost share of 1 gives 1000 / 0.01 = 100000.
        QTest::newRow("profit 84 at the limit") << "ProfitMarginPercent" << 84.0 << true << 100000.0;
        // A negative margin is a valid sale at a loss: the cost share grows to 95 and the price
        // falls to 1000 / 0.95. The two expenses, by contrast, are refused below 0.
        QTest::newRow("profit -10") << "ProfitMarginPercent" << -10.0 << true << 1052.631578;
        QTest::newRow("fixed -1") << "FixedExpensePercent" << -1.0 << false << 1538.461538;
        // Same rule seen from the fixed expense: 100 - 20 - 5 - 1 = 74.
        QTest::newRow("fixed 75 above 74") << "FixedExpensePercent" << 75.0 << false << 1538.461538;
        QTest::newRow("fixed 0") << "FixedExpensePercent" << 0.0 << true << 1333.333333;
        QTest::newRow("variable -0.5") << "VariableExpensePercent" << -0.5 << false << 1538.461538;
        // For the variable expense the limit is 100 - 20 - 10 - 1 = 69, so half a point over it is
        // already refused.
        QTest::newRow("variable 69.5 above 69") << "VariableExpensePercent" << 69.5 << false << 1538.461538;
        QTest::newRow("variable 15") << "VariableExpensePercent" << 15.0 << true << 1818.181818;
    }
    void percentChanges()
    {
        QFETCH(QString, field);
        QFETCH(double, typed);
        QFETCH(bool, accepted);
        QFETCH(double, price);
        TOrderFixture fixture;
        fixture.Load(1, 20, 10, 5);
        TPanels panels = MakePanels(fixture);
        panels.Expected->SetInitialValues(1, 1000.0, 20, 10, 5);
        // Read through the field name of the row, since any of the three percents may be under
        // test. The temporary from toLatin1() lives until the end of the statement, which is long
        // enough for the call.
        const double before = fixture.Field(field.toLatin1().constData());
        const TCostAndPriceValues old = panels.Expected->Values();

        // The whole round trip happens inside this call: field handler, hub, panel and, for a
        // refusal, the write of the old percent back into the same field. The results can be
        // checked at once, without an event loop.
        fixture.Type(field.toLatin1().constData(), typed);

        QCOMPARE(fixture.Field(field.toLatin1().constData()), accepted ? typed : before);
        QCOMPARE(panels.Expected->Values().PriceTotalValue, price);
        QCOMPARE(panels.Expected->cdsData()->FieldByName("PriceTotalValue").AsFloat(), price);
        if (!accepted) {
            QCOMPARE(panels.Expected->Values().CostPercent, old.CostPercent);
            QCOMPARE(panels.Expected->Values().ProfitMarginTotalValue, old.ProfitMarginTotalValue);
        }
        // Both guards must be down again on either path. One left up would make the panel or the
        // hub treat the next real change as an echo.
        QVERIFY(!panels.Expected->IsSettingValue());
        QVERIFY(!fixture.Observer.IsNotifying());
    }

    // Typed into the edit itself: the refused margin shows the previous value again.
    void refusedPercentShowsAgainInTheEdit()
    {
        TOrderFixture fixture;
        fixture.Load(1, 20, 10, 5);
        TPanels panels = MakePanels(fixture);
        panels.Expected->SetInitialValues(1, 1000.0, 20, 10, 5);
        TCostAndPricePercentEdit* edit = panels.Expected->edtProfitMarginPercent();
        edit->setFocus();
        edit->selectAll();
        // The selected text is replaced as a whole, and Return commits it, so the order receives
        // 85, one point above the limit of 84.
        QTest::keyClicks(edit, "85");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(fixture.Field("ProfitMarginPercent"), 20.0);
        // The order field ends at the value it had before typing, yet the edit must drop the typed
        // 85 and show the formatted old percent.
        QCOMPARE(edit->text(), QStringLiteral("20,00%"));
        QCOMPARE(panels.Expected->Values().PriceTotalValue, 1538.461538);

        // A refusal must not block the next entry: 30 leaves a cost share of 55, and 1000 / 0.55 =
        // 1818.181818.
        edit->selectAll();
        QTest::keyClicks(edit, "30");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(fixture.Field("ProfitMarginPercent"), 30.0);
        QCOMPARE(edit->text(), QStringLiteral("30,00%"));
        QCOMPARE(panels.Expected->Values().PriceTotalValue, 1818.181818);
    }

    // A typed price prices backward, writes profit, fixed and variable into the order in this order, and
    // the notifications those writes cause do not recalculate again.
    void typedPricePricesBackward()
    {
        TOrderFixture fixture;
        fixture.Load(1, 20, 10, 5);
        TPanels panels = MakePanels(fixture);
        TSpyListener spy;
        // Registered before SetInitialValues on purpose: the log expected further down holds just
        // the three write-backs, which also shows that setting initial values announces nothing to
        // the spy.
        fixture.Observer.AddListener(&spy);
        panels.Expected->SetInitialValues(1, 1000.0, 20, 10, 5);
        int posts = 0;
        // Attached after the initial values are in, so the counter sees only the posts that the
        // typed price causes.
        panels.Expected->cdsData()->AfterPost = [&posts](TDataSet&) { ++posts; };

        TCostAndPriceMoneyEdit* edit = panels.Expected->edtPriceTotalValue();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, "2000");
        QTest::keyClick(edit, Qt::Key_Return);

        // Backward pricing: 1000 is 50 percent of 2000, fixed and variable keep their 10 and 5
        // percent (200 and 100), and the profit takes the rest, 700 or 35 percent.
        CompareValues(panels.Expected->Values(), {50, 2000, 200, 100, 700, 35});
        // Fixed and variable are announced although their values stay the same, because a write
        // fires the field's handler even then. The panel has to ignore all three while it is
        // writing.
        QCOMPARE(spy.Log, QStringList({"P=35", "F=10", "V=5"}));
        // A recalculation started by one of the write-backs would show here as a second post of
        // the display dataset.
        QCOMPARE(posts, 1);
        QCOMPARE(fixture.Field("ProfitMarginPercent"), 35.0);
        QCOMPARE(fixture.Field("FixedExpensePercent"), 10.0);
        QCOMPARE(fixture.Field("VariableExpensePercent"), 5.0);
        QCOMPARE(edit->text(), QStringLiteral("R$ 2.000,00"));
        QCOMPARE(panels.Expected->edtProfitMarginTotalValue()->text(), QStringLiteral("R$ 700,00"));
        QCOMPARE(panels.Expected->edtProfitMarginPercent()->text(), QStringLiteral("35,00%"));
        // The editor gives the panels their values again after the change: forward from the stored percents.
        panels.Expected->SetInitialValues(1, 1000.0, 35, 10, 5);
        // The round trip is stable: 100 - 35 - 10 - 5 leaves 50, and 1000 / 0.50 is again 2000.
        CompareValues(panels.Expected->Values(), {50, 2000, 200, 100, 700, 35});
    }

    // Prices that leave the cost less than 1 point of the price (0 among them) are refused: the display and
    // the order keep the previous values.
    void typedPriceRefusals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // The cost is 1000, so the cost share is 100000 divided by the typed price. A price of 0
        // has no share at all and a negative one gives a negative share.
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-100" << false;
        QTest::newRow("cost share 0.5") << "200000" << false;
        // One unit above the highest accepted price: 100000 / 100001 is 0.99999, just under the
        // limit of 1.
        QTest::newRow("cost share below 1") << "100001" << false;
        QTest::newRow("cost share 1") << "100000" << true;
        QTest::newRow("cost share 2") << "50000" << true;
    }
    void typedPriceRefusals()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        TOrderFixture fixture;
        fixture.Load(1, 20, 10, 5);
        TPanels panels = MakePanels(fixture);
        TSpyListener spy;
        fixture.Observer.AddListener(&spy);
        panels.Expected->SetInitialValues(1, 1000.0, 20, 10, 5);
        TCostAndPriceMoneyEdit* edit = panels.Expected->edtPriceTotalValue();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!panels.Expected->IsSettingValue());
        // Whether the price was taken or refused, the display dataset must not be left in an open
        // edit.
        QCOMPARE(panels.Expected->cdsData()->State(), dsBrowse);
        if (accepted) {
            QCOMPARE(panels.Expected->Values().PriceTotalValue, typed.toDouble());
            // The two accepted rows give shares of 1 and 2. With fixed 10 and variable 5 the
            // profit written back is 84 or 83, which the forward rule accepts too.
            QVERIFY(panels.Expected->Values().CostPercent >= 1.0);
            QCOMPARE(spy.Log.size(), 3);
            // The forward price of the percents written back stays finite.
            const double price = TCF::CalculatePriceTotalValue(1000.0, 100, fixture.Field("FixedExpensePercent"),
                                                               fixture.Field("VariableExpensePercent"),
                                                               fixture.Field("ProfitMarginPercent"));
            // For a typed 100000 the stored percents 84, 10 and 5 leave 1, so pricing forward
            // gives 100000 again; a share of 0 would have meant a division by zero.
            QVERIFY(std::isfinite(price) && price > 0);
            return;
        }
        CompareValues(panels.Expected->Values(), {65, 1538.461538, 153.846153, 76.923076, 307.692307, 20});
        QCOMPARE(panels.Expected->cdsData()->FieldByName("PriceTotalValue").AsFloat(), 1538.461538);
        QCOMPARE(edit->text(), QStringLiteral("R$ 1.538,46"));
        QCOMPARE(fixture.Field("ProfitMarginPercent"), 20.0);
        // A refused price must not reach the order at all, so not even an unchanged percent is
        // announced.
        QVERIFY(spy.Log.isEmpty());
    }

    // Percents loaded with the order are taken without the acceptance test; when they leave no cost share
    // the price is 0, never infinite.
    void loadedPercentsWithoutCostShare()
    {
        TOrderFixture fixture;
        fixture.Load(2, 60, 30, 10);
        TPanels panels = MakePanels(fixture);
        panels.Expected->SetInitialValues(2, 1000.0, 60, 30, 10);
        // 60 + 30 + 10 uses up the whole price, so the cost share is 0 and the price and its parts
        // become 0. The profit percent stays at the loaded 60, and the cost of 1000 is still split
        // over the 2 units.
        CompareValues(panels.Expected->Values(), {0, 0, 0, 0, 0, 60});
        QCOMPARE(panels.Expected->Values().CostTotalValue, 1000.0);
        QCOMPARE(panels.Expected->Values().CostUnitaryValue, 500.0);
        panels.Expected->SetInitialValues(2, 1000.0, 70, 30, 10);
        // The share is reported as it is, 100 - 70 - 30 - 10 = -10, and is not raised to 0.
        QCOMPARE(panels.Expected->Values().CostPercent, -10.0);
        QCOMPARE(panels.Expected->Values().PriceTotalValue, 0.0);
        QVERIFY(!panels.Expected->ChartPanel()->isHidden());
        // The pie draws the percents, not the amounts, so it still has slices at a price of 0. The
        // negative cost share is left out.
        QCOMPARE(SliceTexts(panels.Expected->ChartFrame()), QStringList({"DF=30", "DV=10", "ML=70"}));
    }

    void quantityBelowOneIsWrittenBackAsOne()
    {
        TOrderFixture fixture;
        fixture.Load(4, 20, 10, 5);
        TPanels panels = MakePanels(fixture);
        TSpyListener spy;
        fixture.Observer.AddListener(&spy);
        // The quantity handler sends this cost with the new quantity; it matches the cost given to
        // SetInitialValues so that the expected price stays 1538.461538.
        fixture.ExpectedCost = 1000.0;
        panels.Expected->SetInitialValues(4, 1000.0, 20, 10, 5);
        fixture.Type("Quantity", 0);
        // The panel corrects the order field itself, not just its own copy, so both agree on 1 and
        // the unit price is the full total.
        QCOMPARE(fixture.Order.FieldByName("Quantity").AsInteger(), 1);
        QCOMPARE(panels.Expected->Values().Quantity, 1);
        QCOMPARE(panels.Expected->Values().PriceUnitaryValue, 1538.461538);
        // The write-back happened during the delivery: the hub dropped its echo.
        QCOMPARE(spy.Log, QStringList({"Q=0"}));
        fixture.Type("Quantity", 2);
        // The correction leaves the hub ready for the next change: 2 is taken, and 1538.461538 / 2
        // = 769.230769.
        QCOMPARE(panels.Expected->Values().Quantity, 2);
        QCOMPARE(panels.Expected->Values().PriceUnitaryValue, 769.230769);
    }

    void unitaryValuesAreCut()
    {
        TOrderFixture fixture;
        fixture.Load(3, 35, 10, 5);
        TPanels panels = MakePanels(fixture);
        panels.Expected->SetInitialValues(3, 1000.0, 35, 10, 5);
        QCOMPARE(panels.Expected->Values().PriceTotalValue, 2000.0);
        // 2000 / 3 is cut after the sixth decimal; rounding would end in 7, and the comparison is
        // strict enough to notice.
        QCOMPARE(panels.Expected->Values().PriceUnitaryValue, 666.666666);
        QCOMPARE(panels.Expected->Values().CostUnitaryValue, 333.333333);
        QCOMPARE(panels.Expected->cdsData()->FieldByName("PriceUnitaryValue").AsFloat(), 666.666666);
        // Display rounds; the value is not.
        QCOMPARE(panels.Expected->edtPriceUnitaryValue()->text(), QStringLiteral("R$ 666,67"));
    }

    void realizedPanel()
    {
        TOrderFixture fixture;
        fixture.Load(1, 20, 10, 5);
        TPanels panels = MakePanels(fixture);
        // A draft: no approval cost, so no approval price; the panel shows zeros.
        panels.Realized->SetInitialValues(1, 800.0, 10, 5);
        CompareValues(panels.Realized->Values(), {0, 0, 0, 0, 0, 0});
        // The 800 passed in is not kept either: without an approval price the panel clears its
        // cost as well.
        QCOMPARE(panels.Realized->Values().CostTotalValue, 0.0);
        // isHidden() reports an explicit hide of the widget itself and does not depend on whether
        // the window around it is visible.
        QVERIFY(panels.Realized->ChartPanel()->isHidden());

        // Approved at a cost of 1000.00: price 1538.461538.
        fixture.Load(1, 20, 10, 5, 1000.0);
        QCOMPARE(fixture.Field("ApprovalPrice"), 1538.461538);
        panels.Realized->SetInitialValues(1, 800.0, 10, 5);
        // The approval price stays fixed and the profit is what remains: 1538.461538 - 800 -
        // 153.846153 - 76.923076 = 507.692309. That is why it ends in 9, where 33 percent of the
        // price would give 507.692307.
        CompareValues(panels.Realized->Values(), {52, 1538.461538, 153.846153, 76.923076, 507.692309, 33});
        // Its percent edits show its own shares, not the order's.
        QCOMPARE(panels.Realized->edtProfitMarginPercent()->text(), QStringLiteral("33,00%"));
        QCOMPARE(panels.Realized->edtFixedExpensePercent()->text(), QStringLiteral("10,00%"));
        // The order keeps its planned 20 percent while the panel shows the achieved 33; the two
        // must not be mixed.
        QCOMPARE(fixture.Field("ProfitMarginPercent"), 20.0);
        QCOMPARE(SliceTexts(panels.Realized->ChartFrame()), QStringList({"C=52", "DF=10", "DV=5", "ML=33"}));
        // A realized cost that reaches the panel later; then none at all.
        fixture.Observer.NotifyRealizedCostValueListeners(2000.0);
        // A cost above the price turns the remainder into a loss of about 692.31. The new cost
        // arrives through the hub alone, with no new SetInitialValues.
        QCOMPARE(panels.Realized->Values().ProfitMarginTotalValue, 1538.461538 - (2000.0 + 76.923076 + 153.846153));
        // Tested against a bound because the cut amounts give slightly less than 45 percent, about
        // -44.9999999, and an exact -45 would not match.
        QVERIFY(panels.Realized->Values().ProfitMarginPercent < -44.99);
        // The cost share may exceed 100, as 2000 / 1538.461538 does, and the loss has no slice.
        QCOMPARE(SliceTexts(panels.Realized->ChartFrame()), QStringList({"C=130", "DF=10", "DV=5"}));
        fixture.Observer.NotifyRealizedCostValueListeners(0.0);
        CompareValues(panels.Realized->Values(), {0, 0, 0, 0, 0, 0});
        // The realized panel never writes into the order.
        QCOMPARE(fixture.Order.State(), dsBrowse);
    }

    void readOnlyEdits()
    {
        TOrderFixture fixture;
        fixture.Load(1, 20, 10, 5);
        TPanels panels = MakePanels(fixture);
        // Collects the names of the spin boxes that accept input. They are sorted so that the
        // result does not depend on the order in which the children were created.
        const auto editable = [](TProdOrdCostAndPriceFrame* AFrame) {
            QStringList names;
            for (QAbstractSpinBox* edit : AFrame->findChildren<QAbstractSpinBox*>())
                if (!edit->isReadOnly())
                    names.append(edit->objectName());
            names.sort();
            return names;
        };
        // The editable fields are the inputs of the two calculations: three percents for forward
        // pricing and the total price for backward pricing.
        QCOMPARE(editable(panels.Expected), QStringList({"edtFixedExpensePercent", "edtPriceTotalValue",
                                                         "edtProfitMarginPercent", "edtVariableExpensePercent"}));
        QCOMPARE(editable(panels.Realized), QStringList());
        panels.Expected->SetReadOnly(true);
        QCOMPARE(editable(panels.Expected), QStringList());
        // The order moving to edit (the editor's state) keeps them read-only.
        fixture.Order.Edit();
        QCOMPARE(editable(panels.Expected), QStringList());
        fixture.Order.Cancel();
        panels.Expected->SetReadOnly(false);
        // Lifting read-only brings back the four inputs and does not open the calculated fields.
        QCOMPARE(editable(panels.Expected).size(), 4);
    }

    void chartSlices()
    {
        TOrderFixture fixture;
        fixture.Load(1, -10, 10, 5);
        TPanels panels = MakePanels(fixture);
        // Without a cost there is nothing to divide, so the chart is hidden although the percents
        // are set.
        panels.Expected->SetInitialValues(1, 0.0, -10, 10, 5);
        QVERIFY(panels.Expected->ChartPanel()->isHidden());
        panels.Expected->SetInitialValues(1, 1000.0, -10, 10, 5);
        QVERIFY(!panels.Expected->ChartPanel()->isHidden());
        // The negative margin has no slice; the others are cut to 2 decimals and keep their own values.
        QCOMPARE(SliceTexts(panels.Expected->ChartFrame()), QStringList({"C=95", "DF=10", "DV=5"}));
        panels.Expected->SetInitialValues(1, 1000.0, 20.456, 10.119, 5);
        // The cost share is 100 - 20.456 - 10.119 - 5 = 64.425, cut to 64.42. The slices add up to
        // 99.98, and the difference is not spread over them.
        QCOMPARE(SliceTexts(panels.Expected->ChartFrame()), QStringList({"C=64.42", "DF=10.11", "DV=5", "ML=20.45"}));
        TDataSet* data = panels.Expected->ChartFrame()->cdsData();
        // The chart's dataset has one row per slice, in the same order, with the cost first.
        QCOMPARE(data->RecordCount(), 4);
        QCOMPARE(data->RowAt(0).AsString("Description"), QStringLiteral("C"));
        QCOMPARE(data->RowAt(0).DisplayText(data->FieldIndex("Percent")), QStringLiteral("64,42%"));
    }

    void hintTexts()
    {
        TOrderFixture fixture;
        fixture.Load(1, 20, 10, 5);
        TPanels panels = MakePanels(fixture);
        const QList<QLabel*> hints = panels.Expected->HintPictures();
        QCOMPARE(hints.size(), 5);
        // The fragments are compared character by character with accents and spelling as shown, so
        // a change to a hint text has to be made here too. The position in the list ties a hint to
        // its subject, the price being first.
        QVERIFY(hints[0]->toolTip().contains("Preço de venda (PV)"));
        QVERIFY(hints[0]->toolTip().contains("PV = C + DF + DV + ML"));
        QVERIFY(hints[3]->toolTip().contains("productividade do negócio"));
        QVERIFY(hints[4]->toolTip().contains("ou seja,é o resultado"));
        QVERIFY(!hints[0]->pixmap().isNull());
    }

    void screenshots()
    {
        QDir().mkpath(VW_SCREENSHOT_DIR);
        for (const TSkinNameEnum skin : {TSkinNameEnum::White, TSkinNameEnum::Dark}) {
            // The skin is set before the panels are built, so they are created under it.
            TSkin::SetCurrentSkin(skin);
            TOrderFixture fixture;
            // The approval cost of 1000 gives the realized panel a price to work with; without it
            // that half of the picture would show zeros and no chart.
            fixture.Load(3, 20, 10, 5, 1000.0);
            TPanels panels = MakePanels(fixture);
            panels.Host->resize(1360, 230);
            panels.Expected->SetInitialValues(3, 1000.0, 20, 10, 5);
            panels.Realized->SetInitialValues(3, 800.0, 10, 5);
            // Lets the event loop run the pending layout and paint events before the window is
            // grabbed.
            QTest::qWait(50);
            const char* name =
                skin == TSkinNameEnum::Dark ? "cost_and_price_frames_dark.png" : "cost_and_price_frames_white.png";
            QVERIFY(panels.Host->grab().save(QDir(VW_SCREENSHOT_DIR).filePath(QLatin1String(name))));
        }
        // The skin is set through a static call and outlives the panels, so the light one is put
        // back at the end.
        TSkin::SetCurrentSkin(TSkinNameEnum::White);
    }
};

// The class with Q_OBJECT lives in this source file, so the generated moc code is included below,
// after the full class definition it needs.
VW_UI_TEST_MAIN(TestProductionFrames)
#include "tst_production_frames.moc"
