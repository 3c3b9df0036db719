// The production-order editor against the in-process test server: new orders with their items, operations
// and costs saved as change sets and read back, edits under several items, the status actions, the expected
// and realized cost, the calculated fields, the operations menu (mask import and export, reopen) and the
// cost right.
#include "Base.BandedHeader.h"
#include "Base.DataSetGrid.h"
#include "Business.GlobalData.h"
#include "Business.OperationMask.Dto.h"
#include "Business.ProdOrd.AdditionalCostsFrame.h"
#include "Business.ProdOrd.CostAndPrice.Expected.Frame.h"
#include "Business.ProdOrd.CostAndPrice.Realized.Frame.h"
#include "Business.HourCostTable.MainForm.h"
#include "Business.ProdOrd.CostAndPrice.Edits.h"
#include "Business.ProdOrd.Dto.h"
#include "Business.ProdOrd.ExportOperationMask.DialogForm.h"
#include "Business.ProdOrd.Grid.Helpers.h"
#include "Business.ProdOrd.ImportOperationMask.DialogForm.h"
#include "Business.ProdOrd.ItemsFrame.h"
#include "Business.ProdOrd.MainForm.h"
#include "Zo.Editors.DateTime.h"
#include "Business.ProdOrd.OperationsFrame.h"
#include "Base.FormRegistry.h"
#include "Documents.Model.Registration.h"
#include "MasterData.Model.Registration.h"
#include "Production.Model.Registration.h"
#include "Production.Windows.Registration.h"
#include "TestSupport.DomainClient.h"
#include "TestSupport.UiDriver.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Ui.Registration.h"
#include "Zo.Async.Thread.h"
#include "Zo.DataSet.Model.h"
#include "Zo.Dialogs.Snackbar.Impl.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Widgets.GridFooter.h"
#include "Controller.MainDto.h"
#include "Zo.Dialogs.h"
#include "../ui/wire_helpers.h"

#include <QAction>
#include <QAbstractSpinBox>
#include <QToolBar>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <algorithm>

// QTest::addColumn and QFETCH look a column's type up in Qt's meta-type system, so the status enum
// is declared to it before the data functions below use it as a column. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(TProdOrdStatusEnum)

namespace {

// Publishes a fresh employee record in which this flag is the one field set. A test that needs the
// right switched off calls this before it opens the window, as costFiguresFollowTheRight does;
// init() sets it back to true for the next test.
void SetCostRight(bool AManagesCosts)
{
    TEmployeeDto employee;
    employee.FManagesCosts = AManagesCosts;
    EmployeeGlobalData().SetData(&employee);
}

// Gives an empty text when no snackbar is showing. Several tests wait for a non-empty text as the
// sign that an action has finished, so a message left over from an earlier step would end such a
// wait too early; init() hides the shared one for that reason.
QString SnackbarText() { return TDialogsSnackbar::IsShowing() ? TDialogsSnackbar::SharedLabel()->text() : QString(); }

// Copies the rows and gives those without an "Id" the value 0; a row that has one keeps it. Nested
// arrays are not visited, so SeedOrder calls this once per level: operations, costs, then the
// items.
QJsonArray Rows(const QJsonArray& AItems)
{
    QJsonArray rows;
    for (const QJsonValue item : AItems) {
        QJsonObject row = item.toObject();
        if (!row.contains("Id"))
            row.insert("Id", 0);
        rows.append(row);
    }
    return rows;
}

// Rows are matched by slug so that a test need not assume the order in which the server returns
// them. With no match the result is an empty object: reading a field of it yields an undefined
// value, so the caller's comparison fails instead of the program stopping.
QJsonObject FindBySlug(const QJsonArray& ARows, const QString& ASlug)
{
    for (const QJsonValue row : ARows)
        if (row["Slug"].toString() == ASlug)
            return row.toObject();
    return {};
}

} // namespace

// One server and one client serve the whole run, while each test opens its own windows. A typical
// test seeds a record, opens the editor on its slug, acts through the data sets, the actions or
// real key and mouse events, waits with Settle, and then compares the requests the server received
// and the values on screen. The ids below are filled once by initTestCase() and are used by the
// seeding helpers and the rate tables, so nothing may be seeded with them earlier.
class TestProdOrdEditor : public TWindowTestBase
{
    Q_OBJECT

    TDomainClientFixture FClient;
    int FMilling = 0;  // job type "Usinagem", 60.00 per hour in table 5
    int FWelding = 0;  // job type "Solda" with batch transfer, 36.00 per hour in table 5
    int FLathe = 0;    // resource of "Usinagem"
    int FCustomer = 0; // partner "Metalúrgica Cliente" (customer)

    // Waits for a condition with the one limit used throughout this class. The result tells
    // whether the condition came true, so callers wrap it in QVERIFY; a call whose result is
    // dropped would let the test go on with a half-loaded window.
    static bool Settle(const std::function<bool()>& ACondition) { return WaitUntil(ACondition, 60000); }
    TTestServer& Server() { return FClient.Server(); }

    // Stores one record through the client and returns the "Id" found in the answer. An answer
    // without an "Id" gives 0, because a missing JSON value converts to 0.
    int SeedId(const char* AClass, const QJsonObject& ARecord)
    {
        return FClient.Seed(QLatin1String(AClass), QJsonDocument(ARecord).toJson(QJsonDocument::Compact))["Id"].toInt();
    }

    // Prepares the order from the inside out: the operations and costs of each item first, then
    // the items, which are written back as a new array because the JSON values taken out of it are
    // copies. The stored record is returned, and its "Id" and "Slug" are what the tests open and
    // compare with. To store a variation of a returned order, a caller first removes those two
    // from it.
    QJsonObject SeedOrder(const QJsonObject& AOrder)
    {
        QJsonObject order = AOrder;
        QJsonArray items;
        for (const QJsonValue value : AOrder["Items"].toArray()) {
            QJsonObject item = value.toObject();
            // An item given without operations or costs gets empty arrays here, since a missing
            // key converts to an empty array.
            item.insert("Operations", Rows(item["Operations"].toArray()));
            item.insert("Costs", Rows(item["Costs"].toArray()));
            items.append(item);
        }
        order.insert("Items", Rows(items));
        return FClient.Seed(QStringLiteral("TProdOrdDto"), QJsonDocument(order).toJson(QJsonDocument::Compact));
    }

    // Builds one operation row with its times in seconds. The name is chosen by comparing with
    // FMilling, and any other id is named "Solda", so the helper fits the two seeded job types and
    // may be called only after initTestCase() has stored them.
    QJsonObject Operation(int ASequence, int AJobType, int ASetup, int AUnitary, bool AFinished = false)
    {
        return QJsonObject{{"Sequence", ASequence},
                           {"JobTypeId", AJobType},
                           {"JobTypeName", AJobType == FMilling ? "Usinagem" : "Solda"},
                           {"SetupTimeInSeconds", ASetup},
                           {"UnitaryTimeInSeconds", AUnitary},
                           {"Finished", AFinished}};
    }

    // An order of quantity 10 with two items (quantities 2 and 1), three operations and one cost.
    QJsonObject SeedTwoItemOrder(const char* AStatus = "Draft", bool AFinishedOperation = false)
    {
        // The draft's expected cost is 179.25. Item 1 makes 10 x 2 = 20 pieces: milling 1800 + 20
        // x 180 = 5400 s at 60.00 is 90.00, and welding 100 + 20 x 10 = 300 s at 36.00 is 3.00.
        // Item 2 makes 10 pieces: 600 s of welding is 6.00. The extra cost adds 80.25. Any other
        // status gets an approval cost of 1000.00, which then stands in for this sum. Many tests
        // rely on these figures, so a change here moves their expected values.
        return SeedOrder(QJsonObject{
            {"Title", "Eixos"},
            {"PartnerId", FCustomer},
            {"PartnerName", QString::fromUtf8("Metalúrgica Cliente")},
            {"Quantity", 10},
            {"Status", AStatus},
            {"ApprovalCost", QString::fromLatin1(AStatus) == "Draft" ? 0.0 : 1000.0},
            {"HourCostTableId", 5},
            {"ProfitMarginPercent", 20},
            {"FixedExpensePercent", 10},
            {"VariableExpensePercent", 5},
            {"RegisteredHourCost", 250.5},
            {"Items",
             QJsonArray{QJsonObject{{"Code", 1},
                                    {"Title", "Eixo"},
                                    {"Quantity", 2},
                                    {"Operations", QJsonArray{Operation(10, FMilling, 1800, 180, AFinishedOperation),
                                                              Operation(20, FWelding, 100, 10)}},
                                    {"Costs", QJsonArray{QJsonObject{{"Description", "Frete"}, {"TotalCost", 80.25}}}}},
                        QJsonObject{{"Code", 3},
                                    {"Title", "Flange"},
                                    {"Quantity", 1},
                                    {"Operations", QJsonArray{Operation(10, FWelding, 0, 60)}}}}},
        });
    }

    // Returns the window once its pick lists have arrived, so that a test never types into a
    // half-filled editor. The counts are those of the records seeded in initTestCase(): another
    // job type, resource or customer stored on the server by a test would make this wait run out
    // in the tests after it.
    TProdOrdMainForm* OpenEditor()
    {
        auto* form = OpenWindow<TProdOrdMainForm>();
        [&] {
            // QVERIFY returns without a value and so cannot stand directly in a function that
            // returns a pointer; the lambda, called on the spot, gives it a void function. When
            // the check fails only the lambda ends: the failure is recorded and the window is
            // still returned.
            QVERIFY(Settle([&] {
                return form->cdsJobTypes()->RecordCount() == 2 && form->cdsJobResources()->RecordCount() == 1
                       && form->cbxPartnerName()->count() == 1;
            }));
        }();
        return form;
    }

    // Opens the window with its lists loaded and then the order. The order has arrived when the
    // window is unlocked and the master data set holds a row; either condition alone could already
    // be true before the answer is in.
    TProdOrdMainForm* OpenEditorOn(const QString& ASlug)
    {
        TProdOrdMainForm* form = OpenEditor();
        form->OpenForFindBySlug(ASlug);
        [&] { QVERIFY(Settle([&] { return !form->IsLocked() && !form->odsMaster()->IsEmpty(); })); }();
        return form;
    }

    // For saves that are expected to succeed: it comes back when the window is unlocked and the
    // order is in browse state again. Tests of a refused save trigger the action themselves,
    // because there the order stays in edit or insert state and this wait would run out.
    void Save(TProdOrdMainForm* AForm)
    {
        AForm->acSaveExecute();
        QVERIFY(Settle([&] { return !AForm->IsLocked() && AForm->odsMaster()->State() == dsBrowse; }));
    }

    // Appends to the item the window currently stands on, since the operations data set shows the
    // rows of the current item. The sequence is left to the defaults of a new row, 10 for the
    // first and 20 for the second. The row must be posted before the cost panels count it.
    static void AddOperation(TProdOrdMainForm* AForm, int AJobType, int ASetup, int AUnitary)
    {
        TObjectDataSet* operations = AForm->odsProdOrdItemOperation();
        operations->Append();
        operations->FieldByName("JobTypeId").SetAsInteger(AJobType);
        operations->FieldByName("SetupTimeInSeconds").SetAsInteger(ASetup);
        operations->FieldByName("UnitaryTimeInSeconds").SetAsInteger(AUnitary);
        operations->Post();
    }

    // The company and the hour-cost tables the orders are priced with.
    void FillCache()
    {
        // These defaults differ from the percents of the seeded orders (20, 10 and 5), so a test
        // can tell whether a value came from the company or from the stored order.
        TEnterpriseDto company;
        company.FDefHourCostTableId = 5;
        company.FDefProfitMarginPercent = 18.5;
        company.FDefFixedExpensePercent = 12.0;
        company.FDefVariableExpensePercent = 7.25;
        EnterpriseGlobalData().SetData(&company);
        // Two tables are needed to tell the lookups apart. Table 1 is marked current and has a
        // milling rate of 100.00 only; it prices orders that name no table. Table 5 is the one the
        // company and the seeded orders name, with 60.00 for milling and 36.00 for welding.
        THourCostTableList tables;
        THourCostTableDto* current = tables.Add();
        current->SetId(1);
        current->FCurrent = true;
        THourCostTableItemDto* currentRate = current->Items()->Add();
        currentRate->FHourCostTableId = 1;
        currentRate->FJobTypeId = FMilling;
        currentRate->FCostPerHour = 100.0;
        THourCostTableDto* table = tables.Add();
        table->SetId(5);
        for (const auto& [jobType, rate] : {std::pair{FMilling, 60.0}, std::pair{FWelding, 36.0}}) {
            THourCostTableItemDto* item = table->Items()->Add();
            item->FHourCostTableId = 5;
            item->FJobTypeId = jobType;
            item->FCostPerHour = rate;
        }
        // The list is published once it is complete. This replaces whatever the cache held,
        // including tables put there by an earlier test.
        HourCostTableGlobalData().SetData(&tables);
    }

private slots:
    // The order of the steps matters: the server has to run and the classes have to be registered
    // before anything is seeded, and the seeded ids have to be known before the rate tables are
    // filled. QtTest runs this once, before the first test.
    void initTestCase()
    {
        FClient.Start();
        RegisterFrameworkClasses();
        RegisterMasterDataModelClasses();
        RegisterProductionModelClasses();
        RegisterDocumentsModelClasses();
        RegisterUiClasses();
        RegisterProductionWindowsClasses();
        TDialogsSnackbar::SetTimes(0, 60000);
        FMilling = SeedId("TJobTypeDto", QJsonObject{{"Name", "Usinagem"}, {"UsesBatchTransfer", false}});
        FWelding = SeedId("TJobTypeDto", QJsonObject{{"Name", "Solda"}, {"UsesBatchTransfer", true}});
        FLathe = SeedId("TJobResourceDto",
                        QJsonObject{{"Name", "Torno CNC"},
                                    {"JobTypes", QJsonArray{QJsonObject{{"Id", 0}, {"JobTypeId", FMilling}}}}});
        FCustomer = SeedId("TPartnerDto", QJsonObject{{"Name", QString::fromUtf8("Metalúrgica Cliente")},
                                                      {"PartnerType", "Customer"},
                                                      {"Document", "11.444.777/0001-61"}});
        // This supplier must never turn up in the customer list. OpenEditor counts on a single
        // entry there, and theCustomerLookupOffersCustomersOnly types this name to see it turned
        // down.
        SeedId("TPartnerDto", QJsonObject{{"Name", QString::fromUtf8("Metalúrgica Fornecedora")},
                                          {"PartnerType", "Supplier"},
                                          {"Document", "11.222.333/0001-81"}});

        // Runs last because the rate rows take their job-type ids from the records seeded above;
        // earlier they would be stored for job type 0.
        FillCache();
    }

    void cleanupTestCase() { FClient.Stop(); }

    // QtTest calls this before every test function and before every data row, so each starts from
    // the same cache, rights, empty request list and hidden snackbar. The cache is filled again
    // because some tests replace the rate tables or save one through its own window.
    void init()
    {
        TWindowTestBase::init();
        FillCache();
        SetCostRight(true);
        // Many tests compare the exact number of requests, so those of the test before must not be
        // counted.
        Server().ClearRequests();
        TDialogsSnackbar::HideShared();
    }

    // ---- rules of the window

    void statusActions_data()
    {
        // The last column lists the expected actions as letters. The test builds its own text in
        // the fixed order A, C, X, R, so a row must keep that order: "XC" would fail although the
        // same actions are offered.
        QTest::addColumn<TProdOrdStatusEnum>("status");
        QTest::addColumn<TDataSetState>("state");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("offered"); // A(pprove) C(omplete) X (cancel) R(evoke)
        QTest::newRow("draft, browsing") << TProdOrdStatusEnum::Draft << dsBrowse << 1 << "A";
        QTest::newRow("approved, browsing") << TProdOrdStatusEnum::Approved << dsBrowse << 1 << "CX";
        QTest::newRow("completed, browsing") << TProdOrdStatusEnum::Completed << dsBrowse << 1 << "R";
        QTest::newRow("cancelled, browsing") << TProdOrdStatusEnum::Canceled << dsBrowse << 1 << "R";
        QTest::newRow("approved, editing") << TProdOrdStatusEnum::Approved << dsEdit << 1 << "";
        QTest::newRow("draft, inserting") << TProdOrdStatusEnum::Draft << dsInsert << 1 << "";
        // These last two rows show that the status alone is not enough: with no record, or with a
        // data set that is not open, nothing is offered even for a status that has an action of
        // its own.
        QTest::newRow("draft, no order") << TProdOrdStatusEnum::Draft << dsBrowse << 0 << "";
        QTest::newRow("completed, inactive") << TProdOrdStatusEnum::Completed << dsInactive << 1 << "";
    }
    // Calls the rule as a static function of status, state and record count, so neither a window
    // nor the server takes part and a failure points at the rule itself.
    void statusActions()
    {
        QFETCH(TProdOrdStatusEnum, status);
        QFETCH(TDataSetState, state);
        QFETCH(int, records);
        QFETCH(QString, offered);
        const TProdOrdMainForm::TStatusActionsState actions =
            TProdOrdMainForm::StatusActionsFor(status, state, records);
        QString got;
        if (actions.Approve)
            got += 'A';
        if (actions.Complete)
            got += 'C';
        if (actions.Cancel)
            got += 'X';
        if (actions.Revoke)
            got += 'R';
        QCOMPARE(got, offered);
    }

