// Production management: the order rows summed from the item rows, the query of the filters, the window
// against the demo tenant of the in-process test server (figures, order of the items), the cost columns
// with and without the cost right, the find panel over visible columns, the way to the order editor, and
// screenshots in both skins (screenshots/).
#include "Base.BandedHeader.h"
#include "Business.GlobalData.h"
#include "Business.ProdOrd.MainForm.h"
#include "Business.Management.Grid.h"
#include "Business.ProductionManagement.MainForm.h"
#include "Documents.Model.Registration.h"
#include "MasterData.Model.Registration.h"
#include "Production.Model.Registration.h"
#include "Production.Windows.Registration.h"
#include "TestSupport.DomainClient.h"
#include "TestSupport.UiDriver.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Ui.Registration.h"
#include "Zo.Components.ObjectDataSet.h"
#include "Zo.DataSet.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Functions.h"
#include "Zo.Json.Utils.h"
#include "Zo.Querying.Intf.h"
#include "Zo.Skin.h"
#include "Zo.Widgets.GridFooter.h"
#include "../ui/wire_helpers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

#ifndef VW_SCREENSHOT_DIR
// Fallback for builds that do not pass the macro: a relative folder, so it lands under the
// directory the test is started from.
#define VW_SCREENSHOT_DIR "screenshots"
#endif

namespace {

// Replaces the global employee with one whose only explicit setting is the cost right; the window
// reads it on show, so a call has to come before the window is opened or shown again.
void SetCostRight(bool AManagesCosts)
{
    TEmployeeDto employee;
    employee.FManagesCosts = AManagesCosts;
    EmployeeGlobalData().SetData(&employee);
}

// One item row: order quantity 1 and item quantity 1, so the totals with setup are the unitary times.
QJsonObject ItemRow(int AOrderId, int AItemId, int AExpected, int ARealized)
{
    // The key ProdOrdTilte has to keep this spelling: the grouping test gets its value back
    // through the order field ProdOrdTitle. The item code is the id modulo 100, so 1202 gives 2.
    // RealizedRegisteredCost and ProdOrdApprovalDate are left out on purpose, because fillProdOrds
    // checks what an absent key turns into. ARealized should be even: each row halves it with
    // integer division, while the test halves the sum.
    return QJsonObject{{"ProdOrdId", AOrderId},
                       {"ProdOrdSlug", QStringLiteral("o%1").arg(AOrderId)},
                       {"ProdOrdTilte", QStringLiteral("Ordem %1").arg(AOrderId)},
                       {"ProdOrdQuantity", 1},
                       {"ProdOrdStatus", "Approved"},
                       {"ProdOrdDraftDate", "2025-04-01T08:00:00.000Z"},
                       {"ProdOrdCancelDate", ""},
                       {"PartnerId", 1},
                       {"PartnerName", "Cliente"},
                       {"ProdOrdItemId", AItemId},
                       {"ProdOrdItemCode", AItemId % 100},
                       {"ProdOrdItemQuantity", 1},
                       {"ExpectedUnitaryTimeInSeconds", AExpected},
                       {"RealizedUnitaryTimeInSeconds", ARealized},
                       {"RealizedRegisteredTimeInSeconds", ARealized / 2},
                       {"ExpectedCost", 10.25},
                       {"RealizedProjectedCost", 5.5}};
}

// Turns the rows into the typed list by way of JSON text, so the tests also cover how the keys map
// to the DTO properties. The caller owns the list; a temporary used as *List(rows) lives until the
// end of the full statement, which is long enough for the call it is passed to.
std::unique_ptr<TObjectList<TProductionManagementDto>> List(const QJsonArray& ARows)
{
    return TJsonUtils::LoadObjectFromUtf8<TObjectList<TProductionManagementDto>>(
        QJsonDocument(ARows).toJson(QJsonDocument::Compact));
}

// Flattens each condition to "field relation value" in the order of the query, such as
// "ProdOrdStatus Equal Approved". The relation is the key name of the enum taken from its
// meta-object, so renaming an enum key changes the expected texts of buildQuerying_data.
QStringList CriteriaOf(const std::shared_ptr<IQuerying>& AQuery)
{
    QStringList result;
    for (const auto& item : AQuery->GetCondition()->GetItems())
        result.append(QStringLiteral("%1 %2 %3")
                          .arg(item->GetField(),
                               QString::fromLatin1(QMetaEnum::fromType<TQueryingRelationEnum>().valueToKey(
                                   static_cast<int>(item->GetRelation()))),
                               item->GetValue().toString()));
    return result;
}

} // namespace

