// Job types, job resources, downtime reasons, hour-cost tables and the company: their windows, pick lists
// and calls against the in-process test server.

#include "Base.DataForm.Services.h"
#include "Base.FormRegistry.h"
#include "Base.DataSetGrid.h"
#include "Base.GridDelegates.h"
#include "Business.Enterprise.MainForm.h"
#include "Business.GlobalData.h"
#include "Business.HourCostTable.MainForm.h"
#include "Business.HourCostTable.Utils.h"
#include "Business.JobDowntime.Dto.h"
#include "Business.JobDowntime.MainForm.h"
#include "Business.JobDowntime.ReportModule.h"
#include "Business.JobResource.ReportModule.h"
#include "Business.JobResource.MainForm.h"
#include "Business.JobResource.SearchForm.h"
#include "Business.JobResource.Utils.h"
#include "Business.JobType.MainForm.h"
#include "Business.JobType.Utils.h"
#include "Controller.JobResource.h"
#include "MasterData.Model.Registration.h"
#include "MasterData.Windows.Registration.h"
#include "TestSupport.DomainClient.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Ui.Registration.h"
#include "Zo.Async.Thread.h"
#include "Zo.Components.Lookup.Controller.h"
#include "Zo.Json.Utils.h"
#include "Zo.Model.h"
#include "Controller.MainDto.h"
#include "Zo.ResourceUtils.h"

#include <QCheckBox>
#include <QToolBar>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSortFilterProxyModel>
#include <QTableView>

namespace {

// Records the report dialog's calls and loads their data at once, as the dialog's worker would.
class TReportDialogSpy : public IReportDialogService
{
public:
    void Show(const QString& AReportModuleClassName, TReportDataFunc ALoadData) override
    {
        Modules.append(AReportModuleClassName);
        // The loader runs in the caller's thread, so Data is filled when Show() returns and a test
        // can read it right after triggering a print action, without waiting. An exception from
        // the loader goes straight to the caller.
        Data = ALoadData();
    }
    // Modules grows with each call while Data keeps just the last load; init() empties both so
    // that a test sees its own reports.
    QStringList Modules;
    TReportData Data;
};

// Turns each item of the request's condition into one line such as "Inactive Equal False". A JSON
// text "False" keeps its capital here, whereas a JSON boolean would come out as "false", so the
// comparisons also pin down that the value travels as text.
QStringList Criteria(const TReceivedRequest& ARequest)
{
    QStringList result;
    for (const QJsonValue item : ARequest.WireParam("condition")[QStringLiteral("Items")].toArray())
        result.append(QStringLiteral("%1 %2 %3")
                          .arg(item[QStringLiteral("Field")].toString(), item[QStringLiteral("Relation")].toString(),
                               item[QStringLiteral("Value")].toVariant().toString()));
    return result;
}

// Gives method and path, such as "GET /dtos/tenterprisedto", without the query, for comparing the
// order of requests.
QStringList Paths(const QList<TReceivedRequest>& ARequests)
{
    QStringList result;
    for (const TReceivedRequest& request : ARequests)
        result.append(request.Method + QLatin1Char(' ') + request.Path);
    return result;
}

// One element of a resource's "JobTypes" array. The name and the inactive flag are stored in the
// link itself, so a test can link a job type that it never seeded. By default the link is active
// and not the main one.
QJsonObject JobTypeLink(int AJobTypeId, const QString& AName, bool AInactive = false, bool AMain = false)
{
    return QJsonObject{
        {"JobTypeId", AJobTypeId}, {"JobTypeName", AName}, {"JobTypeInactive", AInactive}, {"MainType", AMain}};
}

} // namespace

// Most tests follow the same steps: seed records, empty the request log, open a window or call a
// helper, wait with Settle() until the background work shows its result, then compare the window
// with what the server received. One server and one report spy serve all tests, and init() brings
// them back to an empty state each time.
class TMasterDataJobsTest : public TWindowTestBase
{
    Q_OBJECT

    // Background work under a loaded machine and the sanitizers: a generous deadline.
    static bool Settle(const std::function<bool()>& ACondition) { return WaitUntil(ACondition, 60000); }

    TDomainClientFixture FClient;
    // Shared with TDataFormServices from initTestCase() to cleanupTestCase(); the test keeps its
    // own pointer to read what was recorded.
    std::shared_ptr<TReportDialogSpy> FReports = std::make_shared<TReportDialogSpy>();

    TTestServer& Server() { return FClient.Server(); }

    // Deletes record by record through the controller, using each record's slug. The metaobject
    // comes from the class registry, so the registrations in initTestCase() must have run before.
    void ClearClass(const QString& AClass)
    {
        const TClassRegistry::TEntry* entry = TClassRegistry::Find(AClass);
        QVERIFY(entry);
        for (const QJsonObject& record : FClient.Records(AClass))
            TMainDtoController::Delete(entry->MetaObject, record[QStringLiteral("Slug")].toString());
    }

    // Returns the record as the server stored it, which is where the tests take the "Slug" for
    // opening a window on it.
    QJsonObject Seed(const QString& AClass, const QJsonObject& ARecord)
    {
        return FClient.Seed(AClass, QJsonDocument(ARecord).toJson(QJsonDocument::Compact));
    }

    // Three active job types and an inactive one, with fixed ids that the links refer to. The
    // seeding order is deliberately not alphabetical: Usinagem, Soldagem, Pintura in the server's
    // order becomes Pintura, Soldagem, Usinagem when sorted by name, so a test can tell the two
    // apart.
    void SeedJobTypes()
    {
        Seed("TJobTypeDto", {{"Id", 1}, {"Name", "Usinagem"}});
        Seed("TJobTypeDto", {{"Id", 2}, {"Name", "Soldagem"}});
        Seed("TJobTypeDto", {{"Id", 3}, {"Name", "Pintura"}});
        Seed("TJobTypeDto", {{"Id", 4}, {"Name", "Tratamento térmico"}, {"Inactive", true}});
    }