    // An id of 0 stands for an order without a number yet and gives the plain title; a positive
    // one is added in brackets.
    void caption_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no id") << 0 << QString::fromUtf8("Ordens de produção");
        QTest::newRow("57") << 57 << QString::fromUtf8("Ordens de produção (OP: 57)");
    }
    void caption()
    {
        QFETCH(int, id);
        QFETCH(QString, caption);
        QCOMPARE(TProdOrdMainForm::CaptionFor(id), caption);
    }

    // The rows spell out the rule: import needs an order in edit or insert state with at least one
    // item; export needs browse state and an operation; reopening needs, besides browse state, a
    // finished operation and an approved order.
    void operationsMenuState_data()
    {
        QTest::addColumn<TDataSetState>("state");
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("operations");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<TProdOrdStatusEnum>("status");
        QTest::addColumn<QString>("enabled"); // I(mport) E(xport) R(eopen)
        QTest::newRow("editing with an item") << dsEdit << 1 << false << false << TProdOrdStatusEnum::Draft << "I";
        QTest::newRow("inserting without items") << dsInsert << 0 << false << false << TProdOrdStatusEnum::Draft << "";
        QTest::newRow("browsing with operations") << dsBrowse << 1 << true << false << TProdOrdStatusEnum::Draft << "E";
        QTest::newRow("browsing, no operations") << dsBrowse << 1 << false << false << TProdOrdStatusEnum::Draft << "";
        // Taken with the rows after it, this pins the condition down: of these finished operations
        // only the approved one in browse state can be reopened. Completed or draft leaves just
        // the export, and editing turns both off and offers the import instead.
        QTest::newRow("finished, approved") << dsBrowse << 2 << true << true << TProdOrdStatusEnum::Approved << "ER";
        QTest::newRow("finished, completed") << dsBrowse << 2 << true << true << TProdOrdStatusEnum::Completed << "E";
        QTest::newRow("finished, draft") << dsBrowse << 2 << true << true << TProdOrdStatusEnum::Draft << "E";
        QTest::newRow("finished, approved, editing")
            << dsEdit << 2 << true << true << TProdOrdStatusEnum::Approved << "I";
    }
    // As with the status actions, the rule is called without a window, and the letters are
    // collected in the fixed order I, E, R that the data rows use.
    void operationsMenuState()
    {
        QFETCH(TDataSetState, state);
        QFETCH(int, items);
        QFETCH(bool, operations);
        QFETCH(bool, finished);
        QFETCH(TProdOrdStatusEnum, status);
        QFETCH(QString, enabled);
        const auto menu = TProdOrdOperationsFrame::MenuStateFor(state, items, operations, finished, status);
        QString got;
        if (menu.Import)
            got += 'I';
        if (menu.Export)
            got += 'E';
        if (menu.Reopen)
            got += 'R';
        QCOMPARE(got, enabled);
    }

    // ---- new orders

    void newOrderTakesTheDefaults()
    {
        TProdOrdMainForm* form = OpenEditor();
        QCOMPARE(form->windowTitle(), QString::fromUtf8("Ordens de produção"));
        // The draft date comes from the clock, so it is checked against an interval: not before
        // this moment and not after the moment of the check. The interval is widened by 1e-6 at
        // both ends so that rounding in the stored value does not fail the test.
        const TDateTime before = TDateTime::Now();
        form->acNewExecute();
        TObjectDataSet* order = form->odsMaster();
        QCOMPARE(order->State(), dsInsert);
        QCOMPARE(order->FieldByName("Quantity").AsInteger(), 1);
        QCOMPARE(order->FieldByName("Status").AsString(), QStringLiteral("Draft"));
        QVERIFY(order->FieldByName("DraftDate").AsDateTime().Value() >= before.Value() - 1e-6);
        QVERIFY(order->FieldByName("DraftDate").AsDateTime().Value() <= TDateTime::Now().Value() + 1e-6);
        // This and the three percents are the company's defaults set in FillCache(), not values
        // from a stored order.
        QCOMPARE(order->FieldByName("HourCostTableId").AsInteger(), 5);
        QCOMPARE(order->FieldByName("ProfitMarginPercent").AsFloat(), 18.5);
        QCOMPARE(order->FieldByName("FixedExpensePercent").AsFloat(), 12.0);
        QCOMPARE(order->FieldByName("VariableExpensePercent").AsFloat(), 7.25);
        QCOMPARE(form->lblStatus()->text(), QStringLiteral("Em cadastramento"));
        // The title keeps no number while the order is being inserted; the "(OP: ...)" part
        // appears after the save, which the saving test checks with CaptionFor.
        QCOMPARE(form->windowTitle(), QString::fromUtf8("Ordens de produção"));
        QCOMPARE(form->edtQuantity()->value(), 1);
        // While an order is being inserted no status action shows.
        for (QAction* action :
             {form->acApproveOrder(), form->acCompleteOrder(), form->acCancelOrder(), form->acRevokeOrder()})
            QVERIFY(!action->isVisible());
        // The expected panel starts from the company's percents.
        QCOMPARE(form->ExpectedFrame()->Values().ProfitMarginPercent, 18.5);
        QCOMPARE(form->ExpectedFrame()->Values().FixedExpensePercent, 12.0);
    }

    // "Novo" on an open order: the new order counts only its own items, and so do the item flags; a
    // cancelled new order shows the previous one with its figures again.
    void aNewOrderOverAnOpenOneCountsOnlyItsOwnItems()
    {
        const QJsonObject seeded = SeedTwoItemOrder();
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        QCOMPARE(form->ExpectedFrame()->Values().CostTotalValue, 179.25);
        // The realized cost of the seeded order is its registered hour cost, 250.50, plus the
        // additional cost of its first item, 80.25, which makes 330.75.
        QCOMPARE(form->GetProdOrdRealizedCostValue(), 250.5 + 80.25);
        // Goes through the real toolbar button, so the test also fails when the button is missing
        // or disabled, which calling the action's handler directly would not show. A failed
        // QVERIFY in here leaves the lambda only; the test itself goes on with its next check.
        const auto click = [&](QAction* AAction) {
            QWidget* button = form->ToolbarPanel()->widgetForAction(AAction);
            QVERIFY(button && button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        };
        click(form->acNew());
        QCOMPARE(form->odsMaster()->State(), dsInsert);
        // The new order has no items yet, so the 179.25 and 330.75 of the order beneath it must be
        // gone from the window's sums and from the panel alike.
        QCOMPARE(form->GetProdOrdExpectedCostValue(), 0.0);
        QCOMPARE(form->GetProdOrdRealizedCostValue(), 0.0);
        QCOMPARE(form->ExpectedFrame()->Values().CostTotalValue, 0.0);

        TObjectDataSet* items = form->odsProdOrdItem();
        items->Append();
        items->FieldByName("Title").SetAsString(QStringLiteral("Novo"));
        items->Post();
        // The seeded items hold the codes 1 and 3. Code 1 here shows that numbering starts afresh;
        // counting the rows of the order beneath would have given 4.
        QCOMPARE(items->FieldByName("Code").AsInteger(), 1);
        QVERIFY(!items->FieldByName("HasOperations").AsBoolean());
        QVERIFY(!items->FieldByName("HasCosts").AsBoolean());
        QCOMPARE(form->GetProdOrdExpectedCostValue(), 0.0);
        QCOMPARE(form->GetProdOrdRealizedCostValue(), 0.0);
        // One milling operation of 600 s for one piece at 60.00 an hour: 10.00.
        AddOperation(form, FMilling, 0, 600);
        QVERIFY(items->FieldByName("HasOperations").AsBoolean());
        QVERIFY(!items->FieldByName("HasCosts").AsBoolean());
        QCOMPARE(form->ExpectedFrame()->Values().CostTotalValue, 10.0);
        QCOMPARE(form->GetProdOrdRealizedCostValue(), 0.0);

        click(form->acCancel());
        QCOMPARE(form->odsMaster()->State(), dsBrowse);
        QCOMPARE(form->odsMaster()->FieldByName("Title").AsString(), QStringLiteral("Eixos"));
        QCOMPARE(form->ExpectedFrame()->Values().CostTotalValue, 179.25);
        QCOMPARE(form->GetProdOrdRealizedCostValue(), 250.5 + 80.25);
        // The flags belong to the single items: "Eixo" has operations and a cost, while "Flange"
        // has operations only. Walking both rows shows that cancelling restored them row by row
        // and did not leave the flags of the cancelled item behind.
        items->First();
        QVERIFY(items->FieldByName("HasOperations").AsBoolean());
        QVERIFY(items->FieldByName("HasCosts").AsBoolean());
        items->Next();
        QVERIFY(items->FieldByName("HasOperations").AsBoolean());
        QVERIFY(!items->FieldByName("HasCosts").AsBoolean());
    }

    // "Novo" over an order whose items and times are large: the new order has no items, so any quantity
    // gives totals that can be computed; the check looks at the order on screen only.
    void aNewOrderOverALargeOneTakesAnyQuantity()
    {
        // Here 6000 x 100 x 600 s is 360,000,000 s, which fits a signed 32-bit number (at most
        // 2,147,483,647). With a quantity of 60000 the same rows would give 3,600,000,000 s and be
        // refused, so the quantity typed below is accepted only if the rows of this order are left
        // out of the check.
        const QJsonObject seeded = SeedOrder(QJsonObject{
            {"Title", "Grande"},
            {"Quantity", 6000},
            {"Status", "Draft"},
            {"HourCostTableId", 5},
            {"Items", QJsonArray{QJsonObject{{"Code", 1},
                                             {"Title", "Eixo"},
                                             {"Quantity", 100},
                                             {"Operations", QJsonArray{Operation(10, FMilling, 0, 600)}}}}},
        });
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        // The keys below go to the focused editor, so the window is brought to the front before
        // the focus is set.
        form->activateWindow();
        QWidget* button = form->ToolbarPanel()->widgetForAction(form->acNew());
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(form->odsMaster()->State(), dsInsert);
        QSpinBox* quantity = form->edtQuantity();
        quantity->setFocus();
        quantity->selectAll();
        // The field takes the value while it is being typed, without leaving the editor; the
        // checks that follow therefore need no Tab.
        QTest::keyClicks(quantity, "60000");
        QCOMPARE(TUiTestEnvironment::HandledExceptions(), QStringList());
        QCOMPARE(quantity->value(), 60000);
        QCOMPARE(form->odsMaster()->FieldByName("Quantity").AsInteger(), 60000);
        form->acCancelExecute();
    }

    // A stored quantity below what the editor takes: shown as stored, marked, told once; a save is refused
    // with nothing sent until the user types a quantity the editor takes.
    void aStoredQuantityOutsideTheEditorIsShownAndRefused_data()
    {
        // Both values lie below 1. The test expects the same treatment for them: one message that
        // names the field and the number, the number shown unchanged, and the mark on the editor.
        QTest::addColumn<int>("stored");
        QTest::newRow("-1") << -1;
        QTest::newRow("0, stored as empty") << 0;
    }
    void aStoredQuantityOutsideTheEditorIsShownAndRefused()
    {
        QFETCH(int, stored);
        const QJsonObject seeded = SeedOrder(QJsonObject{
            {"Title", "Negativa"},
            {"Quantity", stored},
            {"Status", "Draft"},
            {"HourCostTableId", 5},
            {"Items", QJsonArray{}},
        });
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        // The message may come after the order has been shown, so it is waited for. The event loop
        // then runs once more so that a second message, if there were one, would arrive before the
        // count is compared with 1.
        QVERIFY(Settle([] { return !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        QCoreApplication::processEvents();
        const QStringList handled = TUiTestEnvironment::HandledExceptions();
        QCOMPARE(handled.size(), 1);
        QVERIFY2(handled[0].startsWith("EDialogException: ") && handled[0].contains("Quantidade")
                     && handled[0].contains(QString::number(stored)),
                 qPrintable(handled[0]));
        // The editor must show the stored number although it lies outside what it accepts from the
        // user. If it were moved to the nearest accepted value, a later save would quietly change
        // the order.
        QSpinBox* quantity = form->edtQuantity();
        QCOMPARE(quantity->value(), stored);
        QCOMPARE(quantity->text(), QString::number(stored));
        // The mark is an action placed inside the editor and is found by its object name; the same
        // lookup is used below to see that it is still there after the refused save and gone after
        // the correction.
        QVERIFY(quantity->findChild<QAction*>(QStringLiteral("ValidationErrorAction"), Qt::FindChildrenRecursively));

        // A change elsewhere, then "Gravar": refused, nothing on the wire.
        form->activateWindow();
        QWidget* edit = form->ToolbarPanel()->widgetForAction(form->acEdit());
        QVERIFY(edit && edit->isEnabled());
        QTest::mouseClick(edit, Qt::LeftButton);
        QCOMPARE(form->odsMaster()->State(), dsEdit);
        // The title is changed so that the save has a modification to send; the refusal can then
        // come only from the quantity, which the user has not touched.
        QLineEdit* title = form->findChild<QLineEdit*>(QStringLiteral("edtTitle"));
        QVERIFY(title);
        title->setFocus();
        title->selectAll();
        QTest::keyClicks(title, "Alterada");
        Server().ClearRequests();
        QWidget* save = form->ToolbarPanel()->widgetForAction(form->acSave());
        QVERIFY(save && save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        // There is no answer to wait for when a save is refused, so the test runs the pending
        // events once and then sees that no PUT went out, that the order is still in edit state
        // and that the stored quantity is unchanged.
        QCoreApplication::processEvents();
        QCOMPARE(Server().Requests("PUT", "/dtos/tprodorddto/.*").size(), 0);
        QCOMPARE(form->odsMaster()->State(), dsEdit);
        QCOMPARE(form->odsMaster()->FieldByName("Quantity").AsInteger(), stored);
        QVERIFY(quantity->findChild<QAction*>(QStringLiteral("ValidationErrorAction"), Qt::FindChildrenRecursively));

        // A quantity the editor takes: the mark goes, and the save sends it.
        quantity->setFocus();
        quantity->selectAll();
        // A single accepted digit replaces the selected text. The field follows at once and the
        // mark disappears, after which the same button saves the order.
        QTest::keyClicks(quantity, "5");
        QCOMPARE(form->odsMaster()->FieldByName("Quantity").AsInteger(), 5);
        QVERIFY(!quantity->findChild<QAction*>(QStringLiteral("ValidationErrorAction"), Qt::FindChildrenRecursively));
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        const QList<TReceivedRequest> puts = Server().Requests("PUT", "/dtos/tprodorddto/.*");
        QCOMPARE(puts.size(), 1);
        QVERIFY2(puts[0].Body.contains("\"Quantity\":5"), puts[0].Body.left(300).constData());
        // Still the one message from opening the order: neither the refused save nor the
        // correction added another. For rows in the grids a refused save does tell again, as the
        // next test shows.
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);
    }

    // An item quantity below 1 or a negative operation time as stored: told once when the order opens, and
    // a save is refused with nothing sent.
    void storedRowsOutsideTheirEditorsAreRefused_data()
    {
        // The third column is the part of the message that names the bad value. A time of -1 s is
        // written as -00:00:01, so the user sees it in the form the grid uses.
        QTest::addColumn<int>("itemQuantity");
        QTest::addColumn<int>("unitary");
        QTest::addColumn<QString>("named");
        QTest::newRow("negative unitary time") << 2 << -1 << QString::fromUtf8("tempo unitário -00:00:01");
        QTest::newRow("item quantity 0") << 0 << 60 << QStringLiteral("quantidade 0");
    }
    void storedRowsOutsideTheirEditorsAreRefused()
    {
        QFETCH(int, itemQuantity);
        QFETCH(int, unitary);
        QFETCH(QString, named);
        const QJsonObject seeded = SeedOrder(QJsonObject{
            {"Title", "Tempos"},
            {"Quantity", 3},
            {"Status", "Draft"},
            {"HourCostTableId", 5},
            {"Items", QJsonArray{QJsonObject{{"Code", 1},
                                             {"Title", "Eixo"},
                                             {"Quantity", itemQuantity},
                                             {"Operations", QJsonArray{Operation(10, FMilling, 0, unitary)}}}}},
        });
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        // The first message comes from opening the order alone, before anything is edited.
        QVERIFY(Settle([] { return !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        QCoreApplication::processEvents();
        QStringList handled = TUiTestEnvironment::HandledExceptions();
        QCOMPARE(handled.size(), 1);
        QVERIFY2(handled[0].contains(named), qPrintable(handled[0]));

        form->activateWindow();
        QTest::mouseClick(form->ToolbarPanel()->widgetForAction(form->acEdit()), Qt::LeftButton);
        QCOMPARE(form->odsMaster()->State(), dsEdit);
        QLineEdit* title = form->findChild<QLineEdit*>(QStringLiteral("edtTitle"));
        QVERIFY(title);
        title->setFocus();
        title->selectAll();
        QTest::keyClicks(title, "Alterada");
        Server().ClearRequests();
        QTest::mouseClick(form->ToolbarPanel()->widgetForAction(form->acSave()), Qt::LeftButton);
        QCoreApplication::processEvents();
        handled = TUiTestEnvironment::HandledExceptions();
        // The refused save tells a second time and names the same value again, since these rows
        // carry no mark on an editor outside the grid. Nothing is sent and the order remains in
        // edit state.
        QCOMPARE(handled.size(), 2);
        QVERIFY2(handled[1].contains(named), qPrintable(handled[1]));
        QCOMPARE(Server().Requests("PUT", "/dtos/tprodorddto/.*").size(), 0);
        QCOMPARE(form->odsMaster()->State(), dsEdit);
        form->acCancelExecute();
    }

    void codesAndSequencesOfNewRows()
    {
        const QJsonObject seeded =
            SeedOrder(QJsonObject{{"Title", "Gaps"},
                                  {"Quantity", 1},
                                  {"Status", "Draft"},
                                  {"Items", QJsonArray{QJsonObject{{"Code", 1}, {"Title", "A"}, {"Quantity", 1}},
                                                       QJsonObject{{"Code", 3}, {"Title", "B"}, {"Quantity", 1}}}}});
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        form->acEditExecute();
        TObjectDataSet* items = form->odsProdOrdItem();
        items->Append();
        // The codes 1 and 3 leave a gap. The new code is 4: neither the free number 2 nor the row
        // count plus one, which would be 3 and already taken.
        QCOMPARE(items->FieldByName("Code").AsInteger(), 4);
        QCOMPARE(items->FieldByName("Quantity").AsInteger(), 1);
        items->FieldByName("Title").SetAsString("C");
        items->Post();
        QCOMPARE(Column(items, "Code"), QStringList({"1", "3", "4"}));
        // The qualified code joins the order's number and the item's code, the latter filled with
        // zeros to three digits: code 4 gives "/004" after the order's id.
        QCOMPARE(items->FieldByName("QualifiedCode").AsString(), QStringLiteral("%1/004").arg(seeded["Id"].toInt()));
        TObjectDataSet* operations = form->odsProdOrdItemOperation();
        operations->Append();
        // Sequences go in steps of ten within the item: 10 for its first operation and 20 after
        // that one is posted. The other items have no operations in this order, and the codes of
        // the items play no part.
        QCOMPARE(operations->FieldByName("Sequence").AsInteger(), 10);
        QCOMPARE(operations->FieldByName("BatchTransfer").AsBoolean(), false);
        operations->Post();
        operations->Append();
        QCOMPARE(operations->FieldByName("Sequence").AsInteger(), 20);
        operations->Post();
        QVERIFY(items->FieldByName("HasOperations").AsBoolean());
        QVERIFY(!items->FieldByName("HasCosts").AsBoolean());
    }

    // A new item's code is the largest code plus one, whatever happened to the rows since the last one.
    void newItemCodeFollowsTheLargest_data()
    {
        // Each text is a list of steps separated by spaces and carried out from left to right. The
        // expected code is that of one more item appended after them; the order starts with the
        // codes 1 and 3.
        QTest::addColumn<QString>(
            "steps"); // before the last new item: a (add), d (delete current), c (cancel an add), e<n> (edit code)
        QTest::addColumn<int>("code");
        QTest::newRow("after the seeded rows") << "" << 4;
        QTest::newRow("one after another") << "a a" << 6;
        // The two added items get 4 and 5; deleting the 5 leaves 4 as the largest, so the number 5
        // is given again.
        QTest::newRow("the last one deleted") << "a a d" << 5;
        QTest::newRow("an add cancelled") << "a c" << 5;
        QTest::newRow("a code edited higher") << "a e40" << 41;
        // The added items get 4 and 5, and the 5 is then changed to 2. The largest is now 4, so
        // the next is 5. A counter that merely remembered the last code given out would say 6.
        QTest::newRow("the new code edited lower") << "a a e2" << 5;
    }
    void newItemCodeFollowsTheLargest()
    {
        QFETCH(QString, steps);
        QFETCH(int, code);
        const QJsonObject seeded =
            SeedOrder(QJsonObject{{"Title", "Gaps"},
                                  {"Quantity", 1},
                                  {"Status", "Draft"},
                                  {"Items", QJsonArray{QJsonObject{{"Code", 1}, {"Title", "A"}, {"Quantity", 1}},
                                                       QJsonObject{{"Code", 3}, {"Title", "B"}, {"Quantity", 1}}}}});
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        form->acEditExecute();
        TObjectDataSet* items = form->odsProdOrdItem();
        // Empty parts are skipped so that the row without steps runs the loop zero times. Without
        // that option the empty text would yield one empty step and fall into the branch that
        // edits a code.
        for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
            if (step == "a" || step == "c") {
                items->Append();
                items->FieldByName("Title").SetAsString("N");
                if (step == "a")
                    items->Post();
                else
                    items->Cancel();
            } else if (step == "d") {
                items->Delete();
            } else {
                // The step holds the new code after its letter: "e40" sets 40 on the row the data
                // set stands on, which is the one added last.
                items->Edit();
                items->FieldByName("Code").SetAsInteger(step.mid(1).toInt());
                items->Post();
            }
        }
        // The code is given when the row is appended, before it is posted, so it can be compared
        // here and the row dropped again.
        items->Append();
        QCOMPARE(items->FieldByName("Code").AsInteger(), code);
        items->Cancel();
    }

    // Novo over an open order: the new order shows no number (nor do its items' codes) until the server
    // gives it; the request keeps the number the row holds.
    void aNewOrderShowsNoNumberUntilStored()
    {
        const QJsonObject seeded = SeedTwoItemOrder();
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        QWidget* number = TUiDriver::Find(form, QStringLiteral("edtId"));
        QVERIFY(number);
        // First the number of the open order is shown; without this check an editor that is always
        // empty would pass the one after the click.
        QCOMPARE(TUiDriver::Text(number), QString::number(seeded["Id"].toInt()));
        QWidget* newButton = form->ToolbarPanel()->widgetForAction(form->acNew());
        QVERIFY(TUiDriver::Click(newButton));
        QCOMPARE(form->odsMaster()->State(), dsInsert);
        QCOMPARE(TUiDriver::Text(number), QString());
        TObjectDataSet* order = form->odsMaster();
        order->FieldByName("Title").SetAsString(QStringLiteral("Eixo novo"));
        order->FieldByName("PartnerName").SetAsString(QString::fromUtf8("Metalúrgica Cliente"));
        TObjectDataSet* items = form->odsProdOrdItem();
        items->Append();
        items->FieldByName("Title").SetAsString(QStringLiteral("Eixo"));
        items->Post();
        TDataSetGrid* grid = form->ItemsFrame()->grdItems();
        // The qualified code starts with the order's number. While that is unknown the part before
        // the slash stays empty, so the first item reads "/001" instead of showing a number that
        // is not the order's.
        QCOMPARE(TUiDriver::CellText(grid, 0, QStringLiteral("QualifiedCode")), QStringLiteral("/001"));
        QCOMPARE(TUiDriver::Text(number), QString());
        // The row holds an id of its own although the window shows none. It is remembered here
        // because the request must carry exactly this value; the emptiness is a matter of display
        // only.
        const int held = order->FieldByName("Id").AsInteger();
        Server().ClearRequests();
        Save(form);
        const QList<TReceivedRequest> posts = Server().Requests(QStringLiteral("POST"), QStringLiteral("/dtos/.*"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().JsonBody()["ChangeObj"].toObject()["Id"].toInt(), held);
        // The newest record on the server is the order just saved. Its id must replace the empty
        // number in the editor and in the items' codes without the order being opened again.
        const int stored = FClient.Records(QStringLiteral("TProdOrdDto")).last()["Id"].toInt();
        QVERIFY(stored > 0);
        QCOMPARE(TUiDriver::Text(number), QString::number(stored));
        QCOMPARE(TUiDriver::CellText(grid, 0, QStringLiteral("QualifiedCode")), QStringLiteral("%1/001").arg(stored));
    }

    void aNewOrderWithTwoItemsIsSavedAsAChangeSetAndReadBackEqual()
    {
        TProdOrdMainForm* form = OpenEditor();
        form->acNewExecute();
        TObjectDataSet* order = form->odsMaster();
        order->FieldByName("Title").SetAsString(QString::fromUtf8("Suportes soldados"));
        order->FieldByName("PartnerName").SetAsString(QString::fromUtf8("Metalúrgica Cliente"));
        // Setting the name also finds the partner and fills in the id; the order is stored with
        // both.
        QCOMPARE(order->FieldByName("PartnerId").AsInteger(), FCustomer);
        order->FieldByName("Quantity").SetAsInteger(4);
        TObjectDataSet* items = form->odsProdOrdItem();
        TObjectDataSet* costs = form->odsProdOrdItemCost();
        for (const char* title : {"Base", "Braço"}) {
            items->Append();
            items->FieldByName("Title").SetAsString(QString::fromUtf8(title));
            items->FieldByName("DrawingNumber").SetAsString(QStringLiteral("DES-") + QString::fromUtf8(title));
            // The item is posted before its operations and costs are added, so that these are
            // entered under a row that exists.
            items->Post();
            AddOperation(form, FMilling, 600, 120);
            AddOperation(form, FWelding, 0, 45);
            costs->Append();
            costs->FieldByName("Description").SetAsString(QStringLiteral("Pintura ") + QString::fromUtf8(title));
            costs->FieldByName("TotalCost").SetAsFloat(35.5);
            costs->Post();
        }
        // The data set stands on the welding operation added last. Its job type uses batch
        // transfer, and setting the job type ticked the flag; AddOperation does not set it.
        QCOMPARE(form->odsProdOrdItemOperation()->FieldByName("BatchTransfer").AsBoolean(), true);
        // Milling at 60.00: 4 x 1 x 120 + 600 = 1080 s = 18.00; welding at 36.00: 180 s = 1.80; both items, plus
        // the two costs.
        QCOMPARE(form->GetProdOrdExpectedCostValue(), 2 * (18.0 + 1.8 + 35.5));
        QCOMPARE(form->ExpectedFrame()->Values().CostTotalValue, 2 * (18.0 + 1.8 + 35.5));

        Save(form);
        const QList<TReceivedRequest> posts = Server().Requests(QStringLiteral("POST"), QStringLiteral(".*"));
        // The order, its items, operations and costs travel in a single request. Separate requests
        // could leave part of an order stored when one of them fails.
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().Path, QStringLiteral("/dtos/tprodorddto"));
        const QJsonObject body = posts.first().JsonBody();
        const QJsonObject sent = body["ChangeObj"].toObject();
        QCOMPARE(sent["Title"].toString(), QString::fromUtf8("Suportes soldados"));
        QCOMPARE(sent["Status"].toString(), QStringLiteral("Draft"));
        QCOMPARE(sent["HourCostTableId"].toInt(), 5);
        QCOMPARE(sent["Items"].toArray().size(), 2);
        QCOMPARE(sent["Items"][1]["Code"].toInt(), 2);
        QCOMPARE(sent["Items"][1]["Operations"].toArray().size(), 2);
        QCOMPARE(sent["Items"][1]["Operations"][1]["Sequence"].toInt(), 20);
        QCOMPARE(sent["Items"][1]["Costs"][0]["TotalCost"].toDouble(), 35.5);
        // The change log has one entry for each new record: 1 order, 2 items, 2 x 2 operations and
        // 2 x 1 costs. They are counted by class, and an entry that is anything but an insertion
        // fails the test.
        QMap<QString, int> inserted;
        for (const QJsonValue log : body["ChangeLogs"].toArray()) {
            QCOMPARE(log["DtoChange"].toString(), QStringLiteral("Inserted"));
            ++inserted[log["DtoClass"].toString()];
        }
        QCOMPARE(inserted.value("TProdOrdDto"), 1);
        QCOMPARE(inserted.value("TProdOrdItemDto"), 2);
        QCOMPARE(inserted.value("TProdOrdItemOperationDto"), 4);
        QCOMPARE(inserted.value("TProdOrdItemCostDto"), 2);

        // The window shows what the server stored; reading it again gives the same order.
        const int id = order->FieldByName("Id").AsInteger();
        QVERIFY(id > 0);
        QCOMPARE(form->windowTitle(), TProdOrdMainForm::CaptionFor(id));
        const QString slug = order->FieldByName("Slug").AsString();
        // The first window's copy is taken as text after the save, and a second window then reads
        // the order from the server. Equal texts mean that the first window took over what the
        // server filled in, ids and slugs included, and that nothing was lost on the way.
        std::unique_ptr<TJsonObject> shown = form->GetCurrentObject();
        TProdOrdMainForm* again = OpenEditorOn(slug);
        std::unique_ptr<TJsonObject> reread = again->GetCurrentObject();
        QCOMPARE(reread->SaveToString(), shown->SaveToString());
        QCOMPARE(Column(again->odsProdOrdItem(), "Title"), QStringList({"Base", QString::fromUtf8("Braço")}));
        QCOMPARE(again->odsMaster()->FieldByName("PartnerId").AsInteger(), FCustomer);
    }

    // "Data prevista de entrega" typed as users type it: the date shown is the date sent; emptied, none is
    // sent; a date that does not exist is marked and the order is not saved.
    void deliveryDateTyped_data()
    {
        // The three columns hold what is typed, what the editor shows after leaving it, and how
        // the date in the request begins.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sent"); // "-": nothing saved; empty: no date
        QTest::newRow("slashes") << "15/01/2027"
                                 << "15/01/2027"
                                 << "2027-01-15";
        QTest::newRow("digits") << "15012027"
                                << "15/01/2027"
                                << "2027-01-15";
        // The day comes first, so this is 5 January and not 1 May. Day and month are filled to two
        // digits and the year 27 becomes 2027.
        QTest::newRow("short") << "5/1/27"
                               << "05/01/2027"
                               << "2027-01-05";
        // February has no day 31. The text is left as typed so that the user can correct it; it is
        // not moved to the nearest day that exists.
        QTest::newRow("31 February") << "31/02/2027"
                                     << "31/02/2027"
                                     << "-";
    }
    void deliveryDateTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, sent);
        TProdOrdMainForm* form = OpenEditor();
        form->activateWindow();
        // The test depends on keyboard focus: the keys have to reach the date editor and Tab has
        // to leave it, which requires an active window.
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->acNewExecute();
        TObjectDataSet* order = form->odsMaster();
        order->FieldByName("Title").SetAsString(QStringLiteral("Eixo"));
        order->FieldByName("PartnerName").SetAsString(QString::fromUtf8("Metalúrgica Cliente"));
        QWidget* date = form->edtDeliveryDate();
        // The click near the left edge places the cursor as a user would. Selecting everything and
        // deleting it first makes sure that the typed text is all there is, whatever the editor
        // showed before.
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(5, date->height() / 2));
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(date, Qt::Key_Delete);
        QTest::keyClicks(date, typed);
        // Leaving the editor is what completes a short form such as "5/1/27"; the text shown is
        // compared only after that.
        QTest::keyClick(date, Qt::Key_Tab);
        QVERIFY(!date->hasFocus());
        QCOMPARE(form->edtDeliveryDate()->text(), shown);
        Server().ClearRequests();
        form->acSaveExecute();
        // A refused save leaves no request to wait for. The window must not stay locked, the new
        // order must still be there in insert state, and the editor carries its mark.
        if (sent == u"-") {
            QVERIFY(form->edtDeliveryDate()->property("validationError").toBool());
            QVERIFY(!form->IsLocked());
            QCOMPARE(order->State(), dsInsert);
            QVERIFY(Server().Requests(QStringLiteral("POST"), QStringLiteral(".*")).isEmpty());
            return;
        }
        QVERIFY(Settle([&] { return !form->IsLocked() && order->State() == dsBrowse; }));
        const QList<TReceivedRequest> posts = Server().Requests(QStringLiteral("POST"), QStringLiteral(".*"));
        QCOMPARE(posts.size(), 1);
        // Only the beginning of the value is compared, so a time of day after the date does not
        // matter.
        const QJsonValue delivery = posts.first().JsonBody()["ChangeObj"].toObject()["DeliveryDate"];
        if (sent.isEmpty())
            QVERIFY2(delivery.isNull() || delivery.isUndefined() || delivery.toString().startsWith("1899-12-30"),
                     qPrintable(delivery.toString()));
        else
            QVERIFY2(delivery.toString().startsWith(sent), qPrintable(delivery.toString()));
        QCOMPARE(form->edtDeliveryDate()->text(), shown);
    }

    // Numbers typed as users here type them: "," is the decimal point, "." groups thousands only in a
    // well-formed grouping, else it is the decimal point of a decimal number; a whole number or an
    // ambiguous text is refused with the editor's mark and changes nothing.
    void typedNumbers_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // empty: refused, the editor shows what it held
        QTest::addColumn<double>("saved");
        // The three editors for money take the same texts, so each is paired with every text
        // below; "%1" is the place of the amount in what the editor shows.
        const struct
        {
            const char* Name;
            const char* Shown;
        } decimals[] = {{"cost", "R$ %1"}, {"hour cost", "R$ %1"}, {"sale price", "R$ %1"}};
        // "1.234" is a well-formed group of three digits and means 1234. "118.35" has two digits
        // after the point and therefore is the decimal number 118.35. "1.2.3" is neither, so its
        // shown text is empty, which marks it as refused.
        const struct
        {
            const char* Typed;
            const char* Shown;
            double Saved;
        } texts[] = {{"1234.56", "1.234,56", 1234.56}, {"1.234,56", "1.234,56", 1234.56},
                     {"1234,56", "1.234,56", 1234.56}, {"1.234", "1.234,00", 1234.0},
                     {"118.35", "118,35", 118.35},     {"1.2.3", "", 0.0}};
        // The three editors and six texts give 18 rows, named after both, such as "cost 1234.56".
        // For an accepted text the expected display is the editor's pattern with the amount filled
        // in.
        for (const auto& editor : decimals)
            for (const auto& text : texts)
                QTest::addRow("%s %s", editor.Name, text.Typed)
                    << editor.Name << text.Typed
                    << (*text.Shown ? QString::fromLatin1(editor.Shown).arg(QLatin1String(text.Shown)) : QString())
                    << text.Saved;
        // The quantity is a whole number shown without grouping: "1.234" is read as 1234 and
        // appears as "1234".
        QTest::newRow("quantity 1.234") << "quantity"
                                        << "1.234"
                                        << "1234" << 1234.0;
        QTest::newRow("quantity 25") << "quantity"
                                     << "25"
                                     << "25" << 25.0;
        // What a money editor would take as a decimal number is refused here, because a quantity
        // cannot have a fraction.
        QTest::newRow("quantity 12.5") << "quantity"
                                       << "12.5"
                                       << "" << 0.0;
        QTest::newRow("quantity 1.2.3") << "quantity"
                                        << "1.2.3"
                                        << "" << 0.0;
    }
    // Runs one text through one of four editors. The hour cost lives in a window of its own and is
    // handled first; the other three share the seeded order. A refused text must leave the old
    // value, show the mark and send nothing, while an accepted one is followed through the save
    // into the request.
    void typedNumbers()
    {
        QFETCH(QString, editor);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, saved);
        // An empty expected display is the sign for a refusal; the last column has no meaning
        // then.
        const bool refused = shown.isEmpty();
        const auto typeInto = [&](QWidget* AEditor) {
            QVERIFY(TUiDriver::Click(AEditor));
            QVERIFY(TUiDriver::Press(Qt::Key_A, Qt::ControlModifier));
            QVERIFY(TUiDriver::Type(typed));
        };
        // Edits the cell in the first row as a user does: F2 opens its editor, the old text is
        // selected and replaced, and Tab leaves it. Focus must lie on an editor inside the grid's
        // viewport at that point, or the keys would have gone somewhere else.
        const auto typeIntoCell = [&](TDataSetGrid* AGrid, const QString& AColumn) {
            QVERIFY(TUiDriver::ClickCell(AGrid, 0, AColumn));
            QVERIFY(TUiDriver::Press(Qt::Key_F2));
            QVERIFY(TUiDriver::Press(Qt::Key_A, Qt::ControlModifier));
            QVERIFY(TUiDriver::Type(typed));
            // The delegate deletes the editor after an accepted entry. The guarded pointer becomes
            // null then, so the comparison below does not read a deleted object.
            QPointer<QAbstractSpinBox> cell = qobject_cast<QAbstractSpinBox*>(TUiDriver::Focused());
            QVERIFY(cell && AGrid->View()->viewport()->isAncestorOf(cell));
            QVERIFY(TUiDriver::Tab());
            QCoreApplication::processEvents(); // the delegate commits and closes its editor from the queue
            // A refused amount keeps the editor open with its mark; Esc leaves it, writing nothing.
            QCOMPARE(TUiDriver::Focused() == cell.data(), refused);
            if (refused) {
                // The mark is checked while the editor is still open. Esc then closes it without
                // writing, so that the refused text cannot be committed later when the order is
                // cancelled.
                QVERIFY(cell->property("validationError").toBool());
                QVERIFY(TUiDriver::Escape());
                QCoreApplication::processEvents();
            }
        };

        // This branch has its own rate table at 80.00 and its own window. It returns at its end,
        // so the order below is never opened for it.
        if (editor == u"hour cost") {
            const QJsonObject table =
                FClient.Seed(QStringLiteral("THourCostTableDto"),
                             QJsonDocument(QJsonObject{{"Name", "Tabela digitada"},
                                                       {"Items", QJsonArray{QJsonObject{{"Id", 0},
                                                                                        {"JobTypeId", FMilling},
                                                                                        {"JobTypeName", "Usinagem"},
                                                                                        {"CostPerHour", 80.0}}}}})
                                 .toJson(QJsonDocument::Compact));
            auto* form = OpenWindow<THourCostTableMainForm>();
            form->OpenForFindBySlug(table["Slug"].toString());
            QVERIFY(Settle([&] { return !form->IsLocked() && form->odsItems()->RecordCount() == 1; }));
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form));
            Server().ClearRequests();
            form->acEditExecute();
            typeIntoCell(form->grdItems(), QStringLiteral("CostPerHour"));
            // The amount in the cell is separated from the currency sign by a non-breaking space,
            // U+00A0. The expected text was built with a plain space, which is replaced before
            // comparing.
            QCOMPARE(TUiDriver::CellText(form->grdItems(), 0, QStringLiteral("CostPerHour")),
                     refused ? QStringLiteral("R$\u00A080,00") : QString(shown).replace(' ', QChar(0xA0)));
            if (refused) {
                QCOMPARE(form->odsItems()->FieldByName("CostPerHour").AsFloat(), 80.0);
                form->acCancelExecute();
                QVERIFY(Server().Requests(QStringLiteral("PUT"), QStringLiteral(".*")).isEmpty());
                return;
            }
            form->acSaveExecute();
            QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
            const QList<TReceivedRequest> puts = Server().Requests(QStringLiteral("PUT"), QStringLiteral("/dtos/.*"));
            QCOMPARE(puts.size(), 1);
            QCOMPARE(puts.first()
                         .JsonBody()["ChangeObj"]
                         .toObject()["Items"]
                         .toArray()[0]
                         .toObject()["CostPerHour"]
                         .toDouble(),
                     saved);
            // The save refreshes the cache from the server; the next test puts the orders' tables back.
            QVERIFY(Settle([&] {
                // Waiting for the new rate in the cache is not enough: a background read still
                // running could store its answer after the next test's init() has put the usual
                // tables back. So the threads have to be finished as well.
                return HourCostTableGlobalData().GetCostPerHour(table["Id"].toInt(), FMilling) == saved
                       && TAsyncThread::RunningCount() == 0;
            }));
            return;
        }

        const QJsonObject seeded = SeedTwoItemOrder();
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        Server().ClearRequests();
        // Saves the order and returns the object that was sent. If there was not exactly one PUT
        // the result is an empty object, so the comparison that follows fails on the missing
        // value.
        const auto savedOrder = [&]() -> QJsonObject {
            Save(form);
            const QList<TReceivedRequest> puts = Server().Requests(QStringLiteral("PUT"), QStringLiteral("/dtos/.*"));
            if (puts.size() != 1)
                return {};
            return puts.first().JsonBody()["ChangeObj"].toObject();
        };
        if (editor == u"cost") {
            form->acEditExecute();
            TDataSetGrid* grid = form->AdditionalCostsFrame()->grdCosts();
            typeIntoCell(grid, QStringLiteral("TotalCost"));
            QCOMPARE(TUiDriver::CellText(grid, 0, QStringLiteral("TotalCost")),
                     refused ? QStringLiteral("R$\u00A080,25") : QString(shown).replace(' ', QChar(0xA0)));
            // The stored cost of 80.25 must still be in the field and not just in the text of the
            // cell; cancelling the edit then leaves nothing to send.
            if (refused) {
                QCOMPARE(form->odsProdOrdItemCost()->FieldByName("TotalCost").AsFloat(), 80.25);
                form->acCancelExecute();
                QVERIFY(Server().Requests(QStringLiteral("PUT"), QStringLiteral(".*")).isEmpty());
                return;
            }
            const QJsonObject order = savedOrder();
            // The item is looked up by its slug, because the test does not rely on the order of
            // the items in the request. The edited cost is its single one.
            const QJsonObject item = FindBySlug(order["Items"].toArray(), seeded["Items"][0]["Slug"].toString());
            QCOMPARE(item["Costs"].toArray()[0].toObject()["TotalCost"].toDouble(), saved);
        } else if (editor == u"sale price") {
            // The price editor sits on another tab, which has to be in front before the editor can
            // be clicked.
            QVERIFY(TUiDriver::ClickTab(form, QString::fromUtf8("Análise de custo e preço")));
            TCostAndPriceMoneyEdit* price = form->ExpectedFrame()->edtPriceTotalValue();
            // The old price is not a constant here: it follows from the cost of 179.25 and the
            // percents of the order, so it is read before typing and compared afterwards.
            const double before = price->value();
            typeInto(price);
            QVERIFY(TUiDriver::Tab());
            QCOMPARE(price->property("validationError").toBool(), refused);
            QCOMPARE(price->text(),
                     refused ? ZoFormat::FormatFloat(TCostAndPriceMoneyEdit::MoneyFormat(), before) : shown);
            QCOMPARE(price->value(), refused ? before : saved);
            if (refused) {
                // Typing may already have put the order into edit state, which is allowed as long
                // as no field was changed by the refused text.
                QVERIFY(form->odsMaster()->State() == dsBrowse || !form->odsMaster()->Modified());
                QVERIFY(Server().Requests(QStringLiteral("PUT"), QStringLiteral(".*")).isEmpty());
                return;
            }
            // The price is kept as the profit margin that leaves it over the cost and the expenses.
            const double cost = form->ExpectedFrame()->Values().CostTotalValue;
            const QJsonObject order = savedOrder();
            // The seeded order has fixed expenses of 10 % and variable ones of 5 %. A price of
            // 1234.56 over the cost of 179.25 makes the cost about 14.52 % of the price and leaves
            // a margin of about 70.48 %. At 118.35 the price is below the cost and the margin is
            // negative. The small tolerance allows for the rounding of the percent.
            const double margin = 100.0 - cost / saved * 100.0 - 10.0 - 5.0;
            QVERIFY2(qAbs(order["ProfitMarginPercent"].toDouble() - margin) < 1e-5,
                     qPrintable(QString::number(order["ProfitMarginPercent"].toDouble(), 'f', 8)));
        } else {
            // No edit was started beforehand: typing into the quantity of an order in browse state
            // begins the edit by itself.
            QSpinBox* quantity = form->edtQuantity();
            typeInto(quantity);
            QVERIFY(TUiDriver::Tab());
            QCOMPARE(quantity->property("validationError").toBool(), refused);
            QCOMPARE(quantity->text(), refused ? QStringLiteral("10") : shown);
            if (refused) {
                QCOMPARE(form->odsMaster()->FieldByName("Quantity").AsInteger(), 10);
                QVERIFY(Server().Requests(QStringLiteral("PUT"), QStringLiteral(".*")).isEmpty());
                // The mark belongs to the edit: once the record is no longer edited it is gone.
                QVERIFY(TUiDriver::Press(Qt::Key_F11));
                QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
                QVERIFY(!quantity->property("validationError").toBool());
                QVERIFY(!quantity->findChild<QAction*>(QStringLiteral("InputErrorAction")));
                return;
            }
            QCOMPARE(savedOrder()["Quantity"].toDouble(), saved);
        }
    }

    void editsUnderTwoItemsTravelInOneChangeSet()
    {
        const QJsonObject seeded = SeedTwoItemOrder();
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        form->acEditExecute();
        TObjectDataSet* items = form->odsProdOrdItem();
        TObjectDataSet* operations = form->odsProdOrdItemOperation();
        // Moving to an item also switches the operations data set to that item's rows, so the
        // search for sequence 20 below looks among the operations of this item alone.
        QVERIFY(form->LocateItem(seeded["Items"][0]["Id"].toInt()));
        QVERIFY(operations->Locate("Sequence", 20));
        operations->Edit();
        operations->FieldByName("Commentary").SetAsString(QStringLiteral("Cordão duplo"));
        operations->Post();
        QVERIFY(form->LocateItem(seeded["Items"][1]["Id"].toInt()));
        operations->First();
        operations->Edit();
        // Writing the text of the formatted field stores the seconds behind it: "0:1:30" becomes
        // 90, which the stored order is checked for at the end.
        operations->FieldByName("UnitaryTimeFormatted").SetText(QStringLiteral("0:1:30"));
        operations->Post();
        // Only the job type is set on the new operation; it is there to bring an insertion into
        // the same change set as the two updates.
        operations->Append();
        operations->FieldByName("JobTypeId").SetAsInteger(FMilling);
        operations->Post();
        Save(form);

        const QList<TReceivedRequest> puts = Server().Requests(QStringLiteral("PUT"), QStringLiteral("/dtos/.*"));
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().Path, QStringLiteral("/dtos/tprodorddto/%1").arg(seeded["Slug"].toString()));
        const QJsonObject body = puts.first().JsonBody();
        // The entries are sorted before they are compared, so the test fixes which changes are
        // sent and not the order in which they are listed.
        QStringList logs;
        for (const QJsonValue log : body["ChangeLogs"].toArray())
            logs.append(log["DtoClass"].toString() + ' ' + log["DtoChange"].toString());
        logs.sort();
        // An edit under an item puts the item into edit as well: both items travel as updated.
        QCOMPARE(logs, QStringList({"TProdOrdDto Updated", "TProdOrdItemDto Updated", "TProdOrdItemDto Updated",
                                    "TProdOrdItemOperationDto Inserted", "TProdOrdItemOperationDto Updated",
                                    "TProdOrdItemOperationDto Updated"}));
        // The request alone does not prove that the changes landed under the right items, so the
        // stored order is read too and its rows are found by slug: the comment under the first
        // item, the new time and the added operation under the second.
        const QJsonObject stored = FClient.Records(QStringLiteral("TProdOrdDto")).last();
        const QJsonArray storedItems = stored["Items"].toArray();
        const QJsonObject first = FindBySlug(storedItems, seeded["Items"][0]["Slug"].toString());
        const QJsonObject second = FindBySlug(storedItems, seeded["Items"][1]["Slug"].toString());
        QCOMPARE(FindBySlug(first["Operations"].toArray(),
                            seeded["Items"][0]["Operations"][1]["Slug"].toString())["Commentary"]
                     .toString(),
                 QString::fromUtf8("Cordão duplo"));
        QCOMPARE(second["Operations"].toArray().size(), 2);
        QCOMPARE(FindBySlug(second["Operations"].toArray(),
                            seeded["Items"][1]["Operations"][0]["Slug"].toString())["UnitaryTimeInSeconds"]
                     .toInt(),
                 90);
        // The window reloaded the order and still shows both items.
        QCOMPARE(items->RecordCount(), 2);
    }

    void aCloneIsANewDraft()
    {
        // The original is approved and has a finished operation, so the clone has something to
        // reset in both places.
        const QJsonObject seeded = SeedTwoItemOrder("Approved", true);
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        const TDateTime before = TDateTime::Now();
        form->acCloneExecute();
        TProdOrdMainForm* clone = nullptr;
        // The clone opens in a window of its own, and the action does not return it. The top-level
        // windows are searched for another editor until one appears.
        QVERIFY(Settle([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<TProdOrdMainForm*>(widget); window && window != form)
                    clone = window;
            return clone != nullptr;
        }));
        // OpenWindow did not create this window, so it is handed to the test base here like those
        // the other tests create themselves.
        TrackWindow(clone);
        QVERIFY(Settle([&] { return !clone->IsLocked(); }));
        TObjectDataSet* order = clone->odsMaster();
        QCOMPARE(order->State(), dsInsert);
        // Status, draft date and approval cost start again as for a new order, while quantity,
        // table, margin and items are taken over from the original. The finished flag of the
        // operation is cleared as well.
        QCOMPARE(order->FieldByName("Status").AsString(), QStringLiteral("Draft"));
        QVERIFY(order->FieldByName("DraftDate").AsDateTime().Value() >= before.Value() - 1e-6);
        QCOMPARE(order->FieldByName("HourCostTableId").AsInteger(), 5);
        QCOMPARE(order->FieldByName("ApprovalCost").AsFloat(), 0.0);
        QCOMPARE(order->FieldByName("Quantity").AsInteger(), 10);
        QCOMPARE(order->FieldByName("ProfitMarginPercent").AsFloat(), 20.0);
        QCOMPARE(clone->lblStatus()->text(), QStringLiteral("Em cadastramento"));
        QCOMPARE(clone->odsProdOrdItem()->RecordCount(), 2);
        QVERIFY(!clone->odsProdOrdItemOperation()->FieldByName("Finished").AsBoolean());
        // A draft again: its expected cost is worked out from its operations.
        QCOMPARE(clone->GetProdOrdExpectedCostValue(), 90.0 + 3.0 + 6.0 + 80.25);
    }

    // ---- calculated fields

    void operationValues_data()
    {
        // The times are the same in all rows because the table changes the money only. For the
        // first operation 20 pieces x 180 s are 3600 s, and the setup of 1800 s makes 5400 s. At
        // 60.00 that costs 90.00. The unitary cost is that of one piece with the whole setup: 1980
        // s, or 33.00.
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("totalTime");
        QTest::addColumn<int>("withSetup");
        QTest::addColumn<double>("perHour");
        QTest::addColumn<double>("unitaryCost");
        QTest::addColumn<double>("totalCost");
        QTest::newRow("60.00 per hour") << 5 << 3600 << 5400 << 60.0 << 33.0 << 90.0;
        QTest::newRow("the current table") << 0 << 3600 << 5400 << 100.0 << 55.0 << 150.0;
        // Table 77 is not in the cache. The operation then costs zero while its times are still
        // worked out.
        QTest::newRow("no rate") << 77 << 3600 << 5400 << 0.0 << 0.0 << 0.0;
    }
    void operationValues()
    {
        QFETCH(int, table);
        QFETCH(int, totalTime);
        QFETCH(int, withSetup);
        QFETCH(double, perHour);
        QFETCH(double, unitaryCost);
        QFETCH(double, totalCost);
        const QJsonObject seeded = SeedTwoItemOrder();
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        form->acEditExecute();
        // The table is changed on the open order, so this also shows that the calculated money
        // follows without the order being saved or read again.
        form->odsMaster()->FieldByName("HourCostTableId").SetAsInteger(table);
        TObjectDataSet* operations = form->odsProdOrdItemOperation();
        // The window stands on the first item, of which each order of 10 needs 2 pieces; that
        // gives the 20 pieces checked below.
        operations->First();
        QCOMPARE(operations->FieldByName("TotalTimeInSeconds").AsInteger(), totalTime);
        QCOMPARE(operations->FieldByName("TotalTimeFormatted").AsString(), QStringLiteral("01:00:00"));
        QCOMPARE(operations->FieldByName("TotalTimeWithSetupInSeconds").AsInteger(), withSetup);
        QCOMPARE(operations->FieldByName("TotalTimeWithSetupFormatted").AsString(), QStringLiteral("01:30:00"));
        QCOMPARE(operations->FieldByName("CostPerHour").AsFloat(), perHour);
        QCOMPARE(operations->FieldByName("UnitaryCost").AsFloat(), unitaryCost);
        QCOMPARE(operations->FieldByName("TotalCost").AsFloat(), totalCost);
        QCOMPARE(form->odsProdOrdItem()->FieldByName("TotalQuantity").AsInteger(), 20);
        // A new order quantity reaches the calculated values at once.
        form->odsMaster()->FieldByName("Quantity").SetAsInteger(5);
        QCOMPARE(form->odsProdOrdItem()->FieldByName("TotalQuantity").AsInteger(), 10);
        // Half the quantity halves the running time: 10 pieces x 180 s are 1800 s.
        QCOMPARE(operations->FieldByName("TotalTimeInSeconds").AsInteger(), totalTime / 2);
    }

    void timeTexts_data()
    {
        // The middle column is what the text is worth in seconds: "1:2:3" is 3600 + 120 + 3 =
        // 3723. The last is the text given back, filled to two digits.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("h:m:s") << "1:2:3" << 3723 << "01:02:03";
        QTest::newRow("zero") << "00:00:00" << 0 << "00:00:00";
        // Hours do not start again at 24 and may have more than two digits: 100 hours and one
        // second are 360001 s.
        QTest::newRow("long") << "100:00:01" << 360001 << "100:00:01";
    }
    void timeTexts()
    {
        QFETCH(QString, typed);
        QFETCH(int, seconds);
        QFETCH(QString, shown);
        const QJsonObject seeded = SeedTwoItemOrder();
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        form->acEditExecute();
        TObjectDataSet* operations = form->odsProdOrdItemOperation();
        operations->Edit();
        // The text is put in as an editor would do it, and the seconds must be there before the
        // row is posted.
        operations->FieldByName("SetupTimeFormatted").SetText(typed);
        QCOMPARE(operations->FieldByName("SetupTimeInSeconds").AsInteger(), seconds);
        QCOMPARE(operations->FieldByName("SetupTimeFormatted").DisplayText(), shown);
        operations->Post();
    }

    void aJobTypeWithBatchTransferTicksItAndClearsTheResource()
    {
        const QJsonObject seeded = SeedOrder(QJsonObject{
            {"Title", "Lote"},
            {"Quantity", 1},
            {"Status", "Draft"},
            {"HourCostTableId", 5},
            {"Items", QJsonArray{QJsonObject{{"Code", 1},
                                             {"Title", "A"},
                                             {"Quantity", 1},
                                             {"Operations", QJsonArray{QJsonObject{{"Sequence", 10},
                                                                                   {"JobTypeId", FMilling},
                                                                                   {"JobResourceId", FLathe},
                                                                                   {"JobResourceName", "Torno CNC"},
                                                                                   {"BatchTransfer", false}}}}}}}});
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        // Loading does not run the rule.
        TObjectDataSet* operations = form->odsProdOrdItemOperation();
        // The stored operation has both a job type and a resource. If loading the row ran the
        // job-type rule, the resource would be cleared as soon as the order is opened.
        QCOMPARE(operations->FieldByName("JobResourceId").AsInteger(), FLathe);
        form->acEditExecute();
        TDataSetGrid* grid = form->OperationsFrame()->grdOperations();
        // The job type is changed through the grid's delegate without opening an editor on screen.
        // The index belongs to the proxy model, which is the model the view and its delegates work
        // with.
        const QModelIndex cell = grid->Proxy()->index(0, grid->ColumnOf("JobTypeId"));
        QWidget* editor = form->OperationsFrame()->JobTypeDelegate()->createEditor(grid->View()->viewport(), {}, cell);
        auto* combo = qobject_cast<QComboBox*>(editor);
        QVERIFY(combo);
        combo->setCurrentIndex(combo->findText("Solda"));
        form->OperationsFrame()->JobTypeDelegate()->setModelData(combo, grid->Proxy(), cell);
        // The view did not create this editor and will not remove it, so the test deletes it.
        delete editor;
        // The delegate has posted the row itself after writing the choice; an operation left in
        // edit state would not yet count for the cost panels.
        QCOMPARE(operations->State(), dsBrowse);
        QCOMPARE(operations->FieldByName("JobTypeId").AsInteger(), FWelding);
        QCOMPARE(operations->FieldByName("JobTypeName").AsString(), QStringLiteral("Solda"));
        QVERIFY(operations->FieldByName("BatchTransfer").AsBoolean());
        QVERIFY(operations->FieldByName("JobResourceId").IsNull());
        QCOMPARE(operations->FieldByName("JobResourceName").AsString(), QString());
        // Back to a job type without it, also when set otherwise than in the grid: the resource goes too.
        operations->Edit();
        // The resource has to be set before the job type, because the change of the job type is
        // what clears it. The other way round the test would prove nothing.
        operations->FieldByName("JobResourceId").SetAsInteger(FLathe);
        operations->FieldByName("JobTypeId").SetAsInteger(FMilling);
        QVERIFY(!operations->FieldByName("BatchTransfer").AsBoolean());
        QVERIFY(operations->FieldByName("JobResourceId").IsNull());
        // No job type has this id. The rule then leaves batch transfer off and does not fail.
        operations->FieldByName("JobTypeId").SetAsInteger(987654);
        QVERIFY(!operations->FieldByName("BatchTransfer").AsBoolean());
        operations->Cancel();
    }

    // ---- cost and price

    void expectedAndRealizedCost_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("items");
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("realized");
        QTest::addColumn<double>("approvalPrice");
        // Draft: item 1 (10 x 2): milling 1800 + 3600 s at 60.00 = 90.00, welding 100 + 200 s at 36.00 = 3.00;
        // item 2 (10 x 1): welding 600 s = 6.00; plus the cost 80.25.
        QTest::newRow("draft") << "Draft" << true << 90.0 + 3.0 + 6.0 + 80.25 << 250.5 + 80.25 << 0.0;
        // The approval price is the approval cost divided by the part of the price that margin and
        // expenses leave: 20, 10 and 5 % take 35 %, so 1000.00 / 0.65 = 1538.461538.
        QTest::newRow("approved") << "Approved" << true << 1000.0 << 250.5 + 80.25 << 1538.461538;
        // Without items both costs are zero, although the order still carries an approval cost of
        // 1000.00 and registered hours of 250.50. The approval price, a field of the order itself,
        // remains.
        QTest::newRow("approved, no items") << "Approved" << false << 0.0 << 0.0 << 1538.461538;
        QTest::newRow("draft, no items") << "Draft" << false << 0.0 << 0.0 << 0.0;
    }
    void expectedAndRealizedCost()
    {
        QFETCH(QString, status);
        QFETCH(bool, items);
        QFETCH(double, expected);
        QFETCH(double, realized);
        QFETCH(double, approvalPrice);
        QJsonObject seeded = SeedTwoItemOrder(status.toLatin1().constData());
        // The stored order is used as a template: without its id and slug it is stored as a new
        // one, this time with no items. It goes straight to the client because there are no rows
        // left that SeedOrder would have to complete.
        if (!items) {
            seeded.insert("Items", QJsonArray());
            seeded.remove("Id");
            seeded.remove("Slug");
            seeded = FClient.Seed(QStringLiteral("TProdOrdDto"), QJsonDocument(seeded).toJson(QJsonDocument::Compact));
        }
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        QCOMPARE(form->GetProdOrdExpectedCostValue(), expected);
        QCOMPARE(form->GetProdOrdRealizedCostValue(), realized);
        QCOMPARE(form->odsMaster()->FieldByName("ApprovalPrice").AsFloat(), approvalPrice);
        QCOMPARE(form->ExpectedFrame()->Values().CostTotalValue, expected);
        // Prices and quantity can be changed in a draft only. The realized panel below never takes
        // input, whatever the status.
        QCOMPARE(form->ExpectedFrame()->ReadOnly(), status != "Draft");
        QCOMPARE(form->edtQuantity()->isReadOnly(), status != "Draft");
        QVERIFY(form->RealizedFrame()->ReadOnly());
        // The realized panel sets the realized cost against the approval price (zeros for a draft).
        if (approvalPrice > 0 && realized > 0)
            QCOMPARE(form->RealizedFrame()->Values().PriceTotalValue, approvalPrice);
        else
            QCOMPARE(form->RealizedFrame()->Values().PriceTotalValue, 0.0);
    }

    void perOperationHourCostsAreCutBeforeTheyAreAdded()
    {
        // 100 s at 10.00 are 0.2777...: each operation counts 0.27, so three count 0.81 (not 0.83).
        THourCostTableList tables;
        THourCostTableDto* table = tables.Add();
        table->SetId(9);
        THourCostTableItemDto* rate = table->Items()->Add();
        rate->FHourCostTableId = 9;
        rate->FJobTypeId = FMilling;
        rate->FCostPerHour = 10.0;
        // The usual tables are kept here and put back before anything is compared. The shared
        // pointer keeps that list alive while the test's own table is in the cache.
        const std::shared_ptr<const THourCostTableList> previous = HourCostTableGlobalData().Snapshot();
        HourCostTableGlobalData().SetData(&tables);
        const QJsonObject seeded = SeedOrder(QJsonObject{
            {"Title", "Cortes"},
            {"Quantity", 1},
            {"Status", "Draft"},
            {"HourCostTableId", 9},
            {"Items", QJsonArray{QJsonObject{
                          {"Code", 1},
                          {"Title", "A"},
                          {"Quantity", 1},
                          {"Operations", QJsonArray{Operation(10, FMilling, 0, 100), Operation(20, FMilling, 0, 100),
                                                    Operation(30, FMilling, 0, 100)}}}}}});
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        // The cost is read while table 9 is still in place; after the next line the order's table
        // could no longer be found and the cost would be zero.
        const double expected = form->GetProdOrdExpectedCostValue();
        HourCostTableGlobalData().SetData(previous.get());
        QCOMPARE(expected, 0.81);
    }

    void postedRowsTellThePanels()
    {
        const QJsonObject seeded = SeedTwoItemOrder();
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        // The sum before the edits is the base for those that follow; it is checked against 179.25
        // so that a wrong start is not taken for a wrong step.
        const double start = form->ExpectedFrame()->Values().CostTotalValue;
        QCOMPARE(start, 179.25);
        form->acEditExecute();
        TObjectDataSet* costs = form->odsProdOrdItemCost();
        costs->Append();
        costs->FieldByName("Description").SetAsString(QStringLiteral("Embalagem"));
        costs->FieldByName("TotalCost").SetAsFloat(20.0);
        QCOMPARE(form->ExpectedFrame()->Values().CostTotalValue, start); // not before it is posted
        costs->Post();
        QCOMPARE(form->ExpectedFrame()->Values().CostTotalValue, start + 20.0);
        // The footer adds up the costs of the item: 80.25 and the new 20.00. It is written with a
        // decimal comma.
        QVERIFY(form->AdditionalCostsFrame()->TotalCostSumText().contains(QStringLiteral("100,25")));
        form->odsProdOrdItemOperation()->First();
        // The first operation of the first item is the milling one, worth 90.00, and deleting it
        // takes exactly that from the panel.
        form->odsProdOrdItemOperation()->Delete();
        QCOMPARE(form->ExpectedFrame()->Values().CostTotalValue, start + 20.0 - 90.0);
        // The quantity tells its own change: 5 x 2 x 10 + 100 s of welding at 36.00 is 2.00.
        form->odsMaster()->FieldByName("Quantity").SetAsInteger(5);
        QCOMPARE(form->ExpectedFrame()->Values().Quantity, 5);
        // At quantity 5 the remaining welding of item 1 takes 200 s, or 2.00, and that of item 2
        // takes 5 x 60 = 300 s, or 3.00. The two additional costs, 100.25 together, do not depend
        // on the quantity.
        QCOMPARE(form->ExpectedFrame()->Values().CostTotalValue, 2.0 + 3.0 + 100.25);
        // A percent tells its own change.
        form->odsMaster()->FieldByName("ProfitMarginPercent").SetAsFloat(30.0);
        QCOMPARE(form->ExpectedFrame()->Values().ProfitMarginPercent, 30.0);
        form->acCancelExecute();
    }

    void costFiguresFollowTheRight_data()
    {
        QTest::addColumn<bool>("managesCosts");
        QTest::newRow("with the right") << true;
        QTest::newRow("without it") << false;
    }
    void costFiguresFollowTheRight()
    {
        QFETCH(bool, managesCosts);
        // The right is set before the window is created, so the test covers how a window opens for
        // each kind of employee and not a change while it is open.
        SetCostRight(managesCosts);
        const QJsonObject seeded = SeedTwoItemOrder();
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        QTabWidget* tabs = form->LayoutGroupTabs();
        QCOMPARE(tabs->isTabVisible(tabs->indexOf(form->tabCostAndPrice())), managesCosts);
        QCOMPARE(tabs->isTabEnabled(tabs->indexOf(form->tabCostAndPrice())), managesCosts);
        QCOMPARE(form->LayoutGroupCosts()->isVisible(), managesCosts);
        TDataSetGrid* grid = form->OperationsFrame()->grdOperations();
        for (const char* field : {"CostPerHour", "UnitaryCost", "TotalCost"})
            QCOMPARE(grid->View()->isColumnHidden(grid->ColumnOf(QLatin1String(field))), !managesCosts);
        // The three money columns stand under a caption band of their own. When they are hidden
        // the band has to go with them, or an empty heading would remain.
        QCOMPARE(form->OperationsFrame()->grdOperations()->Header()->IsBandVisible(3), managesCosts);
        // The total in the footer would reveal the costs even with the columns hidden, so it has
        // to be blank without the right.
        QCOMPARE(form->OperationsFrame()->FooterText("TotalCost").isEmpty(), !managesCosts);
        // Times are shown to everyone. The item's setup times are 1800 s and 100 s, together 1900
        // s, which is 00:31:40.
        QCOMPARE(form->OperationsFrame()->FooterText("SetupTimeFormatted"), QStringLiteral("00:31:40"));
    }

    // ---- status changes

    void approvingSendsThePutAndReadsTheOrderAgain()
    {
        const QJsonObject seeded = SeedTwoItemOrder();
        const QString slug = seeded["Slug"].toString();
        TProdOrdMainForm* form = OpenEditorOn(slug);
        QVERIFY(form->acApproveOrder()->isVisible());
        QVERIFY(!form->acCompleteOrder()->isVisible());
        Server().ClearRequests();
        // No answer was prepared for the question, and the PUT that follows shows that it was
        // accepted. A test that wants a refusal queues that answer first.
        form->acApproveOrder()->trigger();
        QVERIFY(Settle([&] { return !form->IsLocked() && form->GetStatus() == TProdOrdStatusEnum::Approved; }));
        QCOMPARE(Dialogs().Last().Content, QString::fromUtf8("Deseja realmente aprovar a ordem de produção?"));
        // Exactly two requests: the change of status with an empty body, then the order read
        // again. The values shown afterwards are therefore the server's and are not worked out in
        // the window.
        const QList<TReceivedRequest> sent = Server().Requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).Method, QStringLiteral("PUT"));
        QCOMPARE(sent.at(0).Path, QStringLiteral("/productionorders/approveds/%1").arg(slug));
        QVERIFY(sent.at(0).Body.isEmpty());
        QCOMPARE(sent.at(1).Method, QStringLiteral("GET"));
        QCOMPARE(sent.at(1).Path, QStringLiteral("/productionorders/%1").arg(slug));
        QCOMPARE(SnackbarText(), QString::fromUtf8("Ordem de produção aprovada com sucesso!"));
        // Both visibility and status text must follow the new status without the window being
        // opened again.
        QVERIFY(!form->acApproveOrder()->isVisible());
        QVERIFY(form->acCompleteOrder()->isVisible() && form->acCompleteOrder()->isEnabled());
        QVERIFY(form->acCancelOrder()->isVisible());
        QCOMPARE(form->lblStatus()->text(), QStringLiteral("Aprovado"));
        // The server fixed the expected cost: the panel shows it and is read-only now.
        const double approvalCost = form->odsMaster()->FieldByName("ApprovalCost").AsFloat();
        QVERIFY(approvalCost > 0);
        QCOMPARE(form->ExpectedFrame()->Values().CostTotalValue, approvalCost);
        QVERIFY(form->ExpectedFrame()->ReadOnly());
    }

    void aRefusedAnswerOrAFailureChangesNothing()
    {
        const QJsonObject seeded = SeedTwoItemOrder("Approved");
        const QString slug = seeded["Slug"].toString();
        TProdOrdMainForm* form = OpenEditorOn(slug);
        Server().ClearRequests();
        // The answer has to be queued before the action is triggered, because the question is
        // answered while the action runs.
        Dialogs().AnswerNext(QString::fromUtf8("&Não"));
        form->acCompleteOrder()->trigger();
        QVERIFY(Server().Requests().isEmpty());
        // The next cancellation is answered with an error of status 409; no other request is
        // touched, since the script names both the method and the path.
        Server().ScriptNext(QStringLiteral("PUT"), QStringLiteral("/productionorders/canceleds/.*"),
                            TScriptedAnswer::Error(409));
        form->acCancelOrder()->trigger();
        // Being unlocked is also true before the request has started, so the wait asks for a
        // received request as well.
        QVERIFY(Settle([&] { return !form->IsLocked() && !Server().Requests().isEmpty(); }));
        // The failure reached the central handler; nothing was read again.
        QCOMPARE(Server().Requests().size(), 1);
        QCOMPARE(Server().Requests().first().Path, QStringLiteral("/productionorders/canceleds/%1").arg(slug));
        QCOMPARE(form->GetStatus(), TProdOrdStatusEnum::Approved);
        QCOMPARE(SnackbarText(), QString());
        // Removes what may be left of the script, so that it cannot answer a request of a later
        // test.
        Server().ClearScripts();
    }

    void theStatusCycleThroughTheEditor()
    {
        const QJsonObject seeded = SeedTwoItemOrder();
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        // The four steps build on one another: approve, complete, revoke back to approved, then
        // cancel. The order of the rows cannot be changed, since each action is offered only in
        // the status that the step before it left.
        const struct
        {
            QAction* Action;
            TProdOrdStatusEnum Then;
            const char* Path;
        } steps[] = {
            {form->acApproveOrder(), TProdOrdStatusEnum::Approved, "/productionorders/approveds/"},
            {form->acCompleteOrder(), TProdOrdStatusEnum::Completed, "/productionorders/completeds/"},
            {form->acRevokeOrder(), TProdOrdStatusEnum::Approved, "/productionorders/"},
            {form->acCancelOrder(), TProdOrdStatusEnum::Canceled, "/productionorders/canceleds/"},
        };
        for (const auto& step : steps) {
            // Checked before every step, so a status change that did not refresh the actions shows
            // up here and not as a wait that runs out.
            QVERIFY(step.Action->isEnabled());
            Server().ClearRequests();
            step.Action->trigger();
            QVERIFY(Settle([&] { return !form->IsLocked() && form->GetStatus() == step.Then; }));
            QVERIFY(Server().Requests().first().Path.startsWith(QLatin1String(step.Path)));
        }
        // A cancelled order can still be revoked, and the server has noted when it was cancelled.
        QVERIFY(form->acRevokeOrder()->isVisible());
        QVERIFY(!form->odsMaster()->FieldByName("CancelDate").IsNull());
    }

    // ---- printing

    void thePrintDataHoldsTheWholeOrderOrTheSelectedItem()
    {
        QJsonObject order = SeedTwoItemOrder();
        TProdOrdMainForm* form = OpenEditorOn(order["Slug"].toString());
        // A third item is added and saved so that the whole order and the selected item clearly
        // differ in size.
        form->acEditExecute();
        form->odsProdOrdItem()->Append();
        form->odsProdOrdItem()->FieldByName("Title").SetAsString(QStringLiteral("Tampa"));
        form->odsProdOrdItem()->Post();
        Save(form);
        QCOMPARE(form->odsProdOrdItem()->RecordCount(), 3);
        // The second record is "Flange". Its id is taken from the window and must be the id of the
        // one item that remains in the printed data.
        form->odsProdOrdItem()->SetRecNo(2);
        const int selected = form->odsProdOrdItem()->FieldByName("Id").AsInteger();
        const QString slug = form->odsMaster()->FieldByName("Slug").AsString();

        Server().ClearRequests();
        // NewPrintDataFunc returns a function, and calling it does the reading. The two calls
        // differ in the last argument alone: false gives the whole order, true only the item whose
        // id was passed.
        TReportData all = TProdOrdMainForm::NewPrintDataFunc(slug, selected, false)();
        TReportData one = TProdOrdMainForm::NewPrintDataFunc(slug, selected, true)();
        const QList<TReceivedRequest> sent = Server().Requests();
        // Both calls read the complete order from the same address, so the choice of the single
        // item is made after the answer has arrived.
        QCOMPARE(sent.size(), 2);
        for (const TReceivedRequest& request : sent)
            QCOMPARE(request.Path, QStringLiteral("/productionorders/%1").arg(slug));
        QCOMPARE(static_cast<TProdOrdDto*>(all.Record.get())->Items()->Count(), 3);
        const auto* kept = static_cast<TProdOrdDto*>(one.Record.get());
        QCOMPARE(kept->Items()->Count(), 1);
        QCOMPARE(kept->Items()->Items(0)->Id(), selected);
        QVERIFY(kept->Items()->Items(0)->QualifiedTitle().endsWith(QStringLiteral(" - Flange")));
        // The item that is kept still has its own rows below it: "Flange" has one operation.
        QCOMPARE(kept->Items()->Items(0)->Operations()->Count(), 1);
    }

    // ---- the operations menu

    void importingAMaskReplacesTheItemsOperations()
    {
        // The mask mixes a welding row, a milling row with a resource and one with a job type and
        // nothing else, so that names, resource and batch transfer can each be followed into the
        // item. Its sequences 10, 30 and 35 do not occur as such a series in the item.
        const QJsonObject mask = FClient.Seed(
            QStringLiteral("TOperationMaskDto"),
            QJsonDocument(QJsonObject{{"Title", "Solda leve"},
                                      {"Items", Rows({QJsonObject{{"Sequence", 10},
                                                                  {"JobTypeId", FWelding},
                                                                  {"JobTypeName", "Solda"},
                                                                  {"SetupTimeInSeconds", 120},
                                                                  {"UnitaryTimeInSeconds", 30},
                                                                  {"Commentary", "Ponto"}},
                                                      QJsonObject{{"Sequence", 30},
                                                                  {"JobTypeId", FMilling},
                                                                  {"JobTypeName", "Usinagem"},
                                                                  {"JobResourceId", FLathe},
                                                                  {"JobResourceName", "Torno CNC"}},
                                                      QJsonObject{{"Sequence", 35}, {"JobTypeId", FMilling}}})}})
                .toJson(QJsonDocument::Compact));
        // The item has five operations and the mask three. Overwriting rows one by one would leave
        // two old ones behind, which the comparison of the sequences would show.
        QJsonArray five;
        for (int sequence = 10; sequence <= 50; sequence += 10)
            five.append(Operation(sequence, FMilling, 10, 10));
        const QJsonObject seeded = SeedOrder(QJsonObject{
            {"Title", "Cinco"},
            {"Quantity", 1},
            {"Status", "Draft"},
            {"HourCostTableId", 5},
            {"Items", QJsonArray{QJsonObject{{"Code", 1}, {"Title", "A"}, {"Quantity", 1}, {"Operations", five}}}}});
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        form->acEditExecute();
        // The menu's state is worked out on request, so it is refreshed here before the action is
        // used.
        form->OperationsFrame()->UpdateMenuState();
        QVERIFY(form->OperationsFrame()->acImportOperations()->isEnabled());
        // The handler has to be in place before the action is triggered, because it acts on the
        // dialog that the action opens. If the list never loads, the dialog is cancelled so that
        // the test fails and does not hang.
        WhenShown<TProdOrdImportOperationMaskDialogForm>([](TProdOrdImportOperationMaskDialogForm* ADialog) {
            if (!Settle([&] { return ADialog->IsLoaded() && !ADialog->IsLocked(); }))
                return ADialog->acCancel()->trigger();
            // Takes the first row of the list. That this really is the seeded mask is proved
            // below, where the slug in the second request is compared.
            ADialog->grdMasks()->setCurrentIndex(ADialog->grdMasks()->model()->index(0, 0));
            ADialog->acOkExecute();
        });
        Server().ClearRequests();
        form->OperationsFrame()->acImportOperations()->trigger();
        QVERIFY(Settle([&] { return !form->IsLocked() && !SnackbarText().isEmpty(); }));
        QCOMPARE(SnackbarText(), QString::fromUtf8("Máscara de operações importada com sucesso!"));
        const QList<TReceivedRequest> reads =
            Server().Requests(QStringLiteral("GET"), QStringLiteral("/dtos/toperationmaskdto"));
        QCOMPARE(reads.size(), 2); // the dialog's list, then the mask
        QCOMPARE(SentCriteria(reads.last()),
                 QStringList({QStringLiteral("Slug Equal %1").arg(mask["Slug"].toString())}));
        // The list in the dialog does not need the masks' rows, but the import does: the second
        // read asks for the details.
        QCOMPARE(reads.last().WireParam("options")["LoadDetails"].toBool(), true);

        TObjectDataSet* operations = form->odsProdOrdItemOperation();
        // The five old operations are gone, and the new ones keep the mask's sequences and are not
        // numbered again in tens.
        QCOMPARE(Column(operations, "Sequence"), QStringList({"10", "30", "35"}));
        QCOMPARE(Column(operations, "Commentary"), QStringList({"Ponto", "", ""}));
        QCOMPARE(Column(operations, "JobResourceId"), QStringList({"", QString::number(FLathe), ""}));
        // The job-type rule ran for the rows the mask brought; no lookup ran for them.
        QCOMPARE(Column(operations, "BatchTransfer"), QStringList({"True", "False", "False"}));
        // The import switches lookups and the updating of the controls off while it inserts. Both
        // have to be on again, and the cursor returns to the first row.
        QVERIFY(operations->LookupEnabled());
        QVERIFY(!operations->ControlsDisabled());
        QCOMPARE(operations->RecNo(), 1);
        QCOMPARE(form->odsMaster()->State(), dsEdit); // not saved
        QVERIFY(Server().Requests(QStringLiteral("PUT"), QStringLiteral(".*")).isEmpty());
        // The imported rows are ordinary changes of the order; they reach the server with this
        // save and replace the earlier five there too.
        Save(form);
        const QJsonObject stored = FClient.Records(QStringLiteral("TProdOrdDto")).last();
        QCOMPARE(stored["Items"][0]["Operations"].toArray().size(), 3);
    }

    void aFailingImportLeavesTheDataSetUsable()
    {
        const QJsonObject seeded = SeedTwoItemOrder();
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        form->acEditExecute();
        // The mask is built in memory and handed to the window directly, so neither the dialog nor
        // a request takes part in this test.
        TOperationMaskDto mask;
        for (int sequence : {10, 20}) {
            TOperationMaskItemDto* item = mask.Items()->Add();
            item->FSequence = sequence;
            item->FJobTypeId = FMilling;
        }
        TObjectDataSet* operations = form->odsProdOrdItemOperation();
        // The exception is thrown when the first imported row is about to be posted, that is, in
        // the middle of the insertion with lookups and controls switched off. The handler is
        // removed afterwards so that it cannot disturb later posts.
        operations->BeforePost = [](TDataSet&) { throw Exception(QStringLiteral("injected")); };
        QVERIFY_THROWS_EXCEPTION(Exception, form->InsertOperationsFromMask(mask));
        operations->BeforePost = nullptr;
        // The failure must not leave the switches off or a half-entered row open: the data set is
        // back in browse state and can be used at once.
        QVERIFY(operations->LookupEnabled());
        QVERIFY(!operations->ControlsDisabled());
        QCOMPARE(operations->State(), dsBrowse);
    }

    void importRefusals_data()
    {
        // The second column says whether the mask still exists on the server when the dialog is
        // confirmed. With a finished operation the refusal comes earlier and the mask plays no
        // part.
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("maskExists");
        QTest::addColumn<QString>("message");
        QTest::newRow("a finished operation") << true << true << QString::fromUtf8("possui operações finalizadas");
        QTest::newRow("the mask is gone") << false << false << QString::fromUtf8("máscara não encontrada");
    }
    void importRefusals()
    {
        QFETCH(bool, finished);
        QFETCH(bool, maskExists);
        QFETCH(QString, message);
        const QJsonObject mask =
            FClient.Seed(QStringLiteral("TOperationMaskDto"), QByteArray(R"({"Title":"Zzz a apagar","Items":[]})"));
        const QJsonObject seeded = SeedTwoItemOrder("Draft", finished);
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        form->acEditExecute();
        const QStringList before = Column(form->odsProdOrdItemOperation(), "Slug");
        bool dialogShown = false;
        // For the finished operation no handler is registered, because the refusal has to come
        // before a dialog opens. The flag dialogShown is compared at the end for both cases.
        if (!finished)
            WhenShown<TProdOrdImportOperationMaskDialogForm>(
                [&, mask, maskExists](TProdOrdImportOperationMaskDialogForm* ADialog) {
                    dialogShown = true;
                    if (!Settle([&] { return ADialog->IsLoaded() && !ADialog->IsLocked(); }))
                        return ADialog->acCancel()->trigger();
                    ADialog->cdsMasks()->Locate("Slug", mask["Slug"].toString());
                    // The mask is deleted after the list was loaded and before it is confirmed.
                    // The dialog still offers it, and the read that follows finds nothing, as when
                    // another user deletes it in between.
                    if (!maskExists)
                        TMainDtoController::Delete(&TOperationMaskDto::staticMetaObject, mask["Slug"].toString());
                    ADialog->acOkExecute();
                });
        TUiTestEnvironment::ClearHandledExceptions();
        // The method is called directly, and Protect catches what it throws and passes it to the
        // common handler, where the test reads the message.
        TDialogs::Protect([form] { form->ImportProductionMask(); });
        QVERIFY(Settle([&] { return !form->IsLocked() && !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        const QString handled = TUiTestEnvironment::HandledExceptions().join('\n');
        QVERIFY2(handled.startsWith(QStringLiteral("EDialogException: ")) && handled.contains(message),
                 qPrintable(handled));
        QCOMPARE(dialogShown, !finished);
        // The rows are compared by slug, so the test would notice if the old operations had been
        // removed and equal ones put in their place.
        QCOMPARE(Column(form->odsProdOrdItemOperation(), "Slug"), before);
        QVERIFY(form->odsProdOrdItemOperation()->LookupEnabled());
        // The mask is removed unless the dialog's handler already did so; left behind, it would
        // appear in the mask list of other tests.
        if (maskExists)
            TMainDtoController::Delete(&TOperationMaskDto::staticMetaObject, mask["Slug"].toString());
    }

    void exportingMakesAMaskOfTheItem()
    {
        const QJsonObject seeded = SeedTwoItemOrder();
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        // The order is in browse state, so export is offered and import is not, in line with the
        // rule checked in operationsMenuState.
        form->OperationsFrame()->UpdateMenuState();
        QVERIFY(form->OperationsFrame()->acExportOperations()->isEnabled());
        QVERIFY(!form->OperationsFrame()->acImportOperations()->isEnabled());
        QString header;
        WhenShown<TProdOrdExportOperationMaskDialogForm>([&](TProdOrdExportOperationMaskDialogForm* ADialog) {
            header = ADialog->lblHeader()->text();
            // The "&" is chosen on purpose: in an address it separates parameters. Unless it is
            // encoded, the server would receive the title cut off after "Eixos ".
            ADialog->edtTitle()->setText(QString::fromUtf8("Eixos & flanges"));
            ADialog->acOkExecute();
        });
        Server().ClearRequests();
        form->OperationsFrame()->acExportOperations()->trigger();
        QVERIFY(Settle([&] { return !form->IsLocked() && !SnackbarText().isEmpty(); }));
        QVERIFY(header.contains(QStringLiteral("\"%1/001 - Eixo\"").arg(seeded["Id"].toInt())));
        const TReceivedRequest sent = Server().LastRequest();
        QCOMPARE(sent.Method, QStringLiteral("POST"));
        // The request names the stored item by its id and sends only the title with it; the item's
        // rows are not part of what is compared here.
        QCOMPARE(sent.Path, QStringLiteral("/operationmasks/prodorditem/%1").arg(seeded["Items"][0]["Id"].toInt()));
        QCOMPARE(QString::fromUtf8(sent.QueryValue("title")), QString::fromUtf8("Eixos & flanges"));
        QCOMPARE(SnackbarText(), QString::fromUtf8("Máscara de operações \"Eixos & flanges\" cadastrada com sucesso!"));
    }

    void reopeningAFinishedOperation()
    {
        // Both conditions of the menu rule are met: the order is approved and its first operation
        // is finished.
        const QJsonObject seeded = SeedTwoItemOrder("Approved", true);
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        TObjectDataSet* operations = form->odsProdOrdItemOperation();
        QVERIFY(form->LocateItem(seeded["Items"][0]["Id"].toInt()));
        QVERIFY(operations->Locate("Sequence", 10));
        const QString operationSlug = operations->FieldByName("Slug").AsString();
        const int operationId = operations->FieldByName("Id").AsInteger();
        // Somewhere else first: the reload must come back to this item and operation.
        form->OperationsFrame()->UpdateMenuState();
        QVERIFY(form->OperationsFrame()->acReopenOperation()->isEnabled());
        Server().ClearRequests();
        // Earlier questions are forgotten, so that the last one seen below can only be the
        // question about reopening.
        Dialogs().Clear();
        form->OperationsFrame()->acReopenOperation()->trigger();
        QVERIFY(Settle([&] { return !form->IsLocked() && !SnackbarText().isEmpty(); }));
        QCOMPARE(Dialogs().Last().Content, QString::fromUtf8("Deseja realmente reabrir a operação \"10 - Usinagem\"?"));
        // The finished mark is removed with a DELETE on the operation's slug, and the order is
        // then read again in full; no PUT of the order takes place.
        const QList<TReceivedRequest> sent = Server().Requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).Method, QStringLiteral("DELETE"));
        QCOMPARE(sent.at(0).Path, QStringLiteral("/productionorderoperations/finisheds/%1").arg(operationSlug));
        QCOMPARE(sent.at(1).Path, QStringLiteral("/productionorders/%1").arg(seeded["Slug"].toString()));
        QCOMPARE(SnackbarText(), QString::fromUtf8("Operação reaberta com sucesso!"));
        // Reading the order again fills the data sets anew. The cursor has to return to the same
        // item and operation, or the user would lose the place and the next command would act on
        // another row.
        QCOMPARE(form->odsProdOrdItem()->FieldByName("Id").AsInteger(), seeded["Items"][0]["Id"].toInt());
        QCOMPARE(operations->FieldByName("Id").AsInteger(), operationId);
        QVERIFY(!operations->FieldByName("Finished").AsBoolean());
        form->OperationsFrame()->UpdateMenuState();
        QVERIFY(!form->OperationsFrame()->acReopenOperation()->isEnabled());
    }

    void reopenStaysOffForACompletedOrder()
    {
        const QJsonObject seeded = SeedTwoItemOrder("Completed", true);
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        // The operation at the cursor is finished, so the completed order is the only thing that
        // keeps the action off.
        QVERIFY(form->odsProdOrdItemOperation()->FieldByName("Finished").AsBoolean());
        form->OperationsFrame()->UpdateMenuState();
        QVERIFY(!form->OperationsFrame()->acReopenOperation()->isEnabled());
        Server().ClearRequests();
        Dialogs().Clear();
        // The call goes past the disabled menu entry. No question is asked and nothing is sent, so
        // the rule does not depend on the menu's state being up to date.
        form->ReopenOperation(); // the procedure checks again
        QCOMPARE(Dialogs().Count(), 0);
        QVERIFY(Server().Requests().isEmpty());
    }

    // ---- long pick lists

    // 5,000 customers reach the drop-down in one fill: the combo's rows are inserted once, 5,000 in all,
    // instead of the whole list again after each customer.
    void fiveThousandCustomersFillTheDropDownOnce()
    {
        // OpenEditor cannot be used here, because it waits for a list with one customer. The names
        // are filled with zeros to five digits, so that sorting them as text and as numbers gives
        // the same order.
        constexpr int Customers = 5000;
        QJsonArray answer;
        for (int i = 1; i <= Customers; ++i)
            answer.append(QJsonObject{{"Id", 1000 + i},
                                      {"Slug", QStringLiteral("c%1").arg(i)},
                                      {"Name", QStringLiteral("Cliente %1").arg(i, 5, 10, QChar('0'))},
                                      {"PartnerType", "Customer"},
                                      {"Inactive", false}});
        // The answer is scripted for the next read of the partners only. The 5,000 customers are
        // never stored on the server, so later tests find their single customer again.
        Server().ScriptNext("GET", "/dtos/tpartnerdto",
                            {.Status = 200, .Body = QJsonDocument(answer).toJson(QJsonDocument::Compact)});
        // Watched from its construction on: the list's answer is handled once the event loop runs.
        auto* form = TBaseForm::Create<TProdOrdMainForm>();
        TrackWindow(form);
        QAbstractItemModel* names = form->cbxPartnerName()->model();
        int fills = 0;
        int rowsInserted = 0;
        // Counts how often rows are inserted and how many: a range from 0 to 4999 is one fill of
        // 5,000 rows. Filling the list again after each customer would show up as thousands of
        // fills.
        connect(names, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex&, int AFirst, int ALast) {
            ++fills;
            rowsInserted += ALast - AFirst + 1;
        });
        // The data set is watched as well. The list has to be announced as a whole and never row
        // by row, since each row signal would make the drop-down work again.
        QSignalSpy resets(form->cdsCustomers(), &TDataSet::DataSetChanged);
        QSignalSpy rows(form->cdsCustomers(), &TDataSet::RowChanged);
        form->show();
        QVERIFY(Settle([&] { return form->cbxPartnerName()->count() == Customers && !form->IsLocked(); }));
        QCoreApplication::processEvents();
        QCOMPARE(fills, 1);
        QCOMPARE(rowsInserted, Customers);
        QCOMPARE(rows.count(), 0);
        QVERIFY(resets.count() <= 2); // emptied, then filled
        QCOMPARE(form->cdsCustomers()->RecordCount(), Customers);
        QCOMPARE(form->cbxPartnerName()->itemText(0), QStringLiteral("Cliente 00001"));
        QCOMPARE(form->cbxPartnerName()->itemText(Customers - 1), QStringLiteral("Cliente 05000"));
        const QList<TReceivedRequest> sent =
            Server().Requests(QStringLiteral("GET"), QStringLiteral("/dtos/tpartnerdto"));
        QCOMPARE(sent.size(), 1);
        QVERIFY(SentCriteria(sent.last()).contains(QStringLiteral("PartnerType Equal Customer")));
    }

    // ---- totals that cannot be computed

    // A stored order whose order quantity x item quantity x unitary time passes the 32-bit range opens:
    // one message names the operation, its total times show the out-of-range text while its money is still
    // priced, the other operation keeps its figures, and the window goes on working.
    void anOrderWhoseTotalsCannotBeComputedOpensWithOneMessage()
    {
        // The first operation takes 60000 x 100 x 600 = 3,600,000,000 s, more than the
        // 2,147,483,647 of a signed 32-bit number. The second takes 216,000,000 s and fits. The
        // two differ in their unitary time alone, so one order shows both cases.
        const QJsonObject seeded = SeedOrder(QJsonObject{
            {"Title", "Grande"},
            {"Quantity", 60000},
            {"Status", "Draft"},
            {"HourCostTableId", 5},
            {"Items", QJsonArray{QJsonObject{{"Code", 1},
                                             {"Title", "Eixo"},
                                             {"Quantity", 100},
                                             {"Operations", QJsonArray{Operation(10, FMilling, 0, 600),
                                                                       Operation(20, FMilling, 0, 36)}}}}},
        });
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        QVERIFY(Settle([] { return !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        QCoreApplication::processEvents();
        const QStringList handled = TUiTestEnvironment::HandledExceptions();
        // Several calculated fields of the operation are affected, and still there is a single
        // message. It names the operation by order, item code and sequence, and does not mention
        // the one that can be computed.
        QCOMPARE(handled.size(), 1);
        QVERIFY2(handled[0].startsWith("EDialogException: "), qPrintable(handled[0]));
        QVERIFY2(handled[0].contains(QStringLiteral("%1/001-10").arg(seeded["Id"].toInt())), qPrintable(handled[0]));
        QVERIFY2(!handled[0].contains(QStringLiteral("%1/001-20").arg(seeded["Id"].toInt())), qPrintable(handled[0]));

        TObjectDataSet* operations = form->odsProdOrdItemOperation();
        operations->First();
        QCOMPARE(operations->FieldByName("TotalTimeFormatted").DisplayText(), TProdOrdMainForm::OutOfRangeText());
        QCOMPARE(operations->FieldByName("TotalTimeWithSetupFormatted").DisplayText(),
                 TProdOrdMainForm::OutOfRangeText());
        // The field is empty and does not hold a wrapped-around number that would look like a
        // valid time.
        QVERIFY(operations->FieldByName("TotalTimeInSeconds").IsNull());
        QCOMPARE(operations->FieldByName("TotalCost").AsFloat(), 60000000.0); // 1,000,000 h at 60.00
        operations->Next();
        QCOMPARE(operations->FieldByName("TotalTimeFormatted").DisplayText(), QStringLiteral("60000:00:00"));
        QCOMPARE(operations->FieldByName("TotalTimeWithSetupInSeconds").AsInteger(), 216000000);
        QCOMPARE(form->odsProdOrdItem()->FieldByName("TotalQuantity").DisplayText(), QStringLiteral("6000000"));
        // The second operation takes 60,000 h, which at 60.00 is 3,600,000.00. The sum includes
        // the operation whose time cannot be shown, since money is not bound by the 32-bit range.
        QCOMPARE(form->GetProdOrdExpectedCostValue(), 60000000.0 + 3600000.0);

        // The window is usable: a smaller quantity typed makes every total computable again.
        QVERIFY(!form->IsLocked());
        QCOMPARE(form->odsMaster()->State(), dsBrowse);
        QSpinBox* quantity = form->edtQuantity();
        quantity->setFocus();
        quantity->selectAll();
        // Two orders of 100 pieces at 600 s are 120,000 s, or 33:20:00. Typing also begins the
        // edit, because the order was in browse state.
        QTest::keyClicks(quantity, "2");
        QCOMPARE(form->odsMaster()->FieldByName("Quantity").AsInteger(), 2);
        operations->First();
        QCOMPARE(operations->FieldByName("TotalTimeFormatted").DisplayText(), QStringLiteral("33:20:00"));
        // The correction raises no further message: still only the one from opening the order.
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);
        form->acCancelExecute();
    }

    // The editors refuse an order quantity, an item quantity or an operation time whose totals could not be
    // computed: one message, the value stays as it was, and a value that fits is taken.
    void theEditorsRefuseTotalsThatCannotBeComputed_data()
    {
        // The order starts at 6000 x 100 x 600 = 360,000,000 s. The quantity is checked while it
        // is typed: 6000 still fits and stays, and the next 0 would make 3,600,000,000 s. The grid
        // cells are checked when they are committed and keep the stored value.
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("refused"); // typed; the last keystroke passes the limit
        QTest::addColumn<QString>("kept");    // what the field holds afterwards
        QTest::newRow("order quantity") << "order quantity"
                                        << "60000"
                                        << "6000";
        // Ten hours are 36,000 s, and for 600,000 pieces that is far beyond the range; the cell
        // keeps its 600 s.
        QTest::newRow("unitary time") << "unitary time"
                                      << "10:00:00"
                                      << "600";
        // 500,000 hours are 1,800,000,000 s, which would fit alone. With the 360,000,000 s of
        // running time the total is 2,160,000,000 s and passes the limit of 2,147,483,647, so the
        // check has to look at the sum.
        QTest::newRow("setup time") << "setup time"
                                    << "500000:00:00"
                                    << "0";
        QTest::newRow("item quantity") << "item quantity"
                                       << "1000"
                                       << "100";
    }
    void theEditorsRefuseTotalsThatCannotBeComputed()
    {
        QFETCH(QString, editor);
        QFETCH(QString, refused);
        QFETCH(QString, kept);
        const QJsonObject seeded = SeedOrder(QJsonObject{
            {"Title", "Grande"},
            {"Quantity", 6000},
            {"Status", "Draft"},
            {"HourCostTableId", 5},
            {"Items", QJsonArray{QJsonObject{{"Code", 1},
                                             {"Title", "Eixo"},
                                             {"Quantity", 100},
                                             {"Operations", QJsonArray{Operation(10, FMilling, 0, 600)}}}}},
        });
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        // The order as stored is within the range and opens without a message, so the one counted
        // at the end comes from the typing.
        QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty());
        form->activateWindow();
        QString field;
        if (editor == "order quantity") {
            QSpinBox* quantity = form->edtQuantity();
            quantity->setFocus();
            quantity->selectAll();
            QTest::keyClicks(quantity, refused);
            QCOMPARE(quantity->value(), kept.toInt()); // the editor is put back
            QCOMPARE(form->odsMaster()->FieldByName("Quantity").AsInteger(), kept.toInt());
        } else {
            const bool item = editor == "item quantity";
            TDataSetGrid* grid = item ? form->ItemsFrame()->grdItems() : form->OperationsFrame()->grdOperations();
            // The user types into the column with the formatted time, while the check afterwards
            // reads the field with the seconds. The quantity has one field for both.
            const char* column = item                       ? "Quantity"
                                 : editor == "unitary time" ? "UnitaryTimeFormatted"
                                                            : "SetupTimeFormatted";
            field = QLatin1String(item                       ? "Quantity"
                                  : editor == "unitary time" ? "UnitaryTimeInSeconds"
                                                             : "SetupTimeInSeconds");
            form->acEditExecute();
            // The first key typed opens the cell's editor with it, in place of what the cell held.
            QVERIFY(TUiDriver::ClickCell(grid, 0, QLatin1String(column)));
            QVERIFY(TUiDriver::Type(refused));
            QWidget* cell = TUiDriver::Focused();
            QVERIFY2(cell && grid->View()->viewport()->isAncestorOf(cell),
                     cell ? cell->metaObject()->className() : "none");
            QVERIFY(TUiDriver::Enter());
            QCoreApplication::processEvents(); // the delegate commits and closes its editor from the queue
            // Even a refused value closes the cell's editor: the message has been given and the
            // old value is back, so the user is not held in the cell.
            QVERIFY(!grid->View()->viewport()->isAncestorOf(TUiDriver::Focused()));
            TDataSet* dataSet = item ? static_cast<TDataSet*>(form->odsProdOrdItem()) : form->odsProdOrdItemOperation();
            QCOMPARE(dataSet->FieldByName(field).AsInteger(), kept.toInt());
        }
        const QStringList handled = TUiTestEnvironment::HandledExceptions();
        QCOMPARE(handled.size(), 1);
        QVERIFY2(handled[0].startsWith("EDialogException: ") && handled[0].contains("não é aceito"),
                 qPrintable(handled[0]));
        // The total of the operation is the same in all four cases: 360,000,000 s are 100,000
        // hours. A refused value must not have reached the calculated fields either.
        QCOMPARE(form->odsProdOrdItemOperation()->FieldByName("TotalTimeFormatted").DisplayText(),
                 QStringLiteral("100000:00:00"));
        form->acCancelExecute();
    }

    // A cell editor still open when the window is taken down commits its text as the window goes: the
    // window's checks of the totals are no longer there to see it.
    void aCellLeftOpenReachesNoCheckOfTheWindowBeingTakenDown()
    {
        // This is the order and the time of the test before: committed in a living window, ten
        // hours per piece would be refused with a message.
        const QJsonObject seeded = SeedOrder(QJsonObject{
            {"Title", "Grande"},
            {"Quantity", 6000},
            {"Status", "Draft"},
            {"HourCostTableId", 5},
            {"Items", QJsonArray{QJsonObject{{"Code", 1},
                                             {"Title", "Eixo"},
                                             {"Quantity", 100},
                                             {"Operations", QJsonArray{Operation(10, FMilling, 0, 600)}}}}},
        });
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        form->activateWindow();
        form->acEditExecute();
        TDataSetGrid* grid = form->OperationsFrame()->grdOperations();
        QVERIFY(TUiDriver::ClickCell(grid, 0, QStringLiteral("UnitaryTimeFormatted")));
        QVERIFY(TUiDriver::Type(QStringLiteral("10:00:00")));
        QVERIFY(grid->View()->viewport()->isAncestorOf(TUiDriver::Focused()));
        // The editor is open at this moment, and deleting the window makes it commit. A check
        // still connected to the window would run on an object that is half taken down, or raise a
        // message that nobody asked for.
        delete form;
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char(0x0a)), QString());
    }

    // ---- opening from elsewhere

    void openingByClassNameAndLocatingAnItem()
    {
        const QJsonObject seeded = SeedTwoItemOrder();
        // Other parts of the program open the window by its class name alone, so the registration
        // itself is tested here. The registry returns the base type, and the cast fails if the
        // name leads to another window.
        TBaseForm* created = TFormRegistry::Create(QStringLiteral("TProdOrdMainForm"), nullptr);
        auto* form = qobject_cast<TProdOrdMainForm*>(created);
        QVERIFY(form);
        TrackWindow(form);
        form->show();
        bool done = false;
        // The callback marks the end of the whole sequence, with the order loaded and the item
        // located. Waiting for the unlocked window alone could succeed before the reading has
        // begun.
        form->OpenForFindBySlugAndLocateItem(seeded["Slug"].toString(), seeded["Items"][1]["Id"].toInt(),
                                             [&] { done = true; });
        QVERIFY(Settle([&] { return done && !form->IsLocked(); }));
        QCOMPARE(form->odsProdOrdItem()->FieldByName("Title").AsString(), QStringLiteral("Flange"));
        QCOMPARE(form->GetItemDescription(), QStringLiteral("%1/003 - Flange").arg(seeded["Id"].toInt()));
        QCOMPARE(form->windowTitle(), TProdOrdMainForm::CaptionFor(seeded["Id"].toInt()));
        // An id that does not belong to the order is reported with false, and the window stays on
        // the item it showed.
        QVERIFY(!form->LocateItem(987654));
        QCOMPARE(form->odsProdOrdItem()->FieldByName("Title").AsString(), QStringLiteral("Flange"));
    }

    // Every shown column of the items and operations grids is as wide as its widest cell or its caption
    // after each load (the first into an empty window, a reload, another order with longer texts), the
    // stretched column excepted; the hidden columns stay hidden.
    void theGridColumnsFitTheirContentsAfterEachLoad()
    {
        const QJsonObject first = SeedTwoItemOrder();
        // The second order is the first with a long drawing number and a long setup time: 987654 s
        // read 274:20:54, one character more than the usual form. Without id and slug it is stored
        // as an order of its own.
        QJsonObject longer = first;
        longer.remove("Id");
        longer.remove("Slug");
        QJsonArray items = longer["Items"].toArray();
        QJsonObject item = items[0].toObject();
        item.insert("DrawingNumber", QStringLiteral("DES-2024-000123-REV-C-FOLHA-07"));
        QJsonArray operations = item["Operations"].toArray();
        QJsonObject operation = operations[0].toObject();
        operation.insert("SetupTimeInSeconds", 987654);
        // JSON values are copied when they are taken out, so each changed part is written back
        // into the one above it: operation, operations, item, items and finally the order.
        operations[0] = operation;
        item.insert("Operations", operations);
        items[0] = item;
        longer.insert("Items", items);
        const QJsonObject second = SeedOrder(longer);

        TProdOrdMainForm* form = OpenEditor();
        form->resize(1280, 760);
        // Compares the width of the columns in both grids with what their contents need at that
        // moment. The step's name goes into the message, since the same check runs after four
        // loads.
        const auto check = [&](const char* AStep) {
            for (const char* name : {"grdItems", "grdOperations"}) {
                auto* grid = form->findChild<TDataSetGrid*>(QLatin1String(name));
                QVERIFY2(grid, name);
                QTableView* view = grid->View();
                QHeaderView* header = view->horizontalHeader();
                view->repaint(); // the header lays its sections out as it would on screen
                for (int column = 0; column < header->count(); ++column) {
                    // Columns with another resize mode, the stretched one among them, have a width
                    // that does not follow from their contents, and hidden ones have none to
                    // compare.
                    if (header->sectionResizeMode(column) != QHeaderView::ResizeToContents
                        || header->isSectionHidden(column))
                        continue;
                    // The cast is needed because QTableView makes sizeHintForColumn protected,
                    // while QAbstractItemView offers it publicly. The wider of cells and caption
                    // counts, as in Qt's own resizing to the contents.
                    const int contents = std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column),
                                                  header->sectionSizeHint(column));
                    QVERIFY2(header->sectionSize(column) == contents,
                             qPrintable(QStringLiteral("%1, %2 column %3: %4 wide, contents %5")
                                            .arg(QLatin1String(AStep), QLatin1String(name))
                                            .arg(column)
                                            .arg(header->sectionSize(column))
                                            .arg(contents)));
                }
            }
            auto* operationsGrid = form->findChild<TDataSetGrid*>(QStringLiteral("grdOperations"));
            for (const char* field : {"SetupTimeInSeconds", "TotalTimeWithSetupInSeconds"})
                QVERIFY(operationsGrid->View()->isColumnHidden(operationsGrid->ColumnOf(QLatin1String(field))));
        };
        // Opens an order in the same window and waits for its callback. The events left over are
        // then handled, because widths can change after the rows have arrived.
        const auto open = [&](const QJsonObject& AOrder) {
            bool done = false;
            form->OpenForFindBySlug(AOrder["Slug"].toString(), [&] { done = true; });
            QVERIFY(Settle([&] { return done && !form->IsLocked(); }));
            QCoreApplication::processEvents();
        };
        open(first);
        check("first load");
        auto* itemsGrid = form->findChild<TDataSetGrid*>(QStringLiteral("grdItems"));
        const int drawingColumn = itemsGrid->ColumnOf(QStringLiteral("DrawingNumber"));
        const int narrow = itemsGrid->View()->horizontalHeader()->sectionSize(drawingColumn);
        open(first);
        check("reload");
        // Loading the same order again must give the same width; a difference would mean that each
        // load adds to the one before.
        QCOMPARE(itemsGrid->View()->horizontalHeader()->sectionSize(drawingColumn), narrow);
        open(second);
        check("longer texts");
        QVERIFY(itemsGrid->View()->horizontalHeader()->sectionSize(drawingColumn) > narrow);
        open(first);
        check("back to the first");
        // The column also has to become narrow again. A width that only ever grew would pass the
        // step with the longer texts and fail here.
        QCOMPARE(itemsGrid->View()->horizontalHeader()->sectionSize(drawingColumn), narrow);
    }

    // "Etapa" shows a step of two lines whole: every row of the items grid has room for two lines.
    void theItemsStepShowsItsTwoLines()
    {
        QJsonObject order = SeedTwoItemOrder();
        order.remove("Id");
        order.remove("Slug");
        QJsonArray items = order["Items"].toArray();
        QJsonObject item = items[0].toObject();
        // The line break is part of the value, so the cell needs two lines however wide the column
        // is.
        item.insert("CurrentStep", QString::fromUtf8("Operação 20 - Fresamento\nem andamento"));
        items[0] = item;
        order.insert("Items", items);
        const QJsonObject seeded = SeedOrder(order);
        TProdOrdMainForm* form = OpenEditorOn(seeded["Slug"].toString());
        form->resize(1280, 760);
        QCoreApplication::processEvents();
        auto* grid = form->findChild<TDataSetGrid*>(QStringLiteral("grdItems"));
        QTableView* view = grid->View();
        view->repaint();
        const int column = grid->ColumnOf(QStringLiteral("CurrentStep"));
        int row = -1;
        // The row is found by its text, so the test does not depend on how the grid sorts the
        // items.
        for (int i = 0; i < view->model()->rowCount(); ++i)
            if (view->model()->index(i, column).data().toString().contains(QStringLiteral("Fresamento")))
                row = i;
        QVERIFY(row >= 0);
        const QRect cell = view->visualRect(view->model()->index(row, column));
        // Works out the height of the text when it is wrapped to the width of the cell less 6
        // pixels of margin. The 1000 is just a height large enough not to limit the result;
        // another 4 pixels are added when it is compared with the cell.
        const QRect needed =
            view->fontMetrics().boundingRect(QRect(0, 0, cell.width() - 6, 1000), Qt::AlignCenter | Qt::TextWordWrap,
                                             view->model()->index(row, column).data().toString());
        QVERIFY2(needed.height() + 4 <= cell.height(),
                 qPrintable(QStringLiteral("%1 high, the text needs %2").arg(cell.height()).arg(needed.height())));
        QVERIFY(needed.height() > view->fontMetrics().lineSpacing()); // two lines indeed
        // The item without a step is as high as the one with two lines, so the rows do not differ
        // in height.
        for (int i = 0; i < view->model()->rowCount(); ++i)
            QCOMPARE(view->rowHeight(i), view->rowHeight(row));
    }

    void theCustomerLookupOffersCustomersOnly()
    {
        TProdOrdMainForm* form = OpenEditor();
        QCOMPARE(form->cbxPartnerName()->itemText(0), QString::fromUtf8("Metalúrgica Cliente"));
        form->acNewExecute();
        Server().ClearRequests();
        // The supplier exists on the server but is not in the list. The name is therefore asked
        // for, again with the restriction to customers, and finds nothing: the partner id stays 0.
        form->odsMaster()->FieldByName("PartnerName").SetAsString(QString::fromUtf8("Metalúrgica Fornecedora"));
        const QList<TReceivedRequest> sent =
            Server().Requests(QStringLiteral("GET"), QStringLiteral("/dtos/tpartnerdto"));
        QVERIFY(!sent.isEmpty());
        QVERIFY(SentCriteria(sent.last()).contains(QStringLiteral("PartnerType Equal Customer")));
        QCOMPARE(form->odsMaster()->FieldByName("PartnerId").AsInteger(), 0);
        form->acCancelExecute();

        // Reading the list again (a refresh) keeps the name the drop-down shows.
        const QJsonObject seeded = SeedTwoItemOrder();
        form->OpenForFindBySlug(seeded["Slug"].toString());
        QVERIFY(Settle([&] { return !form->IsLocked() && !form->odsMaster()->IsEmpty(); }));
        QCOMPARE(form->cbxPartnerName()->currentText(), QString::fromUtf8("Metalúrgica Cliente"));
        // The order just opened is set aside, so that the read of the partners counted below can
        // only come from the refresh.
        Server().ClearRequests();
        form->acRefreshExecute();
        QVERIFY(Settle([&] {
            return !form->IsLocked() && form->cbxPartnerName()->count() == 1
                   && !Server().Requests(QStringLiteral("GET"), QStringLiteral("/dtos/tpartnerdto")).isEmpty();
        }));
        // The drop-down and the data set behind it are filled separately, so both have to be
        // complete before the name is compared. At an earlier moment the old text could still be
        // showing.
        QVERIFY(Settle([&] { return form->cdsCustomers()->RecordCount() == 1; }));
        QCOMPARE(form->cbxPartnerName()->currentText(), QString::fromUtf8("Metalúrgica Cliente"));
        QCOMPARE(form->odsMaster()->State(), dsBrowse);
    }
};

// The test class with its Q_OBJECT stands in this .cpp file, so the output of moc has to be
// included at its end; without that line the slots and signals of the class would have no
// definitions to link with.
VW_UI_TEST_MAIN(TestProdOrdEditor)
#include "tst_prodord_editor.moc"