class TestProductionManagement : public TWindowTestBase
{
    Q_OBJECT

    TDomainClientFixture FClient;
    TTestServer& Server() { return FClient.Server(); }
    // One generous limit of 60000 for every wait on the window or the server, so a slow machine
    // does not fail a test whose condition would still come true.
    static bool Settle(const std::function<bool()>& ACondition) { return WaitUntil(ACondition, 60000); }

    // Opens the window and runs one load with the filters as they stand on opening. Tests that
    // have to change a filter first open the window themselves.
    TProductionManagementMainForm* OpenAndLoad()
    {
        auto* form = OpenWindow<TProductionManagementMainForm>();
        // Dropping earlier requests makes the wait below depend on the request of this load alone.
        Server().ClearRequests();
        form->acLoadRecords()->trigger();
        // QVERIFY leaves its function with a plain return, which does not compile in a method that
        // returns a pointer, hence the lambda. A timeout is recorded as a failure but ends only
        // the lambda, so the form is still returned. Both conditions are needed: an unlocked form
        // alone could also mean that the load has not begun, and a received request alone does not
        // mean that the data has arrived.
        [&] {
            QVERIFY(Settle(
                [&] { return !form->IsLocked() && !Server().Requests("GET", "/management/production").isEmpty(); }));
        }();
        return form;
    }

private slots:
    void initTestCase()
    {
        // The classes are registered before any window is opened or any JSON is turned into
        // objects.
        RegisterFrameworkClasses();
        RegisterMasterDataModelClasses();
        RegisterProductionModelClasses();
        RegisterDocumentsModelClasses();
        RegisterUiClasses();
        RegisterProductionWindowsClasses();
        QDir().mkpath(QStringLiteral(VW_SCREENSHOT_DIR));
        FClient.StartDemo();
        // A fixed server time keeps the figures of running timesheets constant;
        // loadsApprovedOrders counts on it for timesheet 7, which runs from 07:15 of the 3rd to
        // 12:00 of the 4th, that is 28:45.
        Server().Server().SetNow(QStringLiteral("2025-04-04T12:00:00.000Z"));
    }

    void cleanupTestCase()
    {
        EmployeeGlobalData().ClearData();
        FClient.Stop();
    }

    // Runs before every test function and every data row. It hides the init of the base class, so
    // that one has to be called explicitly. Granting the right again keeps costColumnsNeedTheRight
    // from affecting later tests, and the emptied request list lets a test wait for its first
    // request without clearing it.
    void init()
    {
        TWindowTestBase::init();
        SetCostRight(true);
        Server().ClearRequests();
    }

    // ---- the order rows

