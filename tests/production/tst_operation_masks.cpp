// Operation masks against the in-process test server: the mask made from an order item, the export and
// import dialogs, the mask editor (sequences, footer, pick lists and grid rules, saving) and the search.
// A screenshot of the editor goes to the build tree (screenshots/).
#include "Business.OperationMask.Dto.h"
#include "Business.OperationMask.MainForm.h"
#include "Business.OperationMask.SearchForm.h"
#include "Business.ProdOrd.ExportOperationMask.DialogForm.h"
#include "Business.ProdOrd.ImportOperationMask.DialogForm.h"
#include "Controller.MainDto.h"
#include "Controller.OperationMask.h"
#include "MasterData.Model.Registration.h"
#include "Production.Model.Registration.h"
#include "Production.Windows.Registration.h"
#include "TestSupport.DomainClient.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Ui.Registration.h"
#include "Zo.Framework.Registration.h"
#include "Zo.DataSet.Model.h"
#include "Zo.DataSet.PickList.h"
#include "Zo.Model.Classes.h"
#include "Zo.Widgets.GridFooter.h"
#include "Zo.Widgets.Types.h"
#include "../ui/wire_helpers.h"

#include <QApplication>
#include <QToolBar>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QAction>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#ifndef VW_SCREENSHOT_DIR
// A fallback for builds that do not define the directory; mkpath in the screenshot test creates it
// when needed.
#define VW_SCREENSHOT_DIR "screenshots"
#endif

namespace {

// Anything but a combo box, a null pointer included, gives an empty list, so a missing editor
// shows up as a failed comparison and not as a crash. The caller keeps the ownership of the
// editor.
QStringList ComboTexts(QWidget* AEditor)
{
    QStringList texts;
    if (auto* combo = qobject_cast<QComboBox*>(AEditor))
        for (int i = 0; i < combo->count(); ++i)
            texts.append(combo->itemText(i));
    return texts;
}

} // namespace

// Job types and resources are seeded once and shared by all tests, while masks are deleted before
// each one, so a test may count the stored masks from zero. The tests compare what a window or
// controller does with the requests the server recorded and with the records it stored.
class TestOperationMasks : public TWindowTestBase
{
    Q_OBJECT

    TDomainClientFixture FClient;
    // These ids are assigned by the server and stay 0 until initTestCase has seeded the records.
    int FMilling = 0;     // job type "Usinagem"
    int FWelding = 0;     // job type "Solda"
    int FOldJobType = 0;  // inactive job type
    int FLathe = 0;       // resource of "Usinagem"
    int FMill = 0;        // resource of "Usinagem"
    int FOldMill = 0;     // inactive resource of "Usinagem"
    int FWeldingCell = 0; // resource of "Solda"

    // The waits cover requests to the server, so they run on a condition and not on a fixed delay.
    // The result has to be checked by the caller.
    static bool Settle(const std::function<bool()>& ACondition) { return WaitUntil(ACondition, 60000); }
    TTestServer& Server() { return FClient.Server(); }
    QString Tenant() const { return QLatin1String(TDomainClientFixture::Tenant); }

    // Stores one record and returns the Id found in the stored copy, which the tests then use as a
    // foreign key in masks and orders.
    int SeedId(const char* AClass, const QByteArray& AJson)
    {
        return FClient.Seed(QLatin1String(AClass), AJson)[QStringLiteral("Id")].toInt();
    }

    // Nested rows without an Id get one from the server.
    static QJsonArray Rows(const QJsonArray& AItems)
    {
        QJsonArray rows;
        for (const QJsonValue item : AItems) {
            QJsonObject row = item.toObject();
            // An Id of 0 marks the row as new; a row that already names its Id keeps it.
            if (!row.contains("Id"))
                row.insert("Id", 0);
            rows.append(row);
        }
        return rows;
    }

    // Returns the record as stored, which is where the tests get the Slug needed to open the mask
    // or to compare a choice. Without AItems the mask has an empty list of operations.
    QJsonObject SeedMask(const QString& ATitle, bool AInactive, const QJsonArray& AItems = {})
    {
        return FClient.Seed(
            QStringLiteral("TOperationMaskDto"),
            QJsonDocument(QJsonObject{{"Title", ATitle}, {"Inactive", AInactive}, {"Items", Rows(AItems)}})
                .toJson(QJsonDocument::Compact));
    }

    // The window with its pick lists read from the server.
    TOperationMaskMainForm* OpenEditor()
    {
        auto* form = OpenWindow<TOperationMaskMainForm>();
        // The lambda gives QVERIFY a void function to return from, since OpenEditor itself returns
        // a pointer.
        [&] {
            QVERIFY(Settle([&] {
                // The numbers are those of initTestCase: two active job types and one inactive,
                // three active resources and one inactive. Seeding another one there without
                // changing them here makes each editor test wait until its time runs out.
                return form->cdsJobTypes()->RecordCount() == 3 && form->cdsJobResources()->RecordCount() == 4;
            }));
        }();
        return form;
    }

