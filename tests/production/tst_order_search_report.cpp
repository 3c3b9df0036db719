// The order search against the in-process test server (the query its filters send) and the order report
// module's datasets for an order with items, operations and costs, with and without the cost right.
// A screenshot of the search goes to the build tree (screenshots/).
#include "Base.ReportModule.h"
#include "Business.GlobalData.h"
#include "Business.ProdOrd.Dto.h"
#include "Business.ProdOrd.MainForm.h"
#include "Business.ProdOrd.ReportModule.h"
#include "Business.ProdOrd.SearchForm.h"
#include "Documents.Model.Registration.h"
#include "MasterData.Model.Registration.h"
#include "Production.Model.Registration.h"
#include "Production.Windows.Registration.h"
#include "TestSupport.DomainClient.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Ui.Registration.h"
#include "Zo.DataSet.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Json.Utils.h"
#include "../ui/wire_helpers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>

#ifndef VW_SCREENSHOT_DIR
// Fallback for a build that does not define the directory. Being a relative path, it resolves
// against the working directory of the test run.
#define VW_SCREENSHOT_DIR "screenshots"
#endif

namespace {

// Order 12 (quantity 10, fixed 10 %, variable 5 %, profit 20 %) with two items; the first has two
// operations and an additional cost, the second nothing.
std::unique_ptr<TProdOrdDto> MakeOrder(const char* AStatus, double AApprovalCost)
{
    // The figures are chosen for easy arithmetic: 1800 s of setup is half an hour, and 180 s per
    // piece gives one hour for the 20 pieces of item 51. Job type 7 is the one the draft report
    // test gives an hourly rate.
    const QJsonObject operation1{{"Id", 501},
                                 {"Slug", "op1"},
                                 {"ProdOrdItemId", 51},
                                 {"Sequence", 10},
                                 {"JobTypeId", 7},
                                 {"JobTypeName", "Usinagem"},
                                 {"JobResourceId", 3},
                                 {"JobResourceName", "Torno CNC"},
                                 {"SetupTimeInSeconds", 1800},
                                 {"UnitaryTimeInSeconds", 180},
                                 {"Commentary", "Desbaste"}};
    // The second operation has no setup time and no resource, and its job type 8 gets no rate in
    // these tests, so it covers the uncosted branch of the report.
    const QJsonObject operation2{{"Id", 502},
                                 {"Slug", "op2"},
                                 {"ProdOrdItemId", 51},
                                 {"Sequence", 20},
                                 {"JobTypeId", 8},
                                 {"JobTypeName", "Solda"},
                                 {"SetupTimeInSeconds", 0},
                                 {"UnitaryTimeInSeconds", 36},
                                 {"BatchTransfer", true}};
    const QJsonObject cost{
        {"Id", 601}, {"Slug", "c1"}, {"ProdOrdItemId", 51}, {"Description", "Retífica"}, {"TotalCost", 350.5}};
    const QJsonObject item1{{"Id", 51},
                            {"Slug", "i1"},
                            {"ProdOrdId", 12},
                            {"Code", 1},
                            {"Title", "Eixo"},
                            {"Quantity", 2},
                            {"DrawingNumber", "DES-1"},
                            {"Operations", QJsonArray{operation1, operation2}},
                            {"Costs", QJsonArray{cost}}};
    // There is no Operations or Costs key here, so this item must load with empty lists. The
    // 120-character title is longer than the report's title field and makes the cut to 100
    // visible.
    const QJsonObject item2{
        {"Id", 52}, {"Slug", "i2"}, {"ProdOrdId", 12}, {"Code", 2}, {"Title", QString(120, 'T')}, {"Quantity", 3}};
    const QJsonObject order{{"Id", 12},
                            {"Slug", "o12"},
                            {"Title", "Eixos de transmissão"},
                            {"PartnerId", 1},
                            {"PartnerName", "Auto Peças Horizonte S.A."},
                            {"Quantity", 10},
                            {"Status", AStatus},
                            {"ApprovalCost", AApprovalCost},
                            {"RegisteredHourCost", 640.25},
                            {"ProfitMarginPercent", 20},
                            {"FixedExpensePercent", 10},
                            {"VariableExpensePercent", 5},
                            {"Items", QJsonArray{item1, item2}}};
    // The order is built through the JSON loader instead of field by field, so nested items,
    // operations and costs arrive in the object the same way as from JSON text.
    auto result = TJsonUtils::LoadObjectFromUtf8<TProdOrdDto>(QJsonDocument(order).toJson(QJsonDocument::Compact));
    return result;
}

// Sets the process-wide current employee, which the report module consults for the cost right.
// With AEmployee false the employee is cleared and AManagesCosts has no effect. The setting
// outlives the test, so each report test that depends on the right calls this before building its
// module.
void SetCostRight(bool AManagesCosts, bool AEmployee = true)
{
    if (!AEmployee) {
        EmployeeGlobalData().ClearData();
        return;
    }
    TEmployeeDto employee;
    employee.FManagesCosts = AManagesCosts;
    EmployeeGlobalData().SetData(&employee);
}

// Takes ownership of the order and hands it to the module as its record, so a caller has to finish
// changing the order before calling this. The employee and the hour cost table must also be set
// beforehand.
std::unique_ptr<TProdOrdReportModule> Report(std::unique_ptr<TProdOrdDto> AOrder)
{
    TReportData data;
    data.Record = std::move(AOrder);
    return TBaseReportModule::Create<TProdOrdReportModule>(data, TReportEnvironment());
}

} // namespace