    void fillProdOrds_data()
    {
        // The balance is expected minus realized, and completion is realized over expected in
        // percent, rounded to two decimals.
        QTest::addColumn<QJsonArray>("rows");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<qint64>("realized");
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<double>("completion");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<QString>("balanceText");
        // Sums of two items: 3600 + 1800 = 5400 s, or 01:30:00; 1800 of 5400 is 33.33 %, and 3600
        // s are left.
        QTest::newRow("two items of order 7") << QJsonArray{ItemRow(7, 701, 3600, 1800), ItemRow(7, 702, 1800, 0)}
                                              << qint64(5400) << qint64(1800) << qint64(3600) << 33.33 << "01:30:00"
                                              << "01:00:00";
        // More time realized than expected: completion is not capped at 100 (1600 of 1000 gives
        // 160) and the balance of -600 s carries its sign in front of the whole time text.
        QTest::newRow("overrun") << QJsonArray{ItemRow(8, 801, 1000, 1600)} << qint64(1000) << qint64(1600)
                                 << qint64(-600) << 160.0 << "00:16:40"
                                 << "-00:10:00";
        // With an expected time of zero there is nothing to divide by, so completion has to be 0
        // although 500 s were realized.
        QTest::newRow("no expected time") << QJsonArray{ItemRow(9, 901, 0, 500), ItemRow(9, 902, 0, 0)} << qint64(0)
                                          << qint64(500) << qint64(-500) << 0.0 << "00:00:00"
                                          << "-00:08:20";
    }
    void fillProdOrds()
    {
        QFETCH(QJsonArray, rows);
        QFETCH(qint64, expected);
        QFETCH(qint64, realized);
        QFETCH(qint64, balance);
        QFETCH(double, completion);
        QFETCH(QString, expectedText);
        QFETCH(QString, balanceText);
        TDataSet orders;
        // The fields are declared first, since FillProdOrds writes into an existing structure. The
        // checks after it read the current record without positioning, so they also rely on the
        // fill leaving the cursor on a row.
        TProductionManagementMainForm::DeclareProdOrdFields(orders);
        TProductionManagementMainForm::FillProdOrds(orders, *List(rows));
        QCOMPARE(orders.RecordCount(), 1);
        QCOMPARE(orders.FieldByName("ExpectedTotalTimeWithSetupInSeconds").AsLargeInt(), expected);
        QCOMPARE(orders.FieldByName("RealizedTotalTimeWithSetupInSeconds").AsLargeInt(), realized);
        QCOMPARE(orders.FieldByName("BalanceTimeInSeconds").AsLargeInt(), balance);
        QCOMPARE(orders.FieldByName("ProdOrdCompletionPercent").AsFloat(), completion);
        QCOMPARE(orders.FieldByName("ExpectedTotalTimeWithSetupFormatted").AsString(), expectedText);
        QCOMPARE(orders.FieldByName("BalanceTimeFormatted").AsString(), balanceText);
        // Holds because each realized value in the data rows is even: 1800 / 2 + 0 equals (1800 +
        // 0) / 2.
        QCOMPARE(orders.FieldByName("RealizedRegisteredTimeInSeconds").AsLargeInt(), realized / 2);
        // Every item row carries 10.25, so two items give 20.5; the value is exact in binary and
        // the sum has no rounding error.
        QCOMPARE(orders.FieldByName("ExpectedCost").AsFloat(), 10.25 * rows.size());
        // ItemRow sends no registered cost, and the missing key has to count as zero in the sum.
        QCOMPARE(orders.FieldByName("RealizedRegisteredCost").AsFloat(), 0.0);
        QCOMPARE(orders.FieldByName("ProdOrdStatus").AsString(), QStringLiteral("Approved"));
        // An empty date stays null (not 30/12/1899).
        QVERIFY(orders.FieldByName("ProdOrdCancelDate").IsNull());
        // Here the key is absent altogether, unlike the cancel date, which is sent as an empty
        // text; both have to end as null.
        QVERIFY(orders.FieldByName("ProdOrdApprovalDate").IsNull());
        QCOMPARE(orders.FieldByName("ProdOrdDraftDate").AsDateTime().ToIsoText(),
                 QStringLiteral("2025-04-01T08:00:00.000Z"));
    }