    // The pick lists are awaited first and the mask is opened second, so names and editors can be
    // checked as soon as this returns. ASlug comes from the record SeedMask returned.
    TOperationMaskMainForm* OpenEditorOn(const QString& ASlug)
    {
        TOperationMaskMainForm* form = OpenEditor();
        form->OpenForFindBySlug(ASlug);
        [&] { QVERIFY(Settle([&] { return !form->IsLocked(); })); }();
        return form;
    }

    // One order with one item of two operations, which the tests turn into a mask. Both levels of
    // nested rows go through Rows, so the item gets the Id that the request needs.
    QJsonObject SeedOrderWithItem()
    {
        // Sequence 20 is listed before 10 on purpose of the check: the mask must come back with 10
        // first, which a plain copy in this order would not give. The welding operation has no
        // resource, stated as 0.
        const QJsonArray operations{
            QJsonObject{{"Sequence", 20},
                        {"JobTypeId", FWelding},
                        {"JobTypeName", "Solda"},
                        {"JobResourceId", 0},
                        {"SetupTimeInSeconds", 300},
                        {"UnitaryTimeInSeconds", 45},
                        {"Commentary", "Cordão duplo"}},
            QJsonObject{{"Sequence", 10},
                        {"JobTypeId", FMilling},
                        {"JobTypeName", "Usinagem"},
                        {"JobResourceId", FLathe},
                        {"JobResourceName", "Torno CNC"},
                        {"SetupTimeInSeconds", 1800},
                        {"UnitaryTimeInSeconds", 180},
                        {"Commentary", ""}},
        };
        const QJsonObject order{
            {"Title", "Eixos"},
            {"Quantity", 10},
            {"Status", "Draft"},
            {"Items",
             Rows({QJsonObject{{"Code", 1}, {"Title", "Eixo"}, {"Quantity", 2}, {"Operations", Rows(operations)}}})}};
        return FClient.Seed(QStringLiteral("TProdOrdDto"), QJsonDocument(order).toJson(QJsonDocument::Compact));
    }

private slots:
    void initTestCase()
    {
        // The server has to run before the first SeedId below.
        FClient.Start();
        RegisterFrameworkClasses();
        RegisterMasterDataModelClasses();
        RegisterProductionModelClasses();
        RegisterUiClasses();
        RegisterProductionWindowsClasses();
        FMilling = SeedId("TJobTypeDto", R"({"Name":"Usinagem"})");
        FWelding = SeedId("TJobTypeDto", R"({"Name":"Solda"})");
        // The other two job types leave Inactive out and count as active, so this is the one that
        // the pick lists have to hide while editing.
        FOldJobType = SeedId("TJobTypeDto", R"({"Name":"Fresagem antiga","Inactive":true})");
        // A resource is tied to its job type through a nested JobTypes row, and that link decides
        // which resources the editor offers for an operation. The name is read as UTF-8 because of
        // the accent in "Célula de solda".
        const auto resource = [this](const char* AName, int AJobType, bool AInactive) {
            const QJsonObject record{{"Name", QString::fromUtf8(AName)},
                                     {"Inactive", AInactive},
                                     {"JobTypes", QJsonArray{QJsonObject{{"Id", 0}, {"JobTypeId", AJobType}}}}};
            return SeedId("TJobResourceDto", QJsonDocument(record).toJson(QJsonDocument::Compact));
        };
        FLathe = resource("Torno CNC", FMilling, false);
        FMill = resource("Fresadora", FMilling, false);
        // Has the same job type as the lathe and the mill, so when it is missing from a list the
        // reason can only be its inactive flag.
        FOldMill = resource("Fresadora velha", FMilling, true);
        FWeldingCell = resource("Célula de solda", FWelding, false);
    }

    void cleanupTestCase() { FClient.Stop(); }

    // Runs before each test. Only the masks are removed: job types, resources and seeded orders
    // stay on the server. The request log is emptied last, so a test starts with a clean one
    // whatever the steps before it sent.
    void init()
    {
        TWindowTestBase::init();
        for (const QJsonObject& mask : FClient.Records(QStringLiteral("TOperationMaskDto")))
            TMainDtoController::Delete(&TOperationMaskDto::staticMetaObject, mask[QStringLiteral("Slug")].toString());
        Server().ClearRequests();
    }

    // ---- the mask made from an order item