// The tests share one in-process server, seeded once with four orders that they only read. Search
// tests open the form, wait until it settles and then inspect both the recorded request and the
// resulting rows. Report tests build their order in memory and depend on the global employee and
// hour cost data instead.
class TestOrderSearchReport : public TWindowTestBase
{
    Q_OBJECT

    TDomainClientFixture FClient;
    // Waits up to 60 seconds for the condition. It returns as soon as the condition holds, so the
    // long limit only costs time when a test fails.
    static bool Settle(const std::function<bool()>& ACondition) { return WaitUntil(ACondition, 60000); }
    TTestServer& Server() { return FClient.Server(); }

    void SeedOrder(const char* ATitle, const char* APartner, const char* AStatus)
    {
        const QJsonObject order{{"Title", ATitle},
                                {"PartnerName", QString::fromUtf8(APartner)},
                                {"Quantity", 5},
                                {"Status", AStatus},
                                {"DraftDate", "2025-04-01T08:15:00.000Z"}};
        FClient.Seed(QStringLiteral("TProdOrdDto"), QJsonDocument(order).toJson(QJsonDocument::Compact));
    }

    // Opens the form and waits for the search it starts by itself. The form must be unlocked and a
    // request recorded, because an unlocked form alone could also mean that the search has not
    // started. It does not clear old requests and relies on init() for that.
    TProdOrdSearchForm* OpenSearch()
    {
        auto* form = OpenWindow<TProdOrdSearchForm>();
        // QVERIFY leaves its function with a plain return, which does not compile in a function
        // returning a pointer, hence the lambda. A failed wait marks the test as failed, but the
        // form is still returned and the caller goes on.
        [&] {
            QVERIFY(
                Settle([&] { return !form->IsLocked() && !Server().Requests("GET", "/productionorders").isEmpty(); }));
        }();
        return form;
    }