    // Rows of several orders in any order: one row per order, its data from its first item row.
    void fillProdOrdsGroupsByOrder()
    {
        // A second item of order 12 with a different title, placed after a row of order 7. It
        // shows that rows of one order need not be adjacent and that a later title does not
        // replace the first.
        QJsonObject later = ItemRow(12, 1202, 100, 0);
        later.insert("ProdOrdTilte", "Outro título");
        const auto list = List({ItemRow(12, 1201, 200, 0), ItemRow(7, 701, 50, 0), later});
        TDataSet orders;
        TProductionManagementMainForm::DeclareProdOrdFields(orders);
        TProductionManagementMainForm::FillProdOrds(orders, *list);
        QCOMPARE(orders.RecordCount(), 2);
        // The fill has to end on the first record, and that is order 7 although order 12 comes
        // first in the input: the order rows are sorted by id.
        QCOMPARE(orders.RecNo(), 1);
        QCOMPARE(orders.FieldByName("ProdOrdId").AsInteger(), 7);
        QVERIFY(orders.Locate("ProdOrdId", 12));
        QCOMPARE(orders.FieldByName("ProdOrdTitle").AsString(), QStringLiteral("Ordem 12"));
        // 200 from item 1201 plus 100 from item 1202.
        QCOMPARE(orders.FieldByName("ExpectedTotalTimeWithSetupInSeconds").AsLargeInt(), 300);
        QCOMPARE(orders.FieldByName("ProdOrdSlug").AsString(), QStringLiteral("o12"));
        // Sums of many items go past 32 bits without wrapping.
        QJsonArray big;
        // Each value of 2000000000 still fits a 32-bit int, but three of them make 6000000000. As
        // text that is 1666666 full hours with 2400 s left, hence 1666666:40:00; the hours are
        // neither cut to two digits nor turned into days.
        for (int i = 0; i < 3; ++i)
            big.append(ItemRow(5, 500 + i, 2000000000, 0));
        TProductionManagementMainForm::FillProdOrds(orders, *List(big));
        QCOMPARE(orders.FieldByName("ExpectedTotalTimeWithSetupInSeconds").AsLargeInt(), qint64(6000000000));
        QCOMPARE(orders.FieldByName("ExpectedTotalTimeWithSetupFormatted").AsString(), QStringLiteral("1666666:40:00"));
    }

    // ---- the query

    void buildQuerying_data()
    {
        // An id of 0 and a text that is empty or only blanks mean that the filter is not set, so
        // they add no condition.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("criteria");
        QTest::newRow("Todos, nothing else") << 0 << ""
                                             << ""
                                             << "" << QStringList();
        QTest::newRow("Aprovado") << 0 << ""
                                  << ""
                                  << "Approved" << QStringList{"ProdOrdStatus Equal Approved"};
        QTest::newRow("blanks add nothing") << 0 << "   "
                                            << " "
                                            << "" << QStringList();
        // All four filters together fix the order of the conditions and their relations: the id
        // and the status must match exactly, while title and partner are searched as parts of the
        // text.
        QTest::newRow("all") << 12 << "Eixo"
                             << "Auto"
                             << "Draft"
                             << QStringList{"ProdOrdId Equal 12", "ProdOrdTitle Contains Eixo",
                                            "PartnerName Contains Auto", "ProdOrdStatus Equal Draft"};
    }
    void buildQuerying()
    {
        QFETCH(int, id);
        QFETCH(QString, title);
        QFETCH(QString, partner);
        QFETCH(QString, status);
        QFETCH(QStringList, criteria);
        // The filter is filled by position, and three of its members are texts, so swapping two of
        // them would still compile. The distinct values of the "all" row make such a swap show up.
        const std::shared_ptr<IQuerying> query =
            TProductionManagementMainForm::BuildQuerying(TProductionManagementFilter{id, title, partner, status});
        QCOMPARE(CriteriaOf(query), criteria);
        // The sort does not depend on the filters: each data row expects ProdOrdId ascending as
        // the single sort item, even when there are no conditions.
        QCOMPARE(query->GetSort()->GetItems().size(), 1);
        QCOMPARE(query->GetSort()->GetItems().first()->GetField(), QStringLiteral("ProdOrdId"));
        QCOMPARE(query->GetSort()->GetItems().first()->GetOrder(), TQueryingSortEnum::Asc);
    }

    // ---- the window