    void insertFromProdOrdItemSendsTheTitleAsAQueryParameter()
    {
        const QJsonObject order = SeedOrderWithItem();
        // The item was sent with Id 0, so the value has to be read from the stored order. The
        // check for a positive number guards the rest of the test against asking for item 0.
        const int itemId = order["Items"][0]["Id"].toInt();
        QVERIFY(itemId > 0);
        // The ampersand, the percent sign, the blanks and the accents all need encoding in a
        // query. Unencoded, the ampersand would end the value after "Usinagem " and begin another
        // parameter.
        const QString title = QString::fromUtf8("Usinagem & solda: ação 100%");
        TOperationMaskController::InsertFromProdOrdItem(itemId, title);

        const TReceivedRequest sent = Server().LastRequest();
        QCOMPARE(sent.Method, QStringLiteral("POST"));
        QCOMPARE(sent.Path, QStringLiteral("/operationmasks/prodorditem/%1").arg(itemId));
        QCOMPARE(QString::fromUtf8(sent.QueryValue("title")), title);
        // The separators inside the title travel encoded, so the server sees one parameter.
        QCOMPARE(sent.QueryItems().size(), 1);
        // %26 is the encoded ampersand. It is looked for in the raw query because the decoded
        // value would look right in either case.
        QVERIFY(sent.RawQuery.contains("%26"));
        // Item and title travel in the address alone; the server builds the mask from the order
        // item it already has.
        QVERIFY(sent.Body.isEmpty());
        QCOMPARE(sent.Status, 201);

        const QList<QJsonObject> masks = FClient.Records(QStringLiteral("TOperationMaskDto"));
        QCOMPARE(masks.size(), 1);
        QCOMPARE(masks.first()["Title"].toString(), title);
        const QJsonArray items = masks.first()["Items"].toArray();
        QCOMPARE(items.size(), 2);
        // The lathe operation was second in the order and is first here, so the mask's items
        // follow the sequence numbers.
        QCOMPARE(items[0]["Sequence"].toInt(), 10);
        QCOMPARE(items[0]["JobResourceName"].toString(), QStringLiteral("Torno CNC"));
        QCOMPARE(items[1]["Commentary"].toString(), QString::fromUtf8("Cordão duplo"));
    }

    void insertFromAMissingItemFails()
    {
        // QFAIL returns from the test when no exception comes. An exception of another type is not
        // caught here and so does not pass for the expected one.
        try {
            TOperationMaskController::InsertFromProdOrdItem(987654, QStringLiteral("Nada"));
            QFAIL("no failure");
        } catch (const ERestClientRequestException& e) {
            QVERIFY(e.IsNotFound());
        }
        // Shows that the refusal came from the server, after the request was sent, and not from a
        // check made beforehand.
        QCOMPARE(Server().LastRequest().Path, QStringLiteral("/operationmasks/prodorditem/987654"));
        QVERIFY(FClient.Records(QStringLiteral("TOperationMaskDto")).isEmpty());
    }

    // ---- export dialog