    // Repeats the search through the form's action. A failed QVERIFY returns from this helper
    // only, not from the test that called it.
    void SearchAgain(TProdOrdSearchForm* AForm)
    {
        // Must come before the trigger. Otherwise the request of the previous search would satisfy
        // the wait at once, and the caller would inspect the old query.
        Server().ClearRequests();
        AForm->acSearch()->trigger();
        QVERIFY(Settle([&] { return !AForm->IsLocked() && !Server().Requests("GET", "/productionorders").isEmpty(); }));
    }

private slots:
    void initTestCase()
    {
        FClient.Start();
        RegisterFrameworkClasses();
        RegisterMasterDataModelClasses();
        RegisterProductionModelClasses();
        RegisterDocumentsModelClasses();
        RegisterUiClasses();
        RegisterProductionWindowsClasses();
        // The tests count on this set and its order: four orders in total, two Approved, one
        // Draft, one Completed, two per partner. The third one is expected under Id 3. Adding or
        // reordering a seed changes the expected row counts and ids below.
        SeedOrder("Eixos de transmissão", "Auto Peças Horizonte S.A.", "Approved");
        SeedOrder("Flanges", "Metalúrgica Sul", "Draft");
        SeedOrder("Eixos curtos", "Auto Peças Horizonte S.A.", "Completed");
        SeedOrder("Suportes", "Metalúrgica Sul", "Approved");
    }

    void cleanupTestCase()
    {
        // The report tests leave the employee and the hour cost table in global objects, so both
        // are emptied once the last test has run.
        EmployeeGlobalData().ClearData();
        HourCostTableGlobalData().ClearData();
        FClient.Stop();
    }

    void init()
    {
        // This init() hides the one of the base class, so the base setup has to be called
        // explicitly.
        TWindowTestBase::init();
        // Requests left by the previous test would make the wait in OpenSearch() succeed before
        // the new form has sent its own.
        Server().ClearRequests();
    }

    // ---- search

    void firstSearchListsApprovedOrders()
    {
        TProdOrdSearchForm* form = OpenSearch();
        const TReceivedRequest sent = Server().Requests("GET", "/productionorders").last();
        QCOMPARE(SentCriteria(sent), QStringList({"Status Equal Approved"}));
        QCOMPARE(SentSort(sent), QStringList({"Id Asc"}));
        QCOMPARE(form->cbxStatus()->currentText(), QStringLiteral("Aprovado"));
        QVERIFY(form->ctSelectInactiveRecords()->isHidden());
        QCOMPARE(form->odsRecords()->RecordCount(), 2);
        QCOMPARE(form->odsRecords()->RowAt(0).AsString("Title"), QString::fromUtf8("Eixos de transmissão"));
        // The order number shows; the status shows its text.
        const int id = form->GridModel()->ColumnOfField("Id");
        QVERIFY(!form->grdRecords()->isColumnHidden(id));
        QCOMPARE(form->GridModel()->headerData(id, Qt::Horizontal).toString(), QString::fromUtf8("Nº da OP"));
    }