    // Opens at "Aprovado"; the load sends it and the sort, and shows the approved demo orders with the
    // server's figures summed per order.
    void loadsApprovedOrders()
    {
        TProductionManagementMainForm* form = OpenAndLoad();
        QCOMPARE(form->windowTitle(), QString::fromUtf8("Gerenciamento da produção"));
        QCOMPARE(form->cbxStatus()->currentText(), QStringLiteral("Aprovado"));
        const TReceivedRequest sent = Server().Requests("GET", "/management/production").last();
        QCOMPARE(SentCriteria(sent), QStringList({"ProdOrdStatus Equal Approved"}));
        QCOMPARE(SentSort(sent), QStringList({"ProdOrdId Asc"}));
        TDataSet* orders = form->cdsProdOrd();
        TDataSet* items = form->cdsProdOrdItem();
        // Two approved orders, 102 with two items and 103 with one.
        QCOMPARE(orders->RecordCount(), 2);
        QCOMPARE(items->RecordCount(), 3);
        // Order 102: items 1021 (qty 50: 50 x (600 + 180) + 900 + 1200) and 1022 (qty 100: 100 x 300 + 2400).
        QVERIFY(orders->Locate("ProdOrdId", 102));
        // 50 x 780 + 2100 = 41100 and 100 x 300 + 2400 = 32400, together 73500 s. The setup times
        // count once per item, not once per piece.
        QCOMPARE(orders->FieldByName("ExpectedTotalTimeWithSetupInSeconds").AsLargeInt(), qint64(41100 + 32400));
        QCOMPARE(orders->FieldByName("ProdOrdTitle").AsString(), QStringLiteral("Suportes soldados"));
        // Its registered time: timesheet 6 (15 min), 7 (running since 07:15 of the 3rd: 28:45) and 8 (2:30).
        QCOMPARE(orders->FieldByName("RealizedRegisteredTimeInSeconds").AsLargeInt(),
                 qint64(15 * 60 + 28 * 3600 + 45 * 60 + 150 * 60));
        // Adds up the item rows of order 102 as they were loaded, so the order row is compared
        // with the server's own item costs and not with a figure written down here.
        const double itemCosts = [&] {
            double sum = 0;
            for (int row = 0; row < items->RecordCount(); ++row)
                if (items->RowAt(row).AsInteger("ProdOrdId") == 102)
                    sum += items->RowAt(row).AsFloat("ExpectedCost");
            return sum;
        }();
        // Without this check the comparison below would also pass if no costs had arrived and both
        // sides were zero.
        QVERIFY(itemCosts > 0);
        QCOMPARE(orders->FieldByName("ExpectedCost").AsFloat(), itemCosts);
        // Items by order, then code.
        QCOMPARE(items->RowAt(0).AsString("ProdOrdItemQualifiedCode"), QStringLiteral("102/001"));
        QCOMPARE(items->RowAt(2).AsString("ProdOrdItemQualifiedCode"), QStringLiteral("103/001"));
        TManagementGrid* grid = form->grdProdOrd();
        // The footer totals both orders: 73500 s of order 102 plus 7800 + 1800 = 9600 s of order
        // 103, 83100 s in all. It shows them as a time text although the column holds seconds.
        QCOMPARE(grid->Footer()->Text(grid->ColumnOf("ExpectedTotalTimeWithSetupInSeconds")),
                 SecondsToTimeText(41100 + 32400 + 10 * (540 + 240) + 1200 + 600));
        QVERIFY(grid->Footer()->Text(grid->ColumnOf("ExpectedCost")).startsWith(QStringLiteral("R$ ")));
    }

    void statusTodosSendsNoStatus()
    {
        auto* form = OpenWindow<TProductionManagementMainForm>();
        form->cbxStatus()->setCurrentIndex(0);
        form->edtProdOrdTitle()->setText(QStringLiteral("  "));
        form->acLoadRecords()->trigger();
        QVERIFY(
            Settle([&] { return !form->IsLocked() && !Server().Requests("GET", "/management/production").isEmpty(); }));
        QCOMPARE(SentCriteria(Server().Requests("GET", "/management/production").last()), QStringList());
        // All five demo orders with their six items, against the two orders and three items of the
        // "Aprovado" filter.
        QCOMPARE(form->cdsProdOrd()->RecordCount(), 5);
        QCOMPARE(form->cdsProdOrdItem()->RecordCount(), 6);
    }