    void exportDialogRefusesABlankTitle_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("closes");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks") << "   " << false;
        QTest::newRow("tab and blanks") << "\t  " << false;
        // Blanks around a title do not make it invalid; only a text with nothing but white space
        // is refused.
        QTest::newRow("title with blanks around") << "  Usinagem pesada " << true;
    }
    void exportDialogRefusesABlankTitle()
    {
        QFETCH(QString, typed);
        QFETCH(bool, closes);
        auto* dialog = OpenWindow<TProdOrdExportOperationMaskDialogForm>(QStringLiteral("12/001 - Eixo"));
        QCOMPARE(dialog->windowTitle(), QString::fromUtf8("Exportar operações como máscara"));
        QVERIFY(
            dialog->lblHeader()->text().startsWith(QString::fromUtf8("As operações do item \"12/001 - Eixo\" serão")));
        QCOMPARE(dialog->edtTitle()->placeholderText(),
                 QStringLiteral("Ex.: Moldes injetáveis, Usinagem pesada, etc."));
        dialog->edtTitle()->setText(typed);
        // The action's handler is called directly and the dialog is not run modally, so its result
        // and its error text can be read right afterwards.
        dialog->acOkExecute();
        QCOMPARE(dialog->ModalResult() == mrOk, closes);
        // The error text is empty after an accepted title, so both outcomes are checked in one
        // comparison.
        QCOMPARE(dialog->EditError(dialog->edtTitle()),
                 closes ? QString()
                        : QString::fromUtf8("Necessário informar um título para a nova máscara de operações."));
        // The visible mark is a QAction owned by the line edit, so it is found as a named child.
        if (!closes)
            QVERIFY(dialog->edtTitle()->findChild<QAction*>(QStringLiteral("ValidationErrorAction")));
    }

    void getOperationMaskTitle_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("title");
        // A cancelled dialog must empty the caller's title, not leave it as it was.
        QTest::newRow("blank, then cancel") << "   " << false << "";
        // The title comes back exactly as typed, blanks included: trimming serves only to decide
        // whether it is blank.
        QTest::newRow("untrimmed title") << " Moldes injetáveis " << true << " Moldes injetáveis ";
    }
    void getOperationMaskTitle()
    {
        QFETCH(QString, typed);
        QFETCH(bool, result);
        QFETCH(QString, title);
        // The handler is registered before the call because GetOperationMaskTitle does not return
        // until the dialog is closed, and this handler is what closes it. The text is captured by
        // value.
        WhenShown<TProdOrdExportOperationMaskDialogForm>([typed](TProdOrdExportOperationMaskDialogForm* ADialog) {
            ADialog->edtTitle()->setText(typed);
            ADialog->acOk()->trigger();
            // After a refused title the dialog is still running. Without the cancel the modal call
            // would never return and the test would hang.
            if (ADialog->IsModalRunning() && ADialog->ModalResult() != mrOk)
                ADialog->acCancel()->trigger();
        });
        // A value neither case expects, so the comparison below proves that the call wrote to the
        // variable, on cancel as well.
        QString got = QStringLiteral("previous");
        QCOMPARE(TProdOrdExportOperationMaskDialogForm::GetOperationMaskTitle(QStringLiteral("12/001 - Eixo"), got),
                 result);
        QCOMPARE(got, title);
    }

    // ---- import dialog

    void importDialogListsActiveMasksSortedByTitle()
    {
        // Seeded in an order that is not alphabetical, so "Corte" before "Usinagem" in the list
        // cannot come from the order of insertion.
        SeedMask(QStringLiteral("Usinagem"), false, {QJsonObject{{"Sequence", 10}, {"JobTypeId", FMilling}}});
        SeedMask(QStringLiteral("Antiga"), true);
        SeedMask(QStringLiteral("Corte"), false);
        // Drops whatever the seeding left in the log, so that exactly one GET can be demanded of
        // the dialog.
        Server().ClearRequests();
        auto* dialog = OpenWindow<TProdOrdImportOperationMaskDialogForm>(QStringLiteral("12/001 - Eixo"));
        QVERIFY(Settle([&] { return dialog->IsLoaded(); }));
        QCOMPARE(Column(dialog->cdsMasks(), "Title"), QStringList({"Corte", "Usinagem"}));
        QCOMPARE(dialog->lblHeader()->text(),
                 QString::fromUtf8("Selecione abaixo qual a máscara que deseja importar para o item de produção "
                                   "\"12/001 - Eixo\"."));
        QVERIFY(dialog->lblWarning()->text().endsWith(
            QString::fromUtf8("\"12/001 - Eixo\" serão apagadas e substituídas pelas que estão contidas na máscara.")));
        QCOMPARE(dialog->grdMasks()->model()->headerData(0, Qt::Horizontal).toString(),
                 QString::fromUtf8("Título da máscara"));

        const QList<TReceivedRequest> sent = Server().Requests(QStringLiteral("GET"), QStringLiteral("/dtos/.*"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().Path, QStringLiteral("/dtos/toperationmaskdto"));
        // The inactive mask is kept out by the server's filter, so "Antiga" is never sent to the
        // dialog.
        QCOMPARE(SentCriteria(sent.first()), QStringList({"Inactive Equal False"}));
        // The list shows titles only, so the operations of the masks are not asked for. A missing
        // option would read as false too.
        QCOMPARE(sent.first().WireParam("options")["LoadDetails"].toBool(), false);
        // The request names no order, so the sorting by title seen above is not something the
        // dialog asks of the server.
        QVERIFY(!sent.first().HasQueryValue("sort"));
    }

    // The masks were deleted in init, so the list is empty without further setup. Neither OK nor a
    // double click may close the dialog, since there would be no mask to return.
    void importDialogOkIsInertWithoutMasks()
    {
        auto* dialog = OpenWindow<TProdOrdImportOperationMaskDialogForm>(QStringLiteral("12/001 - Eixo"));
        QVERIFY(Settle([&] { return dialog->IsLoaded(); }));
        QVERIFY(dialog->cdsMasks()->IsEmpty());
        dialog->acOkExecute();
        QCOMPARE(dialog->ModalResult(), int(mrNone));
        // The signal is emitted with an invalid index, as there is no row to point at.
        emit dialog->grdMasks()->doubleClicked(QModelIndex());
        QCOMPARE(dialog->ModalResult(), int(mrNone));
    }

    void getOperationMaskSlugReturnsTheChosenMask()
    {
        SeedMask(QStringLiteral("Corte"), false);
        const QString wanted = SeedMask(QStringLiteral("Usinagem"), false)["Slug"].toString();
        WhenShown<TProdOrdImportOperationMaskDialogForm>([](TProdOrdImportOperationMaskDialogForm* ADialog) {
            // If the list never arrives, the handler cancels, so that the modal call returns and
            // the test fails on its result instead of hanging.
            if (!Settle([&] { return ADialog->IsLoaded() && !ADialog->IsLocked(); }))
                return ADialog->acCancel()->trigger();
            // The list is sorted by title: row 0 is "Corte" and row 1 is "Usinagem", the wanted
            // one. A default selection of the first row would therefore give the wrong slug.
            ADialog->grdMasks()->setCurrentIndex(ADialog->grdMasks()->model()->index(1, 0));
            // The double click takes the place of OK: it has to accept the current row and close
            // the dialog.
            emit ADialog->grdMasks()->doubleClicked(ADialog->grdMasks()->currentIndex());
        });
        QString slug = QStringLiteral("previous");
        QVERIFY(TProdOrdImportOperationMaskDialogForm::GetOperationMaskSlug(QStringLiteral("Item"), slug));
        QCOMPARE(slug, wanted);

        // The dialog is locked while it reads the list: cancel once it has.
        WhenShown<TProdOrdImportOperationMaskDialogForm>([](TProdOrdImportOperationMaskDialogForm* ADialog) {
            Settle([&] { return ADialog->IsLoaded() && !ADialog->IsLocked(); });
            ADialog->acCancel()->trigger();
        });
        QVERIFY(!TProdOrdImportOperationMaskDialogForm::GetOperationMaskSlug(QStringLiteral("Item"), slug));
        // The variable still held the slug of the first call, so this proves that a cancel clears
        // it.
        QCOMPARE(slug, QString());
    }

    // ---- mask editor

    void newRowsGetTheNextSequence()
    {
        TOperationMaskMainForm* form = OpenEditor();
        form->acNewExecute();
        form->odsMaster()->FieldByName("Title").SetAsString(QString::fromUtf8("Usinagem leve"));
        form->btInsertOperation()->click();
        // The first operation of an empty mask gets 10, and each new one leaves a gap in which
        // rows can be put later.
        QCOMPARE(form->odsItems()->FieldByName("Sequence").AsInteger(), 10);
        form->odsItems()->FieldByName("JobTypeId").SetAsInteger(FMilling);
        form->odsItems()->Post();
        form->btInsertOperation()->click();
        QCOMPARE(form->odsItems()->FieldByName("Sequence").AsInteger(), 20);
        // Moves the second row off the grid of tens to see how the next number is found.
        form->odsItems()->FieldByName("Sequence").SetAsInteger(25);
        form->odsItems()->FieldByName("JobTypeId").SetAsInteger(FWelding);
        form->odsItems()->Post();
        form->btInsertOperation()->click();
        // After 25 comes 30, the next multiple of ten, and not 25 + 10 = 35.
        QCOMPARE(form->odsItems()->FieldByName("Sequence").AsInteger(), 30);
        // Posted without a job type on purpose: the row is accepted, and its job type name stays
        // empty in the check below.
        form->odsItems()->Post();
        QCOMPARE(Column(form->odsItems(), "Sequence"), QStringList({"10", "25", "30"}));
        // The lookups filled the names from the server.
        QCOMPARE(Column(form->odsItems(), "JobTypeName"), QStringList({"Usinagem", "Solda", ""}));

        Server().ClearRequests();
        form->acSaveExecute();
        // The save runs while the form is locked. Only an unlocked form back in browse state shows
        // that it has ended and that the record was accepted.
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        const QList<TReceivedRequest> posts = Server().Requests(QStringLiteral("POST"), QStringLiteral(".*"));
        // Master and operations go in one request, so the mask is not stored piece by piece.
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().Path, QStringLiteral("/dtos/toperationmaskdto"));
        const QJsonObject mask = posts.first().JsonBody()["ChangeObj"].toObject();
        QCOMPARE(mask["Title"].toString(), QString::fromUtf8("Usinagem leve"));
        QCOMPARE(mask["Items"].toArray().size(), 3);
        // Index 1 is the row whose sequence was changed by hand; 25 must arrive as typed, without
        // being renumbered to 20.
        QCOMPARE(mask["Items"][1]["Sequence"].toInt(), 25);
        QCOMPARE(mask["Items"][1]["JobTypeId"].toInt(), FWelding);
        const QList<QJsonObject> stored = FClient.Records(QStringLiteral("TOperationMaskDto"));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()["Items"].toArray().size(), 3);
    }

    void aMaskNeedsATitle()
    {
        TOperationMaskMainForm* form = OpenEditor();
        form->acNewExecute();
        form->odsMaster()->FieldByName("Title").SetAsString(QStringLiteral("   "));
        Server().ClearRequests();
        form->acSaveExecute();
        QCOMPARE(form->EditError(form->edtTitle()),
                 QString::fromUtf8("Necessário informar o título para a máscara de operações."));
        // The refusal keeps the new record open in the form, so what was typed is not lost.
        QCOMPARE(form->odsMaster()->State(), dsInsert);
        // The title is checked before anything is sent, so no POST reaches the server.
        QVERIFY(Server().Requests(QStringLiteral("POST"), QStringLiteral(".*")).isEmpty());
    }

    // The title's error mark shows after a refused save and goes once a valid title is typed.
    void theTitlesMarkGoesWhenATitleIsTyped()
    {
        TOperationMaskMainForm* form = OpenEditor();
        // Clicks the real toolbar button instead of calling the handler, so the button's enabled
        // state is tested too. widgetForAction gives null when the action has no button, hence the
        // check before the click.
        const auto click = [&](QAction* AAction) {
            QWidget* button = form->ToolbarPanel()->widgetForAction(AAction);
            QVERIFY(button && button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        };
        click(form->acNew());
        click(form->acSave());
        QCOMPARE(form->odsMaster()->State(), dsInsert);
        // The mark has two parts, the action inside the edit and the validationError property, and
        // both have to appear and go together.
        QVERIFY(form->edtTitle()->findChild<QAction*>(QStringLiteral("ValidationErrorAction")));
        QVERIFY(form->edtTitle()->property("validationError").toBool());
        form->edtTitle()->setFocus();
        QTest::keyClicks(form->edtTitle(), QString::fromUtf8("Usinagem pesada"));
        // Leaving the field with Tab hands the typed text on; the mark is checked only after that.
        QTest::keyClick(form->edtTitle(), Qt::Key_Tab);
        QCOMPARE(form->EditError(form->edtTitle()), QString());
        QVERIFY(!form->edtTitle()->findChild<QAction*>(QStringLiteral("ValidationErrorAction")));
        QVERIFY(!form->edtTitle()->property("validationError").toBool());
        // Emptied again: the mark waits for the next save.
        form->edtTitle()->setFocus();
        form->edtTitle()->selectAll();
        QTest::keyClick(form->edtTitle(), Qt::Key_Delete);
        QTest::keyClick(form->edtTitle(), Qt::Key_Tab);
        QVERIFY(!form->edtTitle()->findChild<QAction*>(QStringLiteral("ValidationErrorAction")));
        // Ends the pending insert, so the window has no unsaved record when the test is cleaned
        // up.
        click(form->acCancel());
    }

    void aLoadedMaskKeepsItsSequencesAndSumsItsTimes()
    {
        // Sequence 15 is seeded before 7, while the editor has to show 7 first. From here on row 0
        // is therefore the milling operation.
        const QJsonObject mask = SeedMask(QStringLiteral("Solda"), false,
                                          {QJsonObject{{"Sequence", 15},
                                                       {"JobTypeId", FWelding},
                                                       {"JobTypeName", "Solda"},
                                                       {"SetupTimeInSeconds", 1800},
                                                       {"UnitaryTimeInSeconds", 45}},
                                           QJsonObject{{"Sequence", 7},
                                                       {"JobTypeId", FMilling},
                                                       {"JobTypeName", "Usinagem"},
                                                       {"SetupTimeInSeconds", 3723},
                                                       {"UnitaryTimeInSeconds", 90000}}});
        TOperationMaskMainForm* form = OpenEditorOn(mask["Slug"].toString());
        QCOMPARE(Column(form->odsItems(), "Sequence"), QStringList({"7", "15"}));
        // 1800 + 3723 = 5523 s, which is 01:32:03.
        QCOMPARE(form->SetupTimeSumText(), QStringLiteral("01:32:03"));
        // 45 + 90000 = 90045 s. Hours are not cut at a day, so the text is 25:00:45.
        QCOMPARE(form->UnitaryTimeSumText(), QStringLiteral("25:00:45"));
        // Sorting the rows and showing their sums must not mark the mask as changed, or a mask
        // that was only looked at would count as edited.
        QCOMPARE(form->odsMaster()->ChangeCount(), 0);
        // The time texts show and take hours, minutes and seconds.
        const QModelIndex setup = form->OperationsModel()->index(0, TOperationMaskMainForm::colSetupTime);
        QCOMPARE(setup.data().toString(), QStringLiteral("01:02:03"));
        // Single digits are accepted: "1:2:4" is 3600 + 120 + 4 = 3724 s, one more than before,
        // and the sum follows to 01:32:04 once the row is posted.
        QVERIFY(form->OperationsModel()->setData(setup, QStringLiteral("1:2:4")));
        form->odsItems()->Post();
        QCOMPARE(form->odsItems()->RowAt(0).AsInteger("SetupTimeInSeconds"), 3724);
        QCOMPARE(form->SetupTimeSumText(), QStringLiteral("01:32:04"));
        // A sum beyond the 32-bit range shows as nothing.
        form->odsItems()->Edit();
        // Each value fits a 32-bit integer, whose largest value is 2147483647, but the two
        // together make 4000000000. The footer then shows 00:00:00 and not a wrapped number.
        form->odsItems()->FieldByName("UnitaryTimeInSeconds").SetAsInteger(2000000000);
        form->odsItems()->Post();
        // The times are edited row by row, so the cursor has to move from the milling row to the
        // welding row before the second value is set.
        form->odsItems()->Next();
        form->odsItems()->Edit();
        form->odsItems()->FieldByName("UnitaryTimeInSeconds").SetAsInteger(2000000000);
        form->odsItems()->Post();
        QCOMPARE(form->UnitaryTimeSumText(), QStringLiteral("00:00:00"));
    }

    void pickListsOfferActiveRowsOnlyWhileEditing()
    {
        // The three rows cover the cases of the strike-out: an inactive job type, an active job
        // type with an inactive resource, and a row with nothing inactive.
        const QJsonObject mask =
            SeedMask(QStringLiteral("Antiga"), false,
                     {QJsonObject{{"Sequence", 10},
                                  {"JobTypeId", FOldJobType},
                                  {"JobTypeName", "Fresagem antiga"},
                                  {"JobTypeInactive", true}},
                      QJsonObject{{"Sequence", 20},
                                  {"JobTypeId", FMilling},
                                  {"JobTypeName", "Usinagem"},
                                  {"JobResourceId", FOldMill},
                                  {"JobResourceName", "Fresadora velha"},
                                  {"JobResourceInactive", true}},
                      QJsonObject{{"Sequence", 30}, {"JobTypeId", FWelding}, {"JobTypeName", "Solda"}}});
        TOperationMaskMainForm* form = OpenEditorOn(mask["Slug"].toString());
        // While browsing the lists stay whole, because the names of inactive records are looked up
        // in them.
        QVERIFY(!form->cdsJobTypes()->Filtered());
        QVERIFY(!form->cdsJobResources()->Filtered());
        TDataSetTableModel* model = form->OperationsModel();
        // Inactive names still show while browsing, struck out.
        QCOMPARE(form->JobTypeDelegate()->DisplayOf(FOldJobType), QStringLiteral("Fresagem antiga"));
        // One inactive flag is enough, whether it belongs to the job type or to the resource.
        for (int row : {0, 1})
            QVERIFY(model->data(model->index(row, 0), Qt::FontRole).value<QFont>().strikeOut());
        QVERIFY(!model->data(model->index(2, 0), Qt::FontRole).value<QFont>().strikeOut());

        // Starting to edit switches the filters on, and cancelling takes them off again, as
        // checked at the end.
        form->acEditExecute();
        QVERIFY(form->cdsJobTypes()->Filtered());
        QVERIFY(form->cdsJobResources()->Filtered());
        QStyleOptionViewItem option;
        QWidget* typeEditor = form->JobTypeDelegate()->createEditor(
            form->grdOperations()->viewport(), option, model->index(0, TOperationMaskMainForm::colJobType));
        // "Fresagem antiga" is not offered although this very row holds it. The empty first entry
        // lets the user clear the choice.
        QCOMPARE(ComboTexts(typeEditor), QStringList({"", "Usinagem", "Solda"}));
        // The editor was made by calling the delegate directly, so no view will close it; it is
        // deleted here and not left to its parent, the viewport.
        delete typeEditor;
        form->acCancelExecute();
        QVERIFY(!form->cdsJobTypes()->Filtered());
    }

    void theResourceFollowsTheJobType()
    {
        // The first row has no job type and the second has a complete pair, which gives the two
        // starting points for the resource editor.
        const QJsonObject mask =
            SeedMask(QStringLiteral("Recursos"), false,
                     {QJsonObject{{"Sequence", 10}}, QJsonObject{{"Sequence", 20},
                                                                 {"JobTypeId", FMilling},
                                                                 {"JobTypeName", "Usinagem"},
                                                                 {"JobResourceId", FLathe},
                                                                 {"JobResourceName", "Torno CNC"}}});
        TOperationMaskMainForm* form = OpenEditorOn(mask["Slug"].toString());
        form->acEditExecute();
        TDataSetTableModel* model = form->OperationsModel();
        TPickListDelegate* resources = form->JobResourceDelegate();
        QStyleOptionViewItem option;
        QWidget* viewport = form->grdOperations()->viewport();
        // No job type: no resource editor.
        QVERIFY(!resources->createEditor(viewport, option, model->index(0, TOperationMaskMainForm::colJobResource)));
        // Only the active resources of the row's job type.
        QWidget* editor =
            resources->createEditor(viewport, option, model->index(1, TOperationMaskMainForm::colJobResource));
        // "Fresadora velha" is left out as inactive and "Célula de solda" because it belongs to
        // the other job type.
        QCOMPARE(ComboTexts(editor), QStringList({"", "Torno CNC", "Fresadora"}));
        delete editor;

        // Another job type clears the resource (and its name, through the lookup).
        QVERIFY(model->setData(model->index(1, TOperationMaskMainForm::colJobType), FWelding,
                               TDataSetTableModel::ValueRole));
        // The name changes as soon as the id is set, before the row is posted.
        QCOMPARE(form->odsItems()->FieldByName("JobTypeName").AsString(), QStringLiteral("Solda"));
        QVERIFY(form->odsItems()->FieldByName("JobResourceId").IsNull());
        QCOMPARE(form->odsItems()->FieldByName("JobResourceName").AsString(), QString());
        // A new editor is needed, as the list of resources is built from the row's job type when
        // the editor is created.
        editor = resources->createEditor(viewport, option, model->index(1, TOperationMaskMainForm::colJobResource));
        QCOMPARE(ComboTexts(editor), QStringList({"", "Célula de solda"}));
        delete editor;

        // A job type chosen in the drop-down is posted at once, the resource emptied.
        QVERIFY(model->setData(model->index(1, TOperationMaskMainForm::colJobResource), FWeldingCell,
                               TDataSetTableModel::ValueRole));
        // A value set through the model leaves the row in editing, which is the state that the
        // drop-down choice below has to end by posting.
        QVERIFY(form->odsItems()->IsEditing());
        const QModelIndex typeCell = model->index(1, TOperationMaskMainForm::colJobType);
        auto* typeCombo = qobject_cast<QComboBox*>(form->JobTypeDelegate()->createEditor(viewport, option, typeCell));
        QVERIFY(typeCombo);
        typeCombo->setCurrentIndex(typeCombo->findText(QStringLiteral("Usinagem")));
        // Calls what a view calls to commit an editor. Unlike the plain setData above, it posts
        // the row, so the data set is back in browse state afterwards.
        form->JobTypeDelegate()->setModelData(typeCombo, model, typeCell);
        delete typeCombo;
        QCOMPARE(form->odsItems()->State(), dsBrowse);
        QCOMPARE(form->odsItems()->FieldByName("JobTypeId").AsInteger(), FMilling);
        // The welding cell was set just before and does not fit the new job type, so it has to be
        // gone.
        QVERIFY(form->odsItems()->FieldByName("JobResourceId").IsNull());
        form->acCancelExecute();
    }

    // ---- search

    void searchListsMasksByTitle()
    {
        SeedMask(QStringLiteral("Corte a laser"), false);
        SeedMask(QStringLiteral("Antiga"), true);
        Server().ClearRequests();
        auto* form = OpenWindow<TOperationMaskSearchForm>();
        // Two masks are stored and one is expected, so the wait also proves that the inactive one
        // is not listed.
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsRecords()->RecordCount() == 1; }));
        QCOMPARE(form->windowTitle(), QString::fromUtf8("Pesquisa de máscara de operações"));
        QCOMPARE(form->odsRecords()->FieldByName("Title").AsString(), QStringLiteral("Corte a laser"));
        // The column is found through its field name, so the check of the caption does not depend
        // on the order of the columns.
        const int column = form->GridModel()->ColumnOfField(QStringLiteral("Title"));
        QCOMPARE(form->GridModel()->headerData(column, Qt::Horizontal).toString(),
                 QString::fromUtf8("Titulo da máscara de operações"));
        QCOMPARE(SentCriteria(Server().LastRequest()), QStringList({"Inactive Equal False"}));
    }

    void screenshot()
    {
        // The rows are chosen for the picture: one complete, one without resource or commentary,
        // and one with an inactive job type, which is drawn struck out.
        const QJsonObject mask = SeedMask(QStringLiteral("Eixos usinados"), false,
                                          {QJsonObject{{"Sequence", 10},
                                                       {"JobTypeId", FMilling},
                                                       {"JobTypeName", "Usinagem"},
                                                       {"JobResourceId", FLathe},
                                                       {"JobResourceName", "Torno CNC"},
                                                       {"SetupTimeInSeconds", 1800},
                                                       {"UnitaryTimeInSeconds", 180},
                                                       {"Commentary", "Desbaste e acabamento"}},
                                           QJsonObject{{"Sequence", 20},
                                                       {"JobTypeId", FWelding},
                                                       {"JobTypeName", "Solda"},
                                                       {"SetupTimeInSeconds", 600},
                                                       {"UnitaryTimeInSeconds", 95}},
                                           QJsonObject{{"Sequence", 30},
                                                       {"JobTypeId", FOldJobType},
                                                       {"JobTypeName", "Fresagem antiga"},
                                                       {"JobTypeInactive", true},
                                                       {"SetupTimeInSeconds", 0},
                                                       {"UnitaryTimeInSeconds", 60},
                                                       {"Commentary", "Tipo de serviço inativo"}}});
        TOperationMaskMainForm* form = OpenEditorOn(mask["Slug"].toString());
        form->resize(900, 520);
        form->grdOperations()->resizeColumnsToContents();
        // Gives the event loop time to apply the new sizes before the window is grabbed.
        QTest::qWait(50);
        QDir().mkpath(VW_SCREENSHOT_DIR);
        QVERIFY(form->grab().save(QDir(VW_SCREENSHOT_DIR).filePath("operation_mask_editor.png")));
    }
};

// The moc output of the test class is included after this line, since the class is declared in
// this .cpp and not in a header.
VW_UI_TEST_MAIN(TestOperationMasks)
#include "tst_operation_masks.moc"
