// The order editor over the demo data: an order of the demo tenant taken from draft to completed through
// the editor, and each tab of a full order rendered for an employee with and without the cost right.
// The pictures go to the build tree (screenshots/).
#include "Business.Employee.Utils.h"
#include "Business.Enterprise.Utils.h"
#include "Business.GlobalData.h"
#include "Business.HourCostTable.Utils.h"
#include "Business.ProdOrd.CostAndPrice.Expected.Frame.h"
#include "Business.ProdOrd.MainForm.h"
#include "Documents.Model.Registration.h"
#include "Documents.Windows.Registration.h"
#include "MasterData.Model.Registration.h"
#include "Production.Model.Registration.h"
#include "Production.Windows.Registration.h"
#include "TestSupport.DomainClient.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Ui.Registration.h"
#include "Zo.Dialogs.Snackbar.Impl.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Skin.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QTabWidget>

#ifndef VW_SCREENSHOT_DIR
// Fallback for builds that define no folder. It has to be a string literal, because Save joins it
// to the file name pattern at compile time.
#define VW_SCREENSHOT_DIR "screenshots"
#endif

class TestProdOrdEditorDemo : public TWindowTestBase
{
    Q_OBJECT

    TDomainClientFixture FClient;
    static bool Settle(const std::function<bool()>& ACondition) { return WaitUntil(ACondition, 60000); }

    // Finds the slug in the demo tenant's records on the server, so the tests can name orders by
    // id. An unknown id gives an empty string.
    QString OrderSlug(int AId)
    {
        for (const QJsonObject& order : FClient.Server().Records(QStringLiteral("demo"), QStringLiteral("TProdOrdDto")))
            if (order["Id"].toInt() == AId)
                return order["Slug"].toString();
        return QString();
    }

    // Pending events are processed before the grab so that the picture shows the window's latest
    // state. A failed check here marks the test as failed but returns only from Save, so the
    // caller carries on.
    static void Save(QWidget* AWindow, const QString& AName)
    {
        QCoreApplication::processEvents();
        const QString skin =
            TSkin::GetCurrentSkin() == TSkinNameEnum::Dark ? QStringLiteral("dark") : QStringLiteral("white");
        const QImage image = AWindow->grab().toImage();
        QVERIFY(!image.isNull());
        // The skin ends the name, so light and dark runs don't overwrite each other:
        // prodord-101-draft becomes prodord-101-draft-white.png.
        QVERIFY(image.save(QStringLiteral(VW_SCREENSHOT_DIR "/%1-%2.png").arg(AName, skin)));
    }

    TProdOrdMainForm* OpenOn(int AId)
    {
        auto* form = OpenWindow<TProdOrdMainForm>();
        form->resize(1280, 760);
        form->OpenForFindBySlug(OrderSlug(AId));
        // QVERIFY expands to a plain return on failure, which would not compile in a function that
        // returns a pointer. The void lambda gives it somewhere to return from; the form is handed
        // back either way.
        [&] {
            QVERIFY(Settle([&] {
                // An unlocked form is not enough: the order and both lookup lists must hold rows
                // before a test reads values or takes a picture.
                return !form->IsLocked() && !form->odsMaster()->IsEmpty() && form->cdsJobTypes()->RecordCount() > 0
                       && form->cdsJobResources()->RecordCount() > 0;
            }));
        }();
        return form;
    }

private slots:
    void initTestCase()
    {
        QDir().mkpath(QStringLiteral(VW_SCREENSHOT_DIR));
        FClient.StartDemo();
        RegisterFrameworkClasses();
        RegisterMasterDataModelClasses();
        RegisterProductionModelClasses();
        RegisterDocumentsModelClasses();
        RegisterUiClasses();
        RegisterDocumentsWindowsClasses();
        RegisterProductionWindowsClasses();
        TDialogsSnackbar::SetTimes(0, 60000);
        // The three refreshes report back through callbacks, so the counter must reach 3 before
        // the global data is read below.
        int refreshed = 0;
        TEnterpriseUtils::UpdateGlobalData([&] { ++refreshed; });
        THourCostTableUtils::UpdateGlobalData([&] { ++refreshed; });
        TEmployeeUtils::UpdateGlobalData([&] { ++refreshed; });
        QVERIFY(Settle([&] { return refreshed == 3; }));
        // The draft test runs with this employee as loaded, and the tab test later switches the
        // same flag on a copy.
        QVERIFY(EmployeeGlobalData().Data() && EmployeeGlobalData().Data()->FManagesCosts);
        QVERIFY(HourCostTableGlobalData().HasData());
    }

    // The last data row leaves the dark skin set, so the white one is put back here.
    void cleanupTestCase()
    {
        TSkin::SetCurrentSkin(TSkinNameEnum::White);
        FClient.Stop();
    }