    // Without the cost right the cost columns and bands are not in the grids at all, nor offered; the right
    // is read again on every show.
    void costColumnsNeedTheRight()
    {
        // Has to come before the window is opened, because the right is evaluated when the window
        // is shown.
        SetCostRight(false);
        TProductionManagementMainForm* form = OpenAndLoad();
        // Both grids are checked in the same way. A result of -1 from ColumnOf means that the grid
        // has no such column, which is stronger than a hidden one: CustomizableFields must not
        // offer it to the user either.
        for (TManagementGrid* grid : {form->grdProdOrd(), form->grdProdOrdItem()}) {
            for (const QString& field : QStringList{"ExpectedCost", "RealizedProjectedCost", "RealizedRegisteredCost"})
            {
                QCOMPARE(grid->ColumnOf(field), -1);
                QVERIFY(!grid->CustomizableFields().contains(field));
            }
            for (int band = 0; band < grid->Header()->BandCount(); ++band)
                QVERIFY(grid->Header()->BandCaption(band) != QLatin1String("Custo"));
            // A hidden figure cannot be found by typing it.
            grid->FindPanel()->setText(QStringLiteral("R$"));
            // The find text takes effect with a delay, so the row count is read only after the
            // search has settled.
            QVERIFY(TUiDriver::SettleFind(grid));
            QCOMPARE(grid->Proxy()->rowCount(), 0);
            grid->FindPanel()->clear();
        }
        // The sums are still there.
        QVERIFY(form->cdsProdOrd()->FieldByName("ExpectedCost").AsFloat() > 0);
        SetCostRight(true);
        // Hiding and showing the same window makes it read the right again. The cost columns have
        // to come back without a new window and without another load.
        form->hide();
        form->show();
        TManagementGrid* grid = form->grdProdOrd();
        QVERIFY(grid->ColumnOf("ExpectedCost") >= 0);
        QVERIFY(grid->CustomizableFields().contains("RealizedRegisteredCost"));
        QStringList bands;
        for (int band = 0; band < grid->Header()->BandCount(); ++band)
            bands.append(grid->Header()->BandCaption(band));
        // Compares the complete list, so the cost band must return exactly once and in its place
        // at the end.
        QCOMPARE(bands, QStringList({QString::fromUtf8("Ordem de produção"), "Datas",
                                     QString::fromUtf8("Situação atual"), "Tempo total com setup", "Custo"}));
        QVERIFY(grid->Footer()->Text(grid->ColumnOf("RealizedRegisteredCost")).startsWith(QStringLiteral("R$ ")));
    }

    // The find panel searches what the view shows and nothing else.
    void findPanelSearchesVisibleColumns()
    {
        TProductionManagementMainForm* form = OpenAndLoad();
        TManagementGrid* grid = form->grdProdOrdItem();
        // A drawing number that occurs in one of the three loaded items and is matched through its
        // own column alone; this is why hiding that column must bring the count down to zero.
        grid->FindPanel()->setText(QStringLiteral("DES-3001"));
        QVERIFY(TUiDriver::SettleFind(grid));
        QCOMPARE(grid->Proxy()->rowCount(), 1);
        grid->SetColumnHidden(QStringLiteral("ProdOrdItemDrawingNumber"));
        // Read without SettleFind: hiding or showing a column has to refilter at once, with the
        // find text left as it is. The same goes for the cleared text at the end, after which all
        // three items are back.
        QCOMPARE(grid->Proxy()->rowCount(), 0);
        grid->SetColumnHidden(QStringLiteral("ProdOrdItemDrawingNumber"), false);
        QCOMPARE(grid->Proxy()->rowCount(), 1);
        grid->FindPanel()->clear();
        QCOMPARE(grid->Proxy()->rowCount(), 3);
    }