    // The criteria travel in the order of the filters; empty filters add none.
    void filtersOnTheWire_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("criteria");
        QTest::addColumn<int>("rows");
        // An id of 0 stands for no order number, and the status "All" adds no criterion, so this
        // row sends an empty list and gets all four orders.
        QTest::newRow("every status") << 0 << ""
                                      << ""
                                      << "All" << QStringList() << 4;
        // A title made only of spaces counts as empty and must not travel as a "Contains"
        // criterion.
        QTest::newRow("blank title") << 0 << "   "
                                     << ""
                                     << "All" << QStringList() << 4;
        QTest::newRow("title and draft") << 0 << "Flan"
                                         << ""
                                         << "Draft" << QStringList({"Title Contains Flan", "Status Equal Draft"}) << 1;
        // Each filter alone would match at least one order; together they leave only the third
        // one, "Eixos curtos", which is Completed and belongs to Horizonte.
        QTest::newRow("all four") << 3 << "Eixos"
                                  << "Horizonte"
                                  << "Completed"
                                  << QStringList({"Id Equal 3", "Title Contains Eixos",
                                                  "PartnerName Contains Horizonte", "Status Equal Completed"})
                                  << 1;
        // Matches "Flanges" and "Suportes", a Draft and an Approved order, which shows that the
        // status no longer limits the result. The accented letter also has to survive the trip
        // through the request.
        QTest::newRow("partner, every status") << 0 << ""
                                               << "Metalúrgica"
                                               << "All" << QStringList({"PartnerName Contains Metalúrgica"}) << 2;
    }
    void filtersOnTheWire()
    {
        QFETCH(int, id);
        QFETCH(QString, title);
        QFETCH(QString, partner);
        QFETCH(QString, status);
        QFETCH(QStringList, criteria);
        QFETCH(int, rows);
        TProdOrdSearchForm* form = OpenSearch();
        form->edtId()->setValue(id);
        form->edtTitle()->setText(title);
        // The partner is typed as free text into the editable combo box, without picking an entry
        // from its list.
        form->cbxPartnerName()->setEditText(partner);
        // Entries are found by their data, such as "Approved", not by the displayed text, such as
        // "Aprovado". An unknown key would give index -1 and clear the selection.
        form->cbxStatus()->setCurrentIndex(form->cbxStatus()->findData(status));
        SearchAgain(form);
        const TReceivedRequest sent = Server().Requests("GET", "/productionorders").last();
        QCOMPARE(SentCriteria(sent), criteria);
        QCOMPARE(SentSort(sent), QStringList({"Id Asc"}));
        QCOMPARE(form->odsRecords()->RecordCount(), rows);
    }

    // Enter in a filter editor searches with it and opens nothing; a later click on "Pesquisar" only searches
    // (nothing was left armed); Enter on a row opens that order.
    void enterSearchesFromTheFiltersAndOpensFromTheList()
    {
        TProdOrdSearchForm* form = OpenSearch();
        form->activateWindow();
        // The simulated keys depend on keyboard focus, which needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(form));
        // With every status allowed, the title "Eixos" finds both the Approved and the Completed
        // order, so the list has a row to open later.
        form->cbxStatus()->setCurrentIndex(form->cbxStatus()->findData(QStringLiteral("All")));
        QTest::mouseClick(form->edtTitle(), Qt::LeftButton);
        QTest::keyClicks(form->edtTitle(), QStringLiteral("Eixos"));
        // Cleared after the typing and just before Enter, so the request awaited next can only
        // come from that point on.
        Server().ClearRequests();
        QTest::keyClick(form->edtTitle(), Qt::Key_Return);
        QVERIFY(Settle([&] { return !form->IsLocked() && !Server().Requests("GET", "/productionorders").isEmpty(); }));
        QVERIFY(SentCriteria(Server().Requests("GET", "/productionorders").last()).contains("Title Contains Eixos"));
        // The modal result stays at mrNone as long as the form has not accepted a row, so this
        // shows that Enter in the editor did not choose one.
        QCOMPARE(form->ModalResult(), int(mrNone));

        auto* search = form->findChild<QPushButton*>(QStringLiteral("btSearch"));
        QVERIFY(search);
        Server().ClearRequests();
        QTest::mouseClick(search, Qt::LeftButton);
        QVERIFY(Settle([&] { return !form->IsLocked() && !Server().Requests("GET", "/productionorders").isEmpty(); }));
        // If the earlier Enter had left a pending "open the result" behind, this second search
        // would set a result or bring up an order window.
        QCOMPARE(form->ModalResult(), int(mrNone));
        QVERIFY(!FindTopLevel<TProdOrdMainForm>());

        QTableView* grid = form->grdRecords();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(form->ModalResult(), int(mrOk));
        auto* opened = FindTopLevel<TProdOrdMainForm>();
        QVERIFY(opened);
        // The search form opened this window, not OpenWindow(), so the test hands it to the
        // fixture itself.
        TrackWindow(opened);
        // The window exists before its order has been loaded, so the title can be read only once
        // the form is unlocked and the master dataset has a row.
        QVERIFY(Settle([&] { return !opened->IsLocked() && !opened->odsMaster()->IsEmpty(); }));
        QVERIFY(opened->odsMaster()->FieldByName("Title").AsString().contains("Eixos"));
    }

    // "Nº da OP" typed, then emptied and left: it stays empty and the next search filters on no number.
    void emptiedOrderNumberIsNoFilter()
    {
        TProdOrdSearchForm* form = OpenSearch();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QSpinBox* id = form->edtId();
        // Clicks near the left edge, inside the text, because the default click position is the
        // centre of the widget.
        QTest::mouseClick(id, Qt::LeftButton, {}, QPoint(5, id->height() / 2));
        QTest::keyClicks(id, QStringLiteral("3"));
        // Tab leaves the editor, so the typed number is taken over in the same way as when a user
        // moves on.
        QTest::keyClick(id, Qt::Key_Tab);
        // Order 3 is Completed while the preset status is Approved, so this search need not find a
        // row; only the criterion that was sent matters.
        SearchAgain(form);
        QVERIFY(SentCriteria(Server().Requests("GET", "/productionorders").last()).contains("Id Equal 3"));

        QTest::mouseClick(id, Qt::LeftButton, {}, QPoint(5, id->height() / 2));
        QTest::keyClick(id, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(id, Qt::Key_Delete);
        QTest::keyClick(id, Qt::Key_Tab);
        // By default a QSpinBox puts the previous value back when it is left empty. Here that
        // would bring back the 3 and keep filtering on it, so the text has to stay empty after the
        // Tab.
        QCOMPARE(id->text().trimmed(), QString());
        SearchAgain(form);
        const QStringList criteria = SentCriteria(Server().Requests("GET", "/productionorders").last());
        // The status criterion is still sent, so the list as a whole is not empty. The pattern is
        // anchored and ends in a space so that it matches the field Id alone.
        QVERIFY2(criteria.filter(QRegularExpression(QStringLiteral("^Id "))).isEmpty(), qPrintable(criteria.join('|')));
    }

    // What the search sends is what the filters held when it started.
    void theQueryIsBuiltFromTheSnapshot()
    {
        TProdOrdSearchFilter filter;
        filter.Title = QStringLiteral("Eixo");
        filter.Status = QStringLiteral("Approved");
        // The filter is changed after the query has been built, and the query must still hold
        // "Eixo". Only title and status are filled, so it has two conditions, with the title
        // first.
        const std::shared_ptr<IQuerying> query = TProdOrdSearchForm::BuildQuery(filter);
        filter.Title = QStringLiteral("outro");
        QCOMPARE(query->GetCondition()->GetItems().size(), 2);
        QCOMPARE(query->GetCondition()->GetItems().first()->GetValue().toString(), QStringLiteral("Eixo"));
    }

    void searchScreenshot()
    {
        TProdOrdSearchForm* form = OpenSearch();
        form->cbxStatus()->setCurrentIndex(0);
        SearchAgain(form);
        form->grdRecords()->resizeColumnsToContents();
        // Runs the event loop briefly so that pending layout and paint events for the resized
        // columns are handled before the picture is taken.
        QTest::qWait(50);
        // Saving an image does not create missing directories, so the path is made first.
        QDir().mkpath(VW_SCREENSHOT_DIR);
        QVERIFY(form->grab().save(QDir(VW_SCREENSHOT_DIR).filePath("order_search.png")));
    }

    // ---- report module

    void reportOfADraftOrder()
    {
        SetCostRight(true);
        THourCostTableList tables;
        THourCostTableDto* table = tables.Add();
        table->FCurrent = true;
        THourCostTableItemDto* rate = table->Items()->Add();
        rate->FJobTypeId = 7;
        rate->FCostPerHour = 60.0;
        // The rates have to be in place before the module is created in the next step.
        HourCostTableGlobalData().SetData(&tables);

        const auto module = Report(MakeOrder("Draft", 0.0));
        QCOMPARE(module->DataSets().keys(),
                 QStringList({"cdsCurrentUser", "cdsEnterprise", "cdsProdOrd", "cdsProdOrdItem", "cdsProdOrdItemCost",
                              "cdsProdOrdItemOperation", "cdsSystem"}));
        TDataSet* order = module->cdsProdOrd();
        QCOMPARE(order->RecordCount(), 1);
        QCOMPARE(order->FieldByName("StatusDescription").AsString(), QStringLiteral("Em cadastramento"));
        // The draft has an approval cost of 0, so the price derived from it is 0 as well.
        QCOMPARE(order->FieldByName("ApprovalPrice").AsFloat(), 0.0);
        QCOMPARE(order->FieldByName("Status").AsString(), QStringLiteral("Draft"));
        QCOMPARE(order->FieldByName("RegisteredHourCost").AsFloat(), 640.25);

        TDataSet* items = module->cdsProdOrdItem();
        QCOMPARE(items->RecordCount(), 2);
        items->First();
        // Order number, slash, item code padded to three digits: order 12 with code 1 gives
        // 12/001.
        QCOMPARE(items->FieldByName("QualifiedCode").AsString(), QStringLiteral("12/001"));
        // Item quantity times order quantity: 2 x 10 = 20.
        QCOMPARE(items->FieldByName("TotalQuantity").AsLargeInt(), 20);
        QVERIFY(items->FieldByName("HasOperations").AsBoolean());
        QVERIFY(items->FieldByName("HasCosts").AsBoolean());

        TDataSet* operations = module->cdsProdOrdItemOperation();
        QCOMPARE(operations->RecordCount(), 2);
        operations->First();
        // Order, item code and sequence padded to four, three and three digits: 12, 1 and 10 give
        // 0012-001-010.
        QCOMPARE(operations->FieldByName("Code").AsString(), QStringLiteral("0012-001-010"));
        QCOMPARE(operations->FieldByName("SetupTimeFormatted").AsString(), QStringLiteral("00:30:00"));
        // 180 s per piece x 20 pieces = 3600 s. The setup is counted once on top of it: 3600 +
        // 1800 = 5400 s, or 01:30:00.
        QCOMPARE(operations->FieldByName("TotalTimeInSeconds").AsInteger(), 3600);
        QCOMPARE(operations->FieldByName("TotalTimeWithSetupInSeconds").AsInteger(), 5400);
        QCOMPARE(operations->FieldByName("TotalTimeWithSetupFormatted").AsString(), QStringLiteral("01:30:00"));
        QCOMPARE(operations->FieldByName("CostPerHour").AsFloat(), 60.0);
        // The cost of a single piece carries the whole setup: (1800 + 180) s at 60.0 per hour is
        // 30 + 3 = 33. For all 20 pieces the setup counts once as well: 5400 s give 1.5 h x 60 =
        // 90.
        QCOMPARE(operations->FieldByName("UnitaryCost").AsFloat(), 33.0);
        QCOMPARE(operations->FieldByName("TotalCost").AsFloat(), 90.0);
        operations->Next();
        QCOMPARE(operations->FieldByName("Code").AsString(), QStringLiteral("0012-001-020"));
        // No rate for this job type: no cost.
        QCOMPARE(operations->FieldByName("TotalCost").AsFloat(), 0.0);
        QCOMPARE(module->cdsProdOrdItemCost()->RecordCount(), 1);
        QCOMPARE(module->cdsProdOrdItemCost()->FieldByName("TotalCost").AsFloat(), 350.5);

        // Moving to the second item also switches the detail datasets. The operations pointer
        // obtained earlier stays the same but now shows no rows.
        items->Next();
        QCOMPARE(items->FieldByName("QualifiedCode").AsString(), QStringLiteral("12/002"));
        QVERIFY(!items->FieldByName("HasOperations").AsBoolean());
        QVERIFY(!items->FieldByName("HasCosts").AsBoolean());
        QCOMPARE(operations->RecordCount(), 0);
        // Texts are cut to their field's width.
        QCOMPARE(items->FieldByName("Title").AsString().size(), 100);
    }

    void reportOfAnApprovedOrder()
    {
        SetCostRight(true);
        const auto module = Report(MakeOrder("Approved", 1000.0));
        QCOMPARE(module->cdsProdOrd()->FieldByName("StatusDescription").AsString(), QStringLiteral("Aprovado"));
        // The three percentages are shares of the price, not surcharges on the cost: 20 + 10 + 5 =
        // 35 %, so 1000 / (1 - 0.35) = 1538.461538, rounded to six decimals.
        QCOMPARE(module->cdsProdOrd()->FieldByName("ApprovalPrice").AsFloat(), 1538.461538);
        QCOMPARE(module->cdsProdOrd()->FieldByName("ApprovalCost").AsFloat(), 1000.0);
    }

    // Without the right to manage costs the print-out carries no cost or price figure.
    void reportWithoutTheCostRight_data()
    {
        QTest::addColumn<bool>("employee");
        // A missing employee is treated like one without the right, so both rows expect the same
        // empty fields.
        QTest::newRow("employee without the right") << true;
        QTest::newRow("no employee") << false;
    }
    void reportWithoutTheCostRight()
    {
        QFETCH(bool, employee);
        SetCostRight(false, employee);
        const auto module = Report(MakeOrder("Approved", 1000.0));
        TDataSet* order = module->cdsProdOrd();
        for (const char* field : {"ApprovalCost", "ApprovalPrice", "RegisteredHourCost", "ProfitMarginPercent",
                                  "FixedExpensePercent", "VariableExpensePercent"})
            QVERIFY2(order->FieldByName(QLatin1String(field)).IsNull(), field);
        QCOMPARE(order->FieldByName("Title").AsString(), QString::fromUtf8("Eixos de transmissão"));
        TDataSet* operations = module->cdsProdOrdItemOperation();
        // The operations belong to the current item, so the cursor goes to the first item, the one
        // that has operations, before the loop runs over them.
        module->cdsProdOrdItem()->First();
        for (operations->First(); !operations->Eof(); operations->Next())
            for (const char* field : {"CostPerHour", "UnitaryCost", "TotalCost"})
                QVERIFY2(operations->FieldByName(QLatin1String(field)).IsNull(), field);
        operations->First();
        // Only money is withheld; times are still calculated as for a user with the right.
        QCOMPARE(operations->FieldByName("TotalTimeWithSetupInSeconds").AsInteger(), 5400);
        QVERIFY(module->cdsProdOrdItemCost()->FieldByName("TotalCost").IsNull());
        // The cost row itself remains with its description, and only its amount is empty.
        QCOMPARE(module->cdsProdOrdItemCost()->FieldByName("Description").AsString(), QString::fromUtf8("Retífica"));
    }

    void selectedItemPrintsOneItem()
    {
        SetCostRight(true);
        std::unique_ptr<TProdOrdDto> order = MakeOrder("Draft", 0.0);
        // Removes the other items from the order in place, so it has to run before the order is
        // moved into the report. The id 52 is the item's Id, not its code.
        TProdOrdReportModule::KeepOnlyItem(*order, 52);
        const auto module = Report(std::move(order));
        QCOMPARE(module->cdsProdOrdItem()->RecordCount(), 1);
        // The remaining item keeps its own code 2 and is not renumbered to 1.
        QCOMPARE(module->cdsProdOrdItem()->FieldByName("Code").AsInteger(), 2);
        // The module must also be registered under its class name, which is how the registry looks
        // it up.
        QVERIFY(TReportModuleRegistry::IsRegistered(QStringLiteral("TProdOrdReportModule")));
    }
};

// The moc file is included after this line because the Q_OBJECT class is declared in a .cpp file,
// and its generated code needs the full class definition above it.
VW_UI_TEST_MAIN(TestOrderSearchReport)
#include "tst_order_search_report.moc"