    // Opens the window, waits for it to unlock, and only then asks for the record; the second wait
    // covers the loading of that record. Pick lists may still be on their way when this returns,
    // so tests that need them wait again.
    template <class T>
    T* OpenOn(const QString& ASlug)
    {
        T* form = OpenWindow<T>();
        // QVERIFY contains a plain return, which would not compile in a function that returns a
        // pointer. The lambda takes that return, so a timeout is recorded as a failure but
        // OpenOn() itself goes on.
        [&] { QVERIFY(Settle([&] { return !form->IsLocked(); })); }();
        form->OpenForFindBySlug(ASlug);
        [&] { QVERIFY(Settle([&] { return !form->IsLocked(); })); }();
        return form;
    }

    // The field's text for each row, in the data set's own order; an empty value gives an empty
    // string.
    static QStringList Column(TDataSet& ADataSet, const QString& AField)
    {
        QStringList values;
        for (int i = 0; i < ADataSet.RecordCount(); ++i)
            values.append(ADataSet.RowAt(i).AsString(AField));
        return values;
    }

private slots:
    void initTestCase()
    {
        FClient.Start();
        RegisterMasterDataModelClasses();
        RegisterUiClasses();
        RegisterMasterDataWindowsClasses();
        // From here on the print actions reach the spy instead of a dialog that would wait for the
        // user.
        TDataFormServices::SetReportDialog(FReports);
    }

    void cleanupTestCase()
    {
        TDataFormServices::SetReportDialog(nullptr);
        FClient.Stop();
    }

    void init()
    {
        // This slot hides the one of the base class, so the base's preparation has to be called
        // explicitly.
        TWindowTestBase::init();
        for (const char* name :
             {"TJobTypeDto", "TJobResourceDto", "TShiftDto", "TJobDowntimeDto", "THourCostTableDto", "TEnterpriseDto"})
            ClearClass(QString::fromLatin1(name));
        // Comes after the deletions above, which go through the controller and would otherwise
        // stand in the log of the next test.
        Server().ClearRequests();
        // A scripted answer that a test left unused would otherwise answer a request of the next
        // one.
        Server().ClearScripts();
        TUiTestEnvironment::ClearHandledExceptions();
        FReports->Modules.clear();
        FReports->Data = {};
    }

    // ---- calls and pick lists

    void summaryAsksForInactiveResourcesOnlyWhenTold_data()
    {
        QTest::addColumn<bool>("selectInactive");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("active only") << false << "False" << QStringList{"Torno", "Solda"};
        QTest::newRow("inactive too") << true << "True" << QStringList{"Torno", "Forno", "Solda"};
    }

    void summaryAsksForInactiveResourcesOnlyWhenTold()
    {
        QFETCH(bool, selectInactive);
        QFETCH(QString, sent);
        QFETCH(QStringList, names);
        // The main link stands second in the array. The checks at the end expect job type 1, so
        // the summary has to go by the MainType flag and not take the first link, which is 2.
        Seed("TJobResourceDto",
             {{"Name", "Torno"},
              {"JobTypes", QJsonArray{JobTypeLink(2, "Soldagem"), JobTypeLink(1, "Usinagem", false, true)}}});
        Seed("TJobResourceDto", {{"Name", "Forno"}, {"Inactive", true}});
        Seed("TJobResourceDto", {{"Name", "Solda"}});
        Server().ClearRequests();

        const auto list = TJobResourceController::SelectAllSummary(selectInactive);
        const TReceivedRequest request = Server().LastRequest();
        QCOMPARE(request.Method, QStringLiteral("GET"));
        QCOMPARE(request.Path, QStringLiteral("/jobresources/summary"));
        // Compares the whole query string, so the request may carry no further parameter.
        QCOMPARE(QString::fromLatin1(request.RawQuery), QStringLiteral("Inactive=") + sent);
        QStringList received;
        for (qsizetype i = 0; i < list->Count(); ++i)
            received.append(list->Items(i)->FName);
        QCOMPARE(received, names);
        QCOMPARE(list->Items(0)->FMainJobTypeId, 1);
        QCOMPARE(list->Items(0)->FMainJobTypeName, QStringLiteral("Usinagem"));
    }

    void jobResourcePickListGivesOneRowPerJobType()
    {
        // The links are in the order 3, 1, 2, and the rows must come out in that order too.
        // Resource 8 has no links and gives no row, and the inactive resource 9 stays in: 3 + 0 +
        // 1 makes the four rows expected below.
        Seed("TJobResourceDto", {{"Id", 7},
                                 {"Name", "Centro 07"},
                                 {"Picture", QString::fromLatin1(QByteArray("png").toBase64())},
                                 {"JobTypes", QJsonArray{JobTypeLink(3, "Pintura"), JobTypeLink(1, "Usinagem"),
                                                         JobTypeLink(2, "Soldagem")}}});
        Seed("TJobResourceDto", {{"Id", 8}, {"Name", "Sem tipos"}});
        Seed("TJobResourceDto",
             {{"Id", 9}, {"Name", "Forno"}, {"Inactive", true}, {"JobTypes", QJsonArray{JobTypeLink(4, "Têmpera")}}});
        TDataSet list;
        // Picks the type by the first two letters: "Id" becomes an integer field, "Inactive" has
        // 'n' in second place and becomes a boolean one.
        for (const char* name : {"Id", "Inactive"})
            list.AddFieldDef(QString::fromLatin1(name), name[0] == 'I' && name[1] == 'd' ? ftInteger : ftBoolean);
        list.AddFieldDef(QStringLiteral("Name"), ftString, 50);
        list.AddFieldDef(QStringLiteral("JobTypeId"), ftInteger);
        list.CreateDataSet();
        // Rows of an earlier load go at the start.
        list.Append();
        list.FieldByName(QStringLiteral("Id")).SetAsInteger(99);
        list.Post();
        Server().ClearRequests();
        int loaded = 0;
        // The callback counts its calls; the count goes on to 2 with the combo form below, so each
        // wait is for its own load.
        TJobResourceUtils::DrawJobResourceList(&list, [&] { ++loaded; });
        QVERIFY(Settle([&] { return loaded == 1; }));

        QStringList rows;
        for (int i = 0; i < list.RecordCount(); ++i) {
            const TRowView row = list.RowAt(i);
            // The boolean goes into the text as a number, so "9 Forno 1 4" reads as id 9, its
            // name, inactive, job type 4.
            rows.append(QStringLiteral("%1 %2 %3 %4")
                            .arg(row.AsInteger("Id"))
                            .arg(row.AsString("Name"))
                            .arg(row.AsBoolean("Inactive"))
                            .arg(row.AsInteger("JobTypeId")));
        }
        QCOMPARE(rows, (QStringList{"7 Centro 07 0 3", "7 Centro 07 0 1", "7 Centro 07 0 2", "9 Forno 1 4"}));
        // The data set's controls have to be enabled again once the rows are in, or the views on
        // it would stay still.
        QVERIFY(!list.ControlsDisabled());
        const TReceivedRequest request = Server().LastRequest();
        QCOMPARE(request.Path, QStringLiteral("/dtos/tjobresourcedto"));
        // No condition is sent, which is why the inactive resource is in the list.
        QVERIFY(!request.HasQueryValue("condition"));
        const QJsonObject options = request.WireParam("options");
        // The fallbacks are the opposite of what is expected: a missing LoadBlobs would read as
        // true and a missing LoadDetails as false, so both options must really be in the request.
        QCOMPARE(options[QStringLiteral("LoadBlobs")].toBool(true), false);
        QCOMPARE(options[QStringLiteral("LoadDetails")].toBool(false), true);

        // The combo form: every resource's name once, sorted, the same request.
        QComboBox combo;
        // An entry from before, which must be gone after the load.
        combo.addItem(QStringLiteral("antigo"));
        Server().ClearRequests();
        TJobResourceUtils::DrawJobResourceList(&combo, [&] { ++loaded; });
        QVERIFY(Settle([&] { return loaded == 2; }));
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items.append(combo.itemText(i));
        // Unlike the data set above, the combo also lists "Sem tipos", since here a resource needs
        // no job type to appear.
        QCOMPARE(items, (QStringList{"Centro 07", "Forno", "Sem tipos"}));
        QCOMPARE(Server().LastRequest().WireParam("options"), options);
    }