    // This slot hides the one of the base class, so the base version has to be called explicitly.
    void init()
    {
        TWindowTestBase::init();
        TDialogsSnackbar::HideShared();
    }

    void aDraftOrderGoesToCompleted()
    {
        TProdOrdMainForm* form = OpenOn(101);
        QCOMPARE(form->GetStatus(), TProdOrdStatusEnum::Draft);
        // Taken while the order is still a draft, to be compared with what the server stores on
        // approval. The check for a value above zero keeps two empty costs from passing as equal.
        const double expected = form->GetProdOrdExpectedCostValue();
        QVERIFY(expected > 0);
        Save(form, QStringLiteral("prodord-101-draft"));

        form->acApproveOrder()->trigger();
        // Triggering the action does not mean the change has arrived, so the test waits for both
        // the new status and the released lock.
        QVERIFY(Settle([&] { return !form->IsLocked() && form->GetStatus() == TProdOrdStatusEnum::Approved; }));
        QCOMPARE(form->lblStatus()->text(), QStringLiteral("Aprovado"));
        QVERIFY(!form->odsMaster()->FieldByName("ApprovalDate").IsNull());
        // The server fixed the cost the editor expected.
        QCOMPARE(form->odsMaster()->FieldByName("ApprovalCost").AsFloat(), expected);
        QCOMPARE(form->ExpectedFrame()->Values().CostTotalValue, expected);
        Save(form, QStringLiteral("prodord-101-approved"));

        form->acCompleteOrder()->trigger();
        QVERIFY(Settle([&] { return !form->IsLocked() && form->GetStatus() == TProdOrdStatusEnum::Completed; }));
        QCOMPARE(form->lblStatus()->text(), QString::fromUtf8("Concluído"));
        QVERIFY(!form->odsMaster()->FieldByName("CompletionDate").IsNull());
        QVERIFY(form->acRevokeOrder()->isVisible());
        QVERIFY(!form->acCompleteOrder()->isVisible());
        Save(form, QStringLiteral("prodord-101-completed"));
        // Reads the server's own record, so the check does not depend on what the form shows. A
        // missing order gives an empty object, whose status then fails the comparison.
        const QJsonObject stored = [&] {
            for (const QJsonObject& order :
                 FClient.Server().Records(QStringLiteral("demo"), QStringLiteral("TProdOrdDto")))
                if (order["Id"].toInt() == 101)
                    return order;
            return QJsonObject();
        }();
        QCOMPARE(stored["Status"].toString(), QStringLiteral("Completed"));
    }

    void everyTabForBothRights_data()
    {
        QTest::addColumn<bool>("managesCosts");
        QTest::addColumn<bool>("dark");
        QTest::newRow("costs, white") << true << false;
        QTest::newRow("no costs, white") << false << false;
        QTest::newRow("costs, dark") << true << true;
    }
    void everyTabForBothRights()
    {
        QFETCH(bool, managesCosts);
        QFETCH(bool, dark);
        TSkin::SetCurrentSkin(dark ? TSkinNameEnum::Dark : TSkinNameEnum::White);
        TEmployeeDto employee;
        // The JSON round trip makes an independent copy, so changing the right does not touch the
        // shared employee.
        TJsonUtils::LoadObjectFromUtf8(employee, TJsonUtils::SaveObjectToUtf8(EmployeeGlobalData().Data()));
        // The shared pointer keeps the original employee alive while the copy stands in for it,
        // until it is set back at the end.
        const std::shared_ptr<const TEmployeeDto> previous = EmployeeGlobalData().Snapshot();
        employee.FManagesCosts = managesCosts;
        // Set before the form opens, so that the form is built and loaded under the right being
        // tested.
        EmployeeGlobalData().SetData(&employee);
        TProdOrdMainForm* form = OpenOn(102);
        const QString right = managesCosts ? QStringLiteral("costs") : QStringLiteral("nocosts");
        form->LayoutGroupTabs()->setCurrentWidget(form->tabStructure());
        Save(form, QStringLiteral("prodord-102-%1-structure").arg(right));
        QCOMPARE(form->LayoutGroupTabs()->isTabVisible(form->LayoutGroupTabs()->indexOf(form->tabCostAndPrice())),
                 managesCosts);
        if (managesCosts) {
            form->LayoutGroupTabs()->setCurrentWidget(form->tabCostAndPrice());
            Save(form, QStringLiteral("prodord-102-%1-costandprice").arg(right));
        }
        // The picture shows the tab selected last: cost and price with the right, structure
        // without it. Cancelling then ends the edit without posting it.
        form->acEditExecute();
        Save(form, QStringLiteral("prodord-102-%1-editing").arg(right));
        form->acCancelExecute();
        EmployeeGlobalData().SetData(previous.get());
    }
};

VW_UI_TEST_MAIN(TestProdOrdEditorDemo)
#include "tst_prodord_editor_demo.moc"