    // From the item grid the editor opens on the item's order and makes the item current; from the order
    // grid on the order. Nothing opens before a load.
    void goesToTheOrderEditor_data()
    {
        // itemRow is the ProdOrdItemId to go to and is not used for the order grid. Item 1022 is
        // the second of order 102, so an editor that merely stayed on its first item would fail.
        QTest::addColumn<bool>("fromItems");
        QTest::addColumn<int>("itemRow");
        QTest::newRow("order grid") << false << 0;
        QTest::newRow("item grid, second item") << true << 1022;
    }
    void goesToTheOrderEditor()
    {
        QFETCH(bool, fromItems);
        QFETCH(int, itemRow);
        auto* form = OpenWindow<TProductionManagementMainForm>();
        // Collects the order editors among the top-level windows of the application. The test
        // compares counts before and after, so an editor that is already open does not disturb it.
        const auto editors = [] {
            QList<TProdOrdMainForm*> result;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* editor = qobject_cast<TProdOrdMainForm*>(widget))
                    result.append(editor);
            return result;
        };
        const qsizetype before = editors().size();
        // Both actions are triggered while the datasets are still empty; they must do nothing and
        // open no editor.
        form->acViewProdOrdItem()->trigger();
        form->acViewProdOrd()->trigger();
        QCOMPARE(editors().size(), before);
        form->acLoadRecords()->trigger();
        // Waits for the three approved items themselves, since the actions below work on the
        // current row of the loaded datasets.
        QVERIFY(Settle([&] { return !form->IsLocked() && form->cdsProdOrdItem()->RecordCount() == 3; }));
        if (fromItems) {
            QVERIFY(form->cdsProdOrdItem()->Locate("ProdOrdItemId", itemRow));
            form->acViewProdOrdItem()->trigger();
        } else {
            QVERIFY(form->cdsProdOrd()->Locate("ProdOrdId", 102));
            form->acViewProdOrd()->trigger();
        }
        QCOMPARE(editors().size(), before + 1);
        TProdOrdMainForm* editor = editors().last();
        // The editor was opened by the action and not through OpenWindow, so it has to be handed
        // to the fixture here.
        TrackWindow(editor);
        QVERIFY(editor->isVisible());
        // The editor loads its order after it has become visible, so its datasets are read only
        // once it is unlocked and its master row is there.
        QVERIFY(Settle([&] { return !editor->IsLocked() && !editor->odsMaster()->IsEmpty(); }));
        QCOMPARE(editor->odsMaster()->FieldByName("Id").AsInteger(), 102);
        // The editor shows both items of order 102, also when it was opened from one of them; the
        // item only decides which row is current.
        QCOMPARE(editor->odsProdOrdItem()->RecordCount(), 2);
        if (fromItems)
            QCOMPARE(editor->odsProdOrdItem()->FieldByName("Id").AsInteger(), itemRow);
    }

    // Saves one picture of each tab per skin, four files in all, with the skin in the file name.
    // No picture is compared; the test fails if the load does not finish or a file cannot be
    // written.
    void screenshots()
    {
        for (const TSkinNameEnum skin : {TSkinNameEnum::White, TSkinNameEnum::Dark}) {
            // The skin is set before the window is created, so the window is built with it from
            // the start.
            TSkin::SetCurrentSkin(skin);
            const QString suffix = skin == TSkinNameEnum::White ? QStringLiteral("white") : QStringLiteral("dark");
            auto* form = OpenWindow<TProductionManagementMainForm>();
            form->resize(1500, 560);
            form->cbxStatus()->setCurrentIndex(0);
            form->acLoadRecords()->trigger();
            QVERIFY(Settle([&] { return !form->IsLocked() && form->cdsProdOrd()->RecordCount() == 5; }));
            // Runs the event loop briefly so that pending layout and paint work is done before the
            // window is grabbed.
            QTest::qWait(50);
            QVERIFY(
                form->grab().save(QDir(VW_SCREENSHOT_DIR).filePath("production_management_orders_" + suffix + ".png")));
            // Index 1 is the tab with the item grid; it needs a pause of its own to be laid out.
            form->LayoutGroupTabs()->setCurrentIndex(1);
            QTest::qWait(50);
            QVERIFY(
                form->grab().save(QDir(VW_SCREENSHOT_DIR).filePath("production_management_items_" + suffix + ".png")));
            form->close();
        }
        // The skin is shared by the whole application, so it is put back to White after the loop.
        TSkin::SetCurrentSkin(TSkinNameEnum::White);
    }
};

// The moc file is included after it because the class with Q_OBJECT is declared in this .cpp and
// not in a header.
VW_UI_TEST_MAIN(TestProductionManagement)
#include "tst_production_management.moc"