    void jobResourcePickListEndsAfterAFailure()
    {
        Seed("TJobResourceDto", {{"Name", "Torno"}, {"JobTypes", QJsonArray{JobTypeLink(1, "Usinagem")}}});
        TDataSet list;
        list.AddFieldDef(QStringLiteral("Id"), ftInteger);
        list.AddFieldDef(QStringLiteral("Name"), ftString, 50);
        list.AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
        list.AddFieldDef(QStringLiteral("JobTypeId"), ftInteger);
        list.CreateDataSet();
        list.Append();
        list.FieldByName(QStringLiteral("Id")).SetAsInteger(99);
        list.Post();
        // Set up before the call, so that the list request meets the error 500 instead of the
        // seeded record.
        Server().ScriptNext("GET", "/dtos/tjobresourcedto", TScriptedAnswer::Error(500));
        QStringList seen;
        // Notes the row count at the moment of the callback, which shows both that it ran and that
        // the old row 99 was already gone.
        TJobResourceUtils::DrawJobResourceList(&list, [&] { seen.append(QString::number(list.RecordCount())); });
        // Waits for both signs, because the callback comes first and the exception is handled
        // after it.
        QVERIFY(Settle([&] { return !seen.isEmpty() && !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        // Emptied at the start, nothing added, and the callback ran before the error was handled.
        QCOMPARE(seen, QStringList{"0"});
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);
        // The failure must not leave the controls disabled.
        QVERIFY(!list.ControlsDisabled());
    }

    void jobTypePickListHoldsEveryJobTypeInTheServersOrder()
    {
        SeedJobTypes();
        TDataSet list;
        list.AddFieldDef(QStringLiteral("Id"), ftInteger);
        list.AddFieldDef(QStringLiteral("Name"), ftString, 100);
        list.AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
        list.CreateDataSet();
        QComboBox combo;
        Server().ClearRequests();
        TJobTypeUtils::DrawJobTypeList(&list);
        TJobTypeUtils::DrawJobTypeList(&combo);
        // Neither call is given a callback, so the row counts are the only sign that the two loads
        // have ended.
        QVERIFY(Settle([&] { return list.RecordCount() == 4 && combo.count() == 4; }));
        QCOMPARE(Column(list, "Name"), (QStringList{"Usinagem", "Soldagem", "Pintura", "Tratamento térmico"}));
        // False is stored as null, as every empty value is.
        QCOMPARE(Column(list, "Inactive"), (QStringList{"", "", "", "True"}));
        // The combo sorts its names and filters as the user types.
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items.append(combo.itemText(i));
        QCOMPARE(items, (QStringList{"Pintura", "Soldagem", "Tratamento térmico", "Usinagem"}));
        QVERIFY(combo.isEditable());
        // Target includes the query, so this also shows that neither request sends a condition or
        // options; the inactive job type arrives for that reason.
        for (const TReceivedRequest& request : Server().Requests())
            QCOMPARE(QString::fromLatin1(request.Target), QStringLiteral("/dtos/tjobtypedto"));
    }

    // ---- required fields

    void requiredFieldsHaveTheirMessages_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // An empty text here means that the value is accepted. The other rows pair an empty, blank
        // or tab-only value with the message of their window, since white space alone does not
        // count as filled in.
        QTest::addColumn<QString>("error");
        const QString jobType = QStringLiteral("O nome da categoria de trabalho precisa ser preenchido!");
        const QString resource = QStringLiteral("O nome do recurso precisa ser preenchido!");
        const QString downtime = QStringLiteral("O título do motivo de parada precisa ser preenchido!");
        const QString table = QStringLiteral("Necessário informar o nome da tabela de custo de horas.");
        QTest::newRow("job type, blank name") << "TJobTypeMainForm"
                                              << "Name"
                                              << "   " << jobType;
        QTest::newRow("job type, name") << "TJobTypeMainForm"
                                        << "Name"
                                        << "Corte" << QString();
        QTest::newRow("resource, empty name") << "TJobResourceMainForm"
                                              << "Name"
                                              << "" << resource;
        QTest::newRow("resource, name") << "TJobResourceMainForm"
                                        << "Name"
                                        << "Torno" << QString();
        QTest::newRow("downtime, blank title") << "TJobDowntimeMainForm"
                                               << "Title"
                                               << " " << downtime;
        QTest::newRow("downtime, title") << "TJobDowntimeMainForm"
                                         << "Title"
                                         << "Falta" << QString();
        QTest::newRow("hour cost, blank name") << "THourCostTableMainForm"
                                               << "Name"
                                               << "\t" << table;
        QTest::newRow("hour cost, name") << "THourCostTableMainForm"
                                         << "Name"
                                         << "2025" << QString();
    }

    void requiredFieldsHaveTheirMessages()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, error);
        // The window class differs from row to row, so it is created by its name and handled
        // through the common base class.
        auto* form = qobject_cast<TMainDtoMultiRecordBaseForm*>(TFormRegistry::Create(window, nullptr));
        QVERIFY(form);
        TrackWindow(form);
        form->show();
        QVERIFY(Settle([&] { return !form->IsLocked(); }));
        form->acNewExecute();
        // Goes through the data set instead of the edit, so the rule is checked on the field's
        // value.
        form->odsMaster()->FieldByName(field).SetAsString(value);
        QCOMPARE(form->ValidateEdits(), error.isEmpty());
        // The edits are found by object name, "ct" plus the field: Title leads to ctTitle.
        // Renaming either one breaks this lookup.
        auto* edit = form->findChild<QWidget*>(QStringLiteral("ct") + field);
        QVERIFY(edit);
        QCOMPARE(form->EditError(edit), error);
        // The resource's reading code has no rule of its own: empty or not, only the name decides.
        if (auto* resource = qobject_cast<TJobResourceMainForm*>(form)) {
            QCOMPARE(form->EditError(resource->ctCode()), QString());
            // Filling in the code must not change the verdict on the name, in either direction.
            resource->odsMaster()->FieldByName("Code").SetAsString("X1");
            form->ValidateEdits();
            QCOMPARE(form->EditError(resource->ctCode()), QString());
            QCOMPARE(form->EditError(resource->ctName()), error);
        }
        // Ends the insert begun by acNewExecute(), so the window is not left with a pending
        // record.
        form->acCancelExecute();
        QVERIFY(Settle([&] { return !form->IsLocked(); }));
    }

    // ---- job resources

    void jobResourceWindowShowsInactiveLinksStruckOutAndOffersActiveOnes()
    {
        SeedJobTypes();
        Seed("TShiftDto", {{"Id", 1}, {"Title", "Turno A"}});
        Seed("TShiftDto", {{"Id", 2}, {"Title", "Turno C"}, {"Inactive", true}});
        // Job type 4 is stored before 1, while the grid is expected to show 1 first; the order on
        // screen therefore comes from the grid's sorting and not from the record.
        const QJsonObject stored = Seed(
            "TJobResourceDto",
            {{"Name", "Forno"},
             {"JobTypes",
              QJsonArray{JobTypeLink(4, "Tratamento térmico", true), JobTypeLink(1, "Usinagem", false, true)}},
             {"Shifts", QJsonArray{QJsonObject{{"ShiftId", 2}, {"ShiftTitle", "Turno C"}, {"ShiftInactive", true}}}}});
        auto* form = OpenOn<TJobResourceMainForm>(stored["Slug"].toString());
        // OpenOn() waits for the window's lock only. The pick lists load on their own, and the
        // drop-downs below have nothing to offer before they are complete.
        QVERIFY(Settle(
            [&] { return form->cdsJobTypeList()->RecordCount() == 4 && form->cdsShiftList()->RecordCount() == 2; }));

        // The grid shows the rows by job-type id, the inactive one struck out.
        TDataSetGrid* grid = form->grdJobTypes();
        const int nameColumn = grid->ColumnOf("JobTypeName");
        QCOMPARE(grid->Proxy()->rowCount(), 2);
        QCOMPARE(grid->Proxy()->index(0, nameColumn).data().toString(), QStringLiteral("Usinagem"));
        QCOMPARE(grid->Proxy()->index(1, nameColumn).data().toString(), QStringLiteral("Tratamento térmico"));
        // The font comes through the model's FontRole. A cell that supplies none gives a default
        // font, which is not struck out, so this holds for a plain row as well.
        QVERIFY(!grid->Proxy()->index(0, nameColumn).data(Qt::FontRole).value<QFont>().strikeOut());
        QVERIFY(grid->Proxy()->index(1, nameColumn).data(Qt::FontRole).value<QFont>().strikeOut());
        QVERIFY(form->grdShifts()
                    ->Proxy()
                    ->index(0, form->grdShifts()->ColumnOf("ShiftTitle"))
                    .data(Qt::FontRole)
                    .value<QFont>()
                    .strikeOut());
        // The id column is part of the grid but hidden from the user, who picks by name.
        QVERIFY(grid->View()->isColumnHidden(grid->ColumnOf("JobTypeId")));

        // The drop-down offers the active job types, by name; the pick list keeps them all afterwards.
        QCOMPARE(form->JobTypeDropDown()->OfferedNames(), (QStringList{"Pintura", "Soldagem", "Usinagem"}));
        QCOMPARE(form->ShiftDropDown()->OfferedNames(), QStringList{"Turno A"});
        const QModelIndex cell = grid->Proxy()->index(1, nameColumn);
        QStyleOptionViewItem option;
        // Creating the editor filters the shared pick list down to the active entries, and
        // destroying it lifts the filter. The two calls must be paired: without the second one,
        // the list would go on hiding the inactive job type from its other users.
        QWidget* editor = form->JobTypeDropDown()->createEditor(grid->View()->viewport(), option, cell);
        auto* combo = qobject_cast<QComboBox*>(editor);
        QVERIFY(combo);
        QCOMPARE(combo->count(), 3);
        QVERIFY(form->cdsJobTypeList()->Filtered());
        form->JobTypeDropDown()->destroyEditor(editor, cell);
        QVERIFY(!form->cdsJobTypeList()->Filtered());
        QCOMPARE(form->cdsJobTypeList()->RecordCount(), 4);
    }

    void choosingAJobTypeByNameLooksItUpAndTheSaveCarriesTheLinks()
    {
        SeedJobTypes();
        const QJsonObject stored =
            Seed("TJobResourceDto", {{"Name", "Forno"},
                                     {"Code", "F1"},
                                     {"JobTypes", QJsonArray{JobTypeLink(4, "Tratamento térmico", true, true)}}});
        auto* form = OpenOn<TJobResourceMainForm>(stored["Slug"].toString());
        QVERIFY(Settle([&] { return form->cdsJobTypeList()->RecordCount() == 4; }));
        TDataSetGrid* grid = form->grdJobTypes();
        // Inserting a detail row must also bring the master into edit state, since the links are
        // saved as part of the resource.
        grid->acInsert()->trigger();
        QCOMPARE(form->odsMaster()->State(), dsEdit);
        QCOMPARE(form->odsJobTypes()->State(), dsInsert);
        // What the drop-down writes on a choice: the name, which runs the lookup by name.
        const int nameColumn = grid->ColumnOf("JobTypeName");
        QModelIndex cell;
        // The grid sorts by job-type id, so the place of the new row is not assumed; it is
        // recognised by its empty name.
        for (int row = 0; row < grid->Proxy()->rowCount(); ++row)
            if (grid->Proxy()->index(row, nameColumn).data().toString().isEmpty())
                cell = grid->Proxy()->index(row, nameColumn);
        QVERIFY(cell.isValid());
        QStyleOptionViewItem option;
        QWidget* editor = form->JobTypeDropDown()->createEditor(grid->View()->viewport(), option, cell);
        auto* combo = qobject_cast<QComboBox*>(editor);
        combo->setCurrentIndex(combo->findText("Soldagem"));
        // Emptied just before the choice is written, so the one job-type request found below can
        // only come from the lookup.
        Server().ClearRequests();
        form->JobTypeDropDown()->setModelData(editor, grid->Proxy(), cell);
        form->JobTypeDropDown()->destroyEditor(editor, cell);
        // Read without waiting: the lookup has finished when setModelData() returns, and the id
        // and the inactive flag come from the job type it found.
        QCOMPARE(form->odsJobTypes()->FieldByName("JobTypeId").AsInteger(), 2);
        QCOMPARE(form->odsJobTypes()->FieldByName("JobTypeInactive").AsBoolean(), false);
        const QList<TReceivedRequest> lookups = Server().Requests("GET", "/dtos/tjobtypedto");
        QCOMPARE(lookups.size(), 1);
        // Contains and not an exact comparison, because the lookup may send further criteria along
        // with the name.
        QVERIFY(Criteria(lookups.first()).contains(QStringLiteral("Name Contains Soldagem")));
        // The detail row is posted before the save, so that it is a finished row when the resource
        // is sent.
        form->odsJobTypes()->Post();

        form->acSaveExecute();
        // Both conditions are needed: the window has to be unlocked and the data set back in
        // browse state before the requests are looked at.
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        // The path is a pattern here, as the record's own part follows the class name.
        const QList<TReceivedRequest> puts = Server().Requests("PUT", "/dtos/tjobresourcedto/.*");
        QCOMPARE(puts.size(), 1);
        QStringList sent;
        // The body carries the full list of links under "ChangeObj", the old one first and the new
        // one after it, not just the row that was added.
        for (const QJsonValue link : puts.first().JsonBody()["ChangeObj"].toObject()["JobTypes"].toArray())
            sent.append(QStringLiteral("%1 %2").arg(link["JobTypeId"].toInt()).arg(link["JobTypeName"].toString()));
        QCOMPARE(sent, (QStringList{"4 Tratamento térmico", "2 Soldagem"}));
        const QJsonArray kept = FClient.Records("TJobResourceDto").first()["JobTypes"].toArray();
        QCOMPARE(kept.size(), 2);
    }

    void jobResourceSearchFillsMissingPictures()
    {
        Seed("TJobResourceDto", {{"Name", "Sem foto"}});
        Seed("TJobResourceDto",
             {{"Name", "Com foto"}, {"Picture", QString::fromLatin1(QByteArray("picture").toBase64())}});
        Seed("TJobResourceDto", {{"Name", "Inativo"}, {"Inactive", true}});
        Server().ClearRequests();
        auto* search = OpenWindow<TJobResourceSearchForm>();
        // Two of the three records: the inactive one is held back until the check box is set.
        QVERIFY(Settle([&] { return !search->IsLocked() && search->odsRecords()->RecordCount() == 2; }));
        QCOMPARE(QString::fromLatin1(Server().LastRequest().Target),
                 QStringLiteral("/jobresources/summary?Inactive=False"));
        // The picture built into the resources that stands in for a missing one. The first row
        // must show it, while the second keeps its own bytes.
        const QByteArray empty = TResourceUtils::ReadResource(QStringLiteral("IM_EMPTY_JOBRESOURCE_88"));
        QCOMPARE(search->odsRecords()->RowAt(0).Value("Picture").toByteArray(), empty);
        QCOMPARE(search->odsRecords()->RowAt(1).Value("Picture").toByteArray(), QByteArray("picture"));
        // Ticking the box is enough to load again; the test calls no refresh, and the new request
        // must say Inactive=True.
        search->ctSelectInactiveRecords()->setChecked(true);
        QVERIFY(Settle([&] { return !search->IsLocked() && search->odsRecords()->RecordCount() == 3; }));
        QCOMPARE(QString::fromLatin1(Server().LastRequest().Target),
                 QStringLiteral("/jobresources/summary?Inactive=True"));
    }

    // ---- printed lists

    void printedListsAskForActiveRecords_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("path");
        // Tells whether the list is expected to ask for binary fields. The resource report prints
        // pictures and needs them, the downtime report sends no options at all.
        QTest::addColumn<bool>("blobs");
        QTest::newRow("downtime reasons") << "TJobDowntimeMainForm"
                                          << "TJobDowntimeReportModule"
                                          << "/dtos/tjobdowntimedto" << false;
        QTest::newRow("job resources") << "TJobResourceMainForm"
                                       << "TJobResourceReportModule"
                                       << "/dtos/tjobresourcedto" << true;
    }

    void printedListsAskForActiveRecords()
    {
        QFETCH(QString, window);
        QFETCH(QString, module);
        QFETCH(QString, path);
        QFETCH(bool, blobs);
        Seed("TJobDowntimeDto", {{"Id", 12}, {"Title", "Falta de material"}});
        // The list must leave this one out; exactly one record is expected in the report data.
        Seed("TJobDowntimeDto", {{"Id", 13}, {"Title", "Antigo"}, {"Inactive", true}});
        Seed("TJobResourceDto", {{"Name", "Torno"}, {"Picture", QString::fromLatin1(QByteArray("png").toBase64())}});
        auto* form = qobject_cast<TMainDtoMultiRecordBaseForm*>(TFormRegistry::Create(window, nullptr));
        TrackWindow(form);
        form->show();
        QVERIFY(Settle([&] { return !form->IsLocked(); }));
        QVERIFY(form->btPrintAction()->isVisible());
        QAction* print = form->findChild<QAction*>(QStringLiteral("acPrintList"));
        QVERIFY(print);
        QCOMPARE(print->text(), QStringLiteral("Imprimir listagem"));
        // Being on the form is not enough: the action must also be in the print button's menu,
        // where the user finds it.
        QVERIFY(form->popPrint()->actions().contains(print));
        Server().ClearRequests();
        print->trigger();
        // No wait is needed, because the spy loads the data inside trigger().
        QCOMPARE(FReports->Modules, QStringList{module});
        QVERIFY(FReports->Data.List);
        QCOMPARE(FReports->Data.List->Count(), 1);
        // (The window's pick lists may still be loading: only the list request is looked at.)
        const QList<TReceivedRequest> requests = Server().Requests("GET", path);
        QCOMPARE(requests.size(), 1);
        const TReceivedRequest request = requests.first();
        QCOMPARE(Criteria(request), QStringList{"Inactive Equal False"});
        QCOMPARE(request.HasQueryValue("options"), blobs);
        if (blobs)
            QCOMPARE(request.WireParam("options")[QStringLiteral("LoadBlobs")].toBool(), true);
        // The report module shows the list; a downtime reason with its computed code.
        const TBaseReportModuleClass moduleClass = TReportModuleRegistry::Find(module);
        // Builds the report module from the spy's data, so the contents of the printed list can be
        // checked without the dialog.
        std::unique_ptr<TBaseReportModule> report = moduleClass.Create(FReports->Data, TReportEnvironment{});
        // The cast tells which of the two modules this row made. Anything else has to be the
        // resource module, which the branch below verifies.
        if (auto* downtimes = dynamic_cast<TJobDowntimeReportModule*>(report.get())) {
            QCOMPARE(downtimes->cdsJobDowntime()->RecordCount(), 1);
            // The seeded record has no code; the module works it out from the id, so 12 becomes
            // JDT012 with the number filled up to three digits.
            QCOMPARE(downtimes->cdsJobDowntime()->RowAt(0).AsString("Code"), QStringLiteral("JDT012"));
            QCOMPARE(downtimes->cdsJobDowntime()->RowAt(0).AsString("Title"), QStringLiteral("Falta de material"));
        } else {
            auto* resources = dynamic_cast<TJobResourceReportModule*>(report.get());
            QVERIFY(resources);
            QCOMPARE(resources->cdsJobResource()->RowAt(0).AsString("Name"), QStringLiteral("Torno"));
            QCOMPARE(resources->cdsJobResource()->RowAt(0).Value("Picture").toByteArray(), QByteArray("png"));
        }
    }

    void downtimeReasonIsCreatedChangedAndDeleted()
    {
        auto* form = OpenWindow<TJobDowntimeMainForm>();
        QVERIFY(Settle([&] { return !form->IsLocked(); }));
        form->acNewExecute();
        form->ctTitle()->setText("Falta de energia");
        form->odsMaster()->FieldByName("Title").SetAsString("Falta de energia");
        // 600 characters against a width of 500: the stored text must have lost the last 100
        // without an error.
        form->odsMaster()->FieldByName("Description").SetAsString(QString(600, QLatin1Char('x')));
        form->acSaveExecute();
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        // Joined into one text, so that a failure prints the messages of the exceptions and not
        // just their number.
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char(0x0a)), QString());
        QJsonObject stored = FClient.Records("TJobDowntimeDto").first();
        QCOMPARE(stored["Title"].toString(), QStringLiteral("Falta de energia"));
        // The description is cut to its width; the computed code never travels.
        QCOMPARE(stored["Description"].toString().size(), 500);
        QVERIFY(!Server()
                     .Requests("POST", "/dtos/tjobdowntimedto")
                     .first()
                     .JsonBody()["ChangeObj"]
                     .toObject()
                     .contains("Code"));

        form->acEditExecute();
        form->odsMaster()->FieldByName("Description").SetAsString("Queda da rede");
        form->acSaveExecute();
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        QCOMPARE(FClient.Records("TJobDowntimeDto").first()["Description"].toString(), QStringLiteral("Queda da rede"));
        // The memo has to show the saved text again after the save.
        QCOMPARE(form->ctDescription()->toPlainText(), QStringLiteral("Queda da rede"));

        // Must be prepared before the delete, which asks its question during the call. The answer
        // is matched by the button's text, including the & of its shortcut.
        Dialogs().AnswerNext(QStringLiteral("&Sim"));
        form->acDeleteExecute();
        QVERIFY(Settle([&] { return !form->IsLocked() && FClient.Records("TJobDowntimeDto").isEmpty(); }));
    }

    // ---- hour-cost tables

    void newHourCostTableStartsWithTheActiveJobTypes()
    {
        SeedJobTypes();
        auto* form = OpenWindow<THourCostTableMainForm>();
        QVERIFY(Settle([&] { return !form->IsLocked(); }));
        Server().ClearRequests();
        form->acNewExecute();
        // Three of the four job types: the request asks for active ones only.
        QVERIFY(Settle([&] { return form->odsItems()->RecordCount() == 3; }));
        QCOMPARE(Column(*form->odsItems(), "JobTypeName"), (QStringList{"Usinagem", "Soldagem", "Pintura"}));
        // The imported rows start with a cost of zero and not with an empty value.
        QCOMPARE(Column(*form->odsItems(), "CostPerHour"), (QStringList{"0", "0", "0"}));
        const TReceivedRequest request = Server().LastRequest();
        QCOMPARE(request.Path, QStringLiteral("/dtos/tjobtypedto"));
        QCOMPARE(Criteria(request), QStringList{"Inactive Equal False"});
        QVERIFY(!request.HasQueryValue("options"));
        // The import has to work with the lookup and the controls switched off and must restore
        // both, or later typing would find no job types and the grid would not follow.
        QVERIFY(form->odsItems()->LookupEnabled());
        QVERIFY(!form->odsItems()->ControlsDisabled());
        // The import leaves the first row current. The edit below relies on it: the cost of 145.8
        // is meant for Usinagem.
        QCOMPARE(form->odsItems()->RecNo(), 1);

        // A second import adds only what is missing and keeps the costs typed meanwhile.
        form->odsItems()->Edit();
        form->odsItems()->FieldByName("CostPerHour").SetAsFloat(145.8);
        form->odsItems()->Post();
        Seed("TJobTypeDto", {{"Id", 5}, {"Name", "Montagem"}});
        Server().ClearRequests();
        // Job types 1, 2 and 3 are already in the table, so only number 5 is new and the count
        // goes from 3 to 4.
        form->acImportJobTypes()->trigger();
        QVERIFY(Settle([&] { return form->odsItems()->RecordCount() == 4; }));
        QCOMPARE(Column(*form->odsItems(), "JobTypeName"),
                 (QStringList{"Usinagem", "Soldagem", "Pintura", "Montagem"}));
        QCOMPARE(Column(*form->odsItems(), "CostPerHour"), (QStringList{"145.8", "0", "0", "0"}));
        // The lookup did not run for the rows the import added.
        QCOMPARE(Server().Requests().size(), 1);

        form->odsMaster()->FieldByName("Name").SetAsString("Tabela 2025");
        Server().ClearRequests();
        form->acSaveExecute();
        // Waits for the request that follows the save, not merely for the window to unlock, since
        // that request is what is checked next.
        QVERIFY(Settle([&] { return Server().Requests("GET", "/dtos/thourcosttabledto").size() == 1; }));
        const QJsonObject saved = FClient.Records("THourCostTableDto").first();
        QCOMPARE(saved["Items"].toArray().size(), 4);
        // The cache follows the save: every table with its items.
        const TReceivedRequest refresh = Server().Requests("GET", "/dtos/thourcosttabledto").first();
        QCOMPARE(refresh.WireParam("options")[QStringLiteral("LoadDetails")].toBool(), true);
        // Lets the window finish before the test ends and the next init() clears the records.
        QVERIFY(Settle([&] { return !form->IsLocked(); }));
    }

    // "Novo" asks for the job types; when the new table is cancelled before they arrive (the table shown
    // before is back), the late list is dropped: the shown table keeps its rows and nothing is to save.
    void aLateJobTypeListForACancelledTableIsDropped()
    {
        SeedJobTypes();
        const QJsonObject table =
            Seed("THourCostTableDto",
                 {{"Name", "Tabela A"},
                  {"Items", QJsonArray{QJsonObject{
                                {"Id", 0}, {"JobTypeId", 1}, {"JobTypeName", "Usinagem"}, {"CostPerHour", 80.0}}}}});
        auto* form = OpenOn<THourCostTableMainForm>(table["Slug"].toString());
        QCOMPARE(Column(*form->odsItems(), "JobTypeName"), QStringList{"Usinagem"});
        Server().ClearRequests();
        // Clicks the real toolbar button, so the test also covers whether the action is enabled at
        // that moment. A QVERIFY that fails in here leaves the lambda only; the state checks after
        // each click catch the rest.
        const auto click = [&](QAction* AAction) {
            QWidget* button = form->ToolbarPanel()->widgetForAction(AAction);
            QVERIFY(button && button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        };
        // Both clicks run before any answer can reach the window (its steps come through the event loop).
        click(form->acNew());
        QCOMPARE(form->odsMaster()->State(), dsInsert);
        click(form->acCancel());
        QCOMPARE(form->odsMaster()->State(), dsBrowse);
        // First the workers have to end, then the events they posted to the window are delivered
        // by the two calls below. Without that, the late list might not have arrived yet and the
        // checks would pass for the wrong reason.
        QVERIFY(Settle([&] { return TAsyncThread::RunningCount() == 0; }));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Shows that the job types really were requested, so there was a late answer to drop.
        QCOMPARE(Server().Requests("GET", "/dtos/tjobtypedto").size(), 1);
        QCOMPARE(form->odsMaster()->State(), dsBrowse);
        QCOMPARE(form->ctName()->text(), QStringLiteral("Tabela A"));
        QCOMPARE(Column(*form->odsItems(), "JobTypeName"), QStringList{"Usinagem"});
        QCOMPARE(Column(*form->odsItems(), "CostPerHour"), QStringList{"80"});
        // A late row added to the shown table would make it look changed and enable the save
        // button.
        QVERIFY(!form->acSave()->isEnabled());
        QCOMPARE(form->odsMaster()->ChangeCount(), 0);
    }

    void failedJobTypeImportLeavesTheItemsUsable()
    {
        SeedJobTypes();
        auto* form = OpenWindow<THourCostTableMainForm>();
        QVERIFY(Settle([&] { return !form->IsLocked(); }));
        // Scripted after the window has opened and before "Novo", so the error meets the import
        // request.
        Server().ScriptNext("GET", "/dtos/tjobtypedto", TScriptedAnswer::Error(500));
        form->acNewExecute();
        QVERIFY(Settle([&] { return !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        QCOMPARE(form->odsItems()->RecordCount(), 0);
        // Even after a failed import, the lookup and the controls must be on again, so that rows
        // can be entered by hand.
        QVERIFY(form->odsItems()->LookupEnabled());
        QVERIFY(!form->odsItems()->ControlsDisabled());
        form->acCancelExecute();
    }

    void hourCostLookupOffersActiveJobTypesOnly()
    {
        SeedJobTypes();
        auto* form = OpenWindow<THourCostTableMainForm>();
        QVERIFY(Settle([&] { return !form->IsLocked(); }));
        form->acNewExecute();
        QVERIFY(Settle([&] { return form->odsItems()->RecordCount() == 3; }));
        // The new row comes after the import has ended; while that runs, the lookup is not
        // available.
        form->odsItems()->Append();
        Server().ClearRequests();
        // Setting the id runs the lookup at once, so the name can be compared without waiting.
        form->odsItems()->FieldByName("JobTypeId").SetAsInteger(4);
        // The inactive job type is not found: the row keeps no name.
        QCOMPARE(form->odsItems()->FieldByName("JobTypeName").AsString(), QString());
        const TReceivedRequest request = Server().LastRequest();
        QCOMPARE(request.Path, QStringLiteral("/dtos/tjobtypedto"));
        QVERIFY(Criteria(request).contains(QStringLiteral("Inactive Equal False")));
        // The same row with an active job type: now the name is filled in, so the earlier miss was
        // due to the inactive flag and did not harm the row.
        form->odsItems()->FieldByName("JobTypeId").SetAsInteger(2);
        QCOMPARE(form->odsItems()->FieldByName("JobTypeName").AsString(), QStringLiteral("Soldagem"));
        form->acCancelExecute();
    }

    // ---- the company

    void companyCnpjRule_data()
    {
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid") << "11222333000181" << true;
        // Passes the arithmetic, as both check digits of twelve zeros come out as 0, and the rule
        // makes no exception for it.
        QTest::newRow("fourteen zeros") << "00000000000000" << true;
        // Only the bare fourteen digits are accepted. The same number with punctuation or with a
        // blank at either end is refused, not tidied up first.
        QTest::newRow("punctuated") << "11.222.333/0001-81" << false;
        QTest::newRow("leading blank") << " 11222333000181" << false;
        QTest::newRow("trailing blank") << "11222333000181 " << false;
        // For this number the weighted sum for the last digit is 120, which leaves 10 when divided
        // by 11, and 11 - 10 = 1. So it must end in 81, and 82 fails.
        QTest::newRow("wrong check digit") << "11222333000182" << false;
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("empty") << "" << false;
    }

    void companyCnpjRule()
    {
        QFETCH(QString, cnpj);
        QFETCH(bool, valid);
        const QString message = QStringLiteral("Necessário informar o CNPJ da empresa.");
        // The rule is first tried by itself as a static function and then through the window,
        // which has to come to the same verdict and message.
        QCOMPARE(TEnterpriseMainForm::CNPJError(cnpj), valid ? QString() : message);
        Seed("TEnterpriseDto", {{"Name", "Acme"}, {"CNPJ", "11222333000181"}});
        auto* form = OpenWindow<TEnterpriseMainForm>();
        // With a company on the server the window goes straight into edit state; the next test
        // shows that it starts an insert when there is none.
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsEdit; }));
        form->odsMaster()->FieldByName("CNPJ").SetAsString(cnpj);
        QCOMPARE(form->ValidateEdits(), valid);
        QCOMPARE(form->EditError(form->ctCNPJ()), valid ? QString() : message);
        form->acCancelExecute();
    }

    void companyIsCreatedWhenMissingAndItsSaveRefreshesTheCache()
    {
        Seed("THourCostTableDto", {{"Id", 1}, {"Name", "Tabela 2025"}});
        Seed("THourCostTableDto", {{"Id", 2}, {"Name", "Tabela 2023"}, {"Inactive", true}});
        Seed("THourCostTableDto", {{"Id", 3}, {"Name", "Avulsa"}});
        Server().ClearRequests();
        auto* form = OpenWindow<TEnterpriseMainForm>();
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsInsert; }));
        // Two of the three tables, as the inactive one is not requested. They are sorted by name,
        // so "Avulsa" comes first although it was seeded last.
        QVERIFY(Settle([&] { return form->ctDefHourCostTable()->count() == 2; }));
        QCOMPARE(form->ctDefHourCostTable()->itemText(0), QStringLiteral("Avulsa"));
        QCOMPARE(form->ctDefHourCostTable()->itemText(1), QStringLiteral("Tabela 2025"));
        const TReceivedRequest tables = Server().Requests("GET", "/dtos/thourcosttabledto").first();
        QCOMPARE(Criteria(tables), QStringList{"Inactive Equal False"});
        QVERIFY(!tables.HasQueryValue("options"));
        // isVisibleTo() asks about the check box itself, relative to the form, so the result does
        // not depend on whether the form is on screen.
        QVERIFY(!form->ctInactive()->isVisibleTo(form));

        form->odsMaster()->FieldByName("Name").SetAsString("Acme Ltda");
        form->odsMaster()->FieldByName("CNPJ").SetAsString("00000000000000");
        // Choosing a table by name fills its id through the lookup.
        form->odsMaster()->FieldByName("DefHourCostTableName").SetAsString("Tabela 2025");
        // Available at once, as the lookup by name runs while the field is being set.
        QCOMPARE(form->odsMaster()->FieldByName("DefHourCostTableId").AsInteger(), 1);
        // A percentage is shown as typed, never scaled by 100.
        form->odsMaster()->FieldByName("DefProfitMarginPercent").SetAsFloat(18.5);
        // The display has two decimals and a decimal comma: 18.5 becomes "18,50%". The stored
        // value stays 18.5, as the saved record shows further down.
        QCOMPARE(form->ctDefProfitMarginPercent()->text(), QStringLiteral("18,50%"));
        QCOMPARE(form->ctDefFixedExpensePercent()->text(), QStringLiteral("0,00%"));
        QCOMPARE(form->ctDefProfitMarginPercent()->maximum(), 100.0);
        Server().ClearRequests();
        form->acSaveExecute();
        // The request for the hour-cost tables is the last of the chain, so once it is there the
        // order of the others can be compared.
        QVERIFY(Settle([&] { return Server().Requests("GET", "/dtos/thourcosttabledto").size() == 1; }));
        QStringList order = Paths(Server().Requests());
        // Plain list requests for the company are taken out because their number and place are not
        // part of what is checked. The entry ending in "/first" is a different text and stays in.
        order.removeAll(QStringLiteral("GET /dtos/tenterprisedto"));
        QCOMPARE(order, (QStringList{"POST /dtos/tenterprisedto", "GET /dtos/tenterprisedto/first",
                                     "GET /dtos/thourcosttabledto"}));
        const QJsonObject saved = FClient.Records("TEnterpriseDto").first();
        QCOMPARE(saved["DefHourCostTableId"].toInt(), 1);
        QCOMPARE(saved["DefProfitMarginPercent"].toDouble(), 18.5);
        // The request having been received does not mean that its answer is stored, so the global
        // data needs a wait of its own before it is read.
        QVERIFY(Settle([&] { return EnterpriseGlobalData().HasData(); }));
        QCOMPARE(EnterpriseGlobalData().Data()->FName, QStringLiteral("Acme Ltda"));
    }
};

VW_UI_TEST_MAIN(TMasterDataJobsTest)
#include "tst_masterdata_jobs.moc"
