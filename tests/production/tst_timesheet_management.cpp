// Timesheet management against the in-process test server with the demo tenant: the query its filters
// build (period rules, criteria, no options), the filter lists, the grid's rows, colours and footer, the
// refresh after a correction or a delete, the correction dialog (body on the wire, server refusals, delete
// with its question, a failed load) and the right to manage timesheets. Screenshots of the window and the
// dialog go to the build tree (screenshots/).
#include "Base.BandedHeader.h"
#include "Business.GlobalData.h"
#include "Business.Management.Grid.h"
#include "Business.TimesheetManagement.DialogForm.h"
#include "Business.TimesheetManagement.Dto.h"
#include "Business.TimesheetManagement.MainForm.h"
#include "Controller.TimesheetManagement.h"
#include "Documents.Model.Registration.h"
#include "MasterData.Model.Registration.h"
#include "Production.Model.Registration.h"
#include "Production.Windows.Registration.h"
#include "TestSupport.DomainClient.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Ui.Registration.h"
#include "Zo.Components.ObjectDataSet.h"
#include "Zo.DataSet.h"
#include "Zo.Dialogs.Exceptions.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Json.Utils.h"
#include "Zo.Querying.Intf.h"
#include "Zo.Skin.Colors.h"
#include "Zo.Skin.h"
#include "Zo.Editors.DateTime.h"
#include "Zo.Widgets.GridFooter.h"
#include "Zo.Editors.Number.h"
#include "../ui/wire_helpers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#ifndef VW_SCREENSHOT_DIR
// Fallback when the build sets no directory; a relative path, so the pictures then land under the
// directory the test is run from.
#define VW_SCREENSHOT_DIR "screenshots"
#endif

namespace {

// The demo timesheets (testserver/seed/demo.json): slugs by id.
QString SlugOf(int ATimesheetId)
{
    // The id is written in base 10 and filled with zeros to seven places behind a fixed prefix, so
    // id 6 ends in 0000006. An id above 9999999 would make the slug longer, as the width is a
    // minimum.
    return QStringLiteral("0000000000000000000000009%1").arg(ATimesheetId, 7, 10, QChar(u'0'));
}

// Replaces the signed-in employee of the client side, with the DTO's other fields at their
// defaults. It does not touch the server's own idea of rights, which goes by the token. The main
// window reads the right when it is shown, so call this before opening it, or hide and show it
// again.
void SetEmployeeRights(bool AManagesTimeSheet)
{
    TEmployeeDto employee;
    employee.FFirstName = QStringLiteral("Mariana");
    employee.FManagesTimeSheet = AManagesTimeSheet;
    EmployeeGlobalData().SetData(&employee);
}

// Flattens the top-level criteria into "field relation value" texts in the query's own order, such
// as "EmployeeId Equal 3", so that one list comparison checks content and order together. Nested
// conditions do not appear here; a test that cares has to look at GetConditions() itself.
QStringList Criteria(const std::shared_ptr<IQuerying>& AQuery)
{
    QStringList result;
    for (const auto& item : AQuery->GetCondition()->GetItems()) {
        const QVariant value = item->GetValue();
        // The exact type is compared as well, because canConvert() is also true for values that
        // merely have a conversion to the type. Dates are written as ISO text, and the rest goes
        // through toString(), so an id of 3 gives "3".
        const QString text = value.canConvert<TDateTime>() && value.metaType() == QMetaType::fromType<TDateTime>()
                                 ? value.value<TDateTime>().ToIsoText()
                                 : value.toString();
        // The relation is written with its enumerator's name from Qt's meta-object, so the
        // expected texts in the tests have to use exactly the spelling of the enum.
        result.append(QStringLiteral("%1 %2 %3")
                          .arg(item->GetField(),
                               QString::fromLatin1(QMetaEnum::fromType<TQueryingRelationEnum>().valueToKey(
                                   static_cast<int>(item->GetRelation()))),
                               text));
    }
    return result;
}

// An invalid QDate leaves that end of the filter unset, which is how the tests ask for a missing
// date. The ids keep their defaults.
TTimesheetManagementFilter Period(const QDate& AStart, const QDate& AEnd)
{
    TTimesheetManagementFilter filter;
    if (AStart.isValid())
        filter.StartDate = TDateTime::FromDateAndTime(AStart);
    if (AEnd.isValid())
        filter.EndDate = TDateTime::FromDateAndTime(AEnd);
    return filter;
}

} // namespace

// Each test slot runs between init() and cleanup(), and a slot with a _data partner runs once for
// each of its rows, with a fresh server each time. A test drives the real windows, waits with
// Settle() for the answers and then reads both sides: what the widgets and data sets show, and
// which requests the server has recorded.
class TestTimesheetManagement : public TWindowTestBase
{
    Q_OBJECT

    TDomainClientFixture FClient;
    // The server keeps a record of the requests it got. Tests call ClearRequests() just before the
    // action they examine, or earlier traffic would satisfy their waits and spoil their "nothing
    // was sent" checks.
    TTestServer& Server() { return FClient.Server(); }
    // 60000 is the limit for a slow machine, not a fixed delay. The result says whether the
    // condition came true, so a call belongs inside QVERIFY.
    static bool Settle(const std::function<bool()>& ACondition) { return WaitUntil(ACondition, 60000); }

    // The window fills its four filter lists by itself once it opens. Waiting for four ended
    // loads, rather than four successful ones, lets this helper serve the test in which one list
    // fails.
    TTimesheetManagementMainForm* OpenManagement()
    {
        auto* form = OpenWindow<TTimesheetManagementMainForm>();
        // QVERIFY contains a plain "return;", which does not compile in a function that returns a
        // pointer, hence the lambda. A failure is recorded, but the helper still hands out the
        // window.
        [&] { QVERIFY(Settle([&] { return form->FilterLoadsEnded() == 4; })); }();
        return form;
    }

    // Loads the demo's April 2025 (every timesheet but the two of March).
    void LoadApril(TTimesheetManagementMainForm* AForm)
    {
        // Dates are set straight on the editors, without typing, and other filters stay as the
        // caller left them. A test that wants one employee chooses it before this call.
        AForm->edtStartDate()->setDate(QDate(2025, 4, 1));
        AForm->edtEndDate()->setDate(QDate(2025, 4, 30));
        Server().ClearRequests();
        AForm->acLoad()->trigger();
        // Both halves matter: the request proves that a load was started, the released lock that
        // its answer has been dealt with. The anchored pattern leaves out reads of a single
        // timesheet, whose path goes on with a slug. A failure here leaves only the helper, and
        // the calling test runs on.
        QVERIFY(Settle(
            [&] { return !AForm->IsLocked() && !Server().Requests("GET", "^/management/timesheet$").isEmpty(); }));
    }

    // Opens the dialog for one demo timesheet and waits until its load has ended, well or badly;
    // whether a record arrived is a separate question, answered by IsLoaded(). The dialog is shown
    // without a parent and not modally, so the test keeps control.
    TTimesheetManagementDialogForm* OpenDialog(int ATimesheetId)
    {
        auto* dialog = OpenWindow<TTimesheetManagementDialogForm>(nullptr, SlugOf(ATimesheetId));
        [&] { QVERIFY(Settle([&] { return dialog->IsLoadEnded() && !dialog->IsLocked(); })); }();
        // Typing, focus changes and the check of QApplication::focusWidget() need an active
        // window, so the helper does not return before activation has been waited for.
        dialog->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(dialog)); }();
        return dialog;
    }

    // Clicks into an editor, selects what it shows and types over it (an empty text empties it).
    static void TypeOver(QWidget* AEdit, const QString& AText)
    {
        // The click comes first, as it gives the editor the focus and would undo a selection made
        // earlier. Delete is a step of its own because keyClicks() with an empty text sends no key
        // at all. The text is merely typed at this point: Enter, Tab or a click elsewhere makes
        // the editor read it.
        QTest::mouseClick(AEdit, Qt::LeftButton, {}, QPoint(5, AEdit->height() / 2));
        QTest::keyClick(AEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(AEdit, Qt::Key_Delete);
        QTest::keyClicks(AEdit, AText);
    }

private slots:
    void initTestCase()
    {
        // Runs once before the first test, so the registered classes are there for each window and
        // each DTO the tests create.
        RegisterFrameworkClasses();
        RegisterMasterDataModelClasses();
        RegisterProductionModelClasses();
        RegisterDocumentsModelClasses();
        RegisterUiClasses();
        RegisterProductionWindowsClasses();
        // Saving a picture does not create missing folders, so the whole path is made here; an
        // existing one is fine.
        QDir().mkpath(QStringLiteral(VW_SCREENSHOT_DIR));
    }

    void cleanupTestCase()
    {
        // The clock function and the employee are global to the process, and cleanup() leaves both
        // in place, so they are taken away once after the last test.
        TClock::SetNowFunction({});
        EmployeeGlobalData().ClearData();
    }

    // Every test starts on a fresh demo tenant at a fixed time: 4 April 2025, 12:00.
    void init()
    {
        // Qt Test looks up init() by name and finds this one, so the base class's preparation has
        // to be called by hand.
        TWindowTestBase::init();
        FClient.StartDemo();
        // The server and the client each have a clock, and both are set to the same moment. The
        // window's default period and the total of a running timesheet depend on it. The server's
        // is set after StartDemo(), since each test gets a new one.
        Server().Server().SetNow(QStringLiteral("2025-04-04T12:00:00.000Z"));
        TClock::SetNowFunction([] { return TDateTime::Encode(2025, 4, 4, 12, 0, 0); });
        SetEmployeeRights(true);
        TTimesheetManagementMainForm::EditDialogRunner = {};
        // The list of handled exceptions is shared by all tests, and several of them check that it
        // is empty or wait for its first entry.
        TUiTestEnvironment::ClearHandledExceptions();
    }

    void cleanup()
    {
        // The base class cleans up while the server still runs, and the server is stopped last.
        TWindowTestBase::cleanup();
        // The runner is static and the tests' lambdas capture local variables by reference, so it
        // must not outlive the test that set it.
        TTimesheetManagementMainForm::EditDialogRunner = {};
        FClient.Stop();
    }

    // ---- the query

    // Start date first, then end date, then the span: more than 60 whole days is refused, reversed dates
    // are not.
    void periodRules_data()
    {
        // From 1 March to 30 April is 30 + 30 = 60 days, the longest span allowed; 1 May makes 61.
        // The reversed rows use the same dates swapped and get the same verdicts, so the distance
        // counts, not its sign. An empty refusal means that the period is accepted.
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("refusal");
        const QString noStart = QString::fromUtf8("Necessário informar uma data inicial!");
        const QString noEnd = QString::fromUtf8("Necessário informar uma data final!");
        const QString tooLong = QString::fromUtf8("Somente é possível selecionar um período de no máximo 60 dias!");
        QTest::newRow("no dates") << QDate() << QDate() << noStart;
        QTest::newRow("no start, span too long") << QDate() << QDate(2025, 12, 31) << noStart;
        QTest::newRow("no end") << QDate(2025, 3, 1) << QDate() << noEnd;
        QTest::newRow("60 days") << QDate(2025, 3, 1) << QDate(2025, 4, 30) << QString();
        QTest::newRow("61 days") << QDate(2025, 3, 1) << QDate(2025, 5, 1) << tooLong;
        QTest::newRow("reversed, 60 days") << QDate(2025, 4, 30) << QDate(2025, 3, 1) << QString();
        QTest::newRow("reversed, 61 days") << QDate(2025, 5, 1) << QDate(2025, 3, 1) << tooLong;
        // 30 days to 31 October and 30 more to 30 November make 60. Elapsed hours would differ by
        // one where the clocks change in between, so this row holds the rule to calendar days.
        QTest::newRow("over a daylight-saving change") << QDate(2018, 10, 1) << QDate(2018, 11, 30) << QString();
        QTest::newRow("same day") << QDate(2025, 4, 2) << QDate(2025, 4, 2) << QString();
    }
    void periodRules()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, refusal);
        try {
            // Coming back without an exception is right only for rows with no refusal. With one,
            // QVERIFY2 fails and prints the message that was expected. An exception other than
            // EDialogException is not caught here and fails the test.
            TTimesheetManagementMainForm::BuildQuerying(Period(start, end));
            QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        } catch (const EDialogException& e) {
            QCOMPARE(e.Message(), refusal);
        }
    }

    // The dates become the start at 00:00 and the finish at 23:59:59.999; only the ids that are set add
    // criteria; no sort, paging or options travel.
    void queryCriteria_data()
    {
        QTest::addColumn<int>("employee");
        QTest::addColumn<int>("resource");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("downtime");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("every filter on Todos") << 0 << 0 << 0 << 0 << 0 << QStringList();
        QTest::newRow("employee") << 3 << 0 << 0 << 0 << 0 << QStringList{"EmployeeId Equal 3"};
        QTest::newRow("order only") << 0 << 0 << 0 << 0 << 103 << QStringList{"ProdOrdId Equal 103"};
        // The criteria follow a fixed order: employee, resource, type, downtime, order. The list
        // comparison notices a swap even though the server would find the same rows.
        QTest::newRow("all five") << 3 << 1 << 2 << 5 << 103
                                  << QStringList{"EmployeeId Equal 3", "JobResourceId Equal 1", "JobTypeId Equal 2",
                                                 "JobDowntimeId Equal 5", "ProdOrdId Equal 103"};
    }
    void queryCriteria()
    {
        QFETCH(int, employee);
        QFETCH(int, resource);
        QFETCH(int, type);
        QFETCH(int, downtime);
        QFETCH(int, order);
        QFETCH(QStringList, extra);
        TTimesheetManagementFilter filter = Period(QDate(2025, 3, 1), QDate(2025, 4, 30));
        filter.EmployeeId = employee;
        filter.JobResourceId = resource;
        filter.JobTypeId = type;
        filter.JobDowntimeId = downtime;
        filter.ProdOrdId = order;
        const std::shared_ptr<IQuerying> query = TTimesheetManagementMainForm::BuildQuerying(filter);
        // The typed days are not shifted by a time zone: 1 March stays 2025-03-01 at midnight, and
        // 30 April reaches to its last millisecond, so timesheets that finish during the last day
        // are included.
        QCOMPARE(Criteria(query), QStringList({"TimesheetStartDateTime GreatherThanOrEqual 2025-03-01T00:00:00.000Z",
                                               "TimesheetFinishDateTime LessThanOrEqual 2025-04-30T23:59:59.999Z"})
                                      + extra);
        QCOMPARE(query->GetCondition()->GetLogic(), TQueryingLogicEnum::IsAnd);
        // Criteria() reads the top level only, so a nested condition would go unnoticed without
        // this check.
        QVERIFY(query->GetCondition()->GetConditions().isEmpty());
        // The same query as it would go into the address: it has to begin with the condition, and
        // the other parts must be absent altogether, not just empty.
        const QString params = query->ToParams();
        QVERIFY2(params.startsWith(QLatin1String("condition=")), qPrintable(params));
        QVERIFY2(!params.contains(QLatin1String("options")) && !params.contains(QLatin1String("sort"))
                     && !params.contains(QLatin1String("pagination")),
                 qPrintable(params));
    }

    // One month back from today, with the day cut to the length of the target month: 31 March 2025
    // has no 31 February to go to and becomes 28 February, or the 29th in 2024.
    void defaultStartDate_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        QTest::newRow("mid month") << QDate(2025, 4, 15) << QDate(2025, 3, 15);
        QTest::newRow("clamped to February") << QDate(2025, 3, 31) << QDate(2025, 2, 28);
        QTest::newRow("leap year") << QDate(2024, 3, 31) << QDate(2024, 2, 29);
        QTest::newRow("over the year") << QDate(2025, 1, 10) << QDate(2024, 12, 10);
    }
    void defaultStartDate()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        QCOMPARE(TTimesheetManagementMainForm::DefaultStartDate(today), start);
    }

    // Hours are not wrapped into days: 90061 = 25 × 3600 + 60 + 1 gives 25:01:01. The sum is 64
    // bits wide: 5000000000 = 1388888 × 3600 + 3200, and 3200 seconds are 53:20. An invalid
    // variant is shown as zero time.
    void footerText_data()
    {
        QTest::addColumn<QVariant>("sum");
        QTest::addColumn<QString>("text");
        QTest::newRow("25 hours") << QVariant(qint64(90061)) << QStringLiteral("25:01:01");
        QTest::newRow("zero") << QVariant(qint64(0)) << QStringLiteral("00:00:00");
        QTest::newRow("beyond 32 bits") << QVariant(qint64(5000000000)) << QStringLiteral("1388888:53:20");
        QTest::newRow("not a number") << QVariant() << QStringLiteral("00:00:00");
    }
    void footerText()
    {
        QFETCH(QVariant, sum);
        QFETCH(QString, text);
        QCOMPARE(TTimesheetManagementMainForm::TotalTimeText(sum), text);
    }

    // ---- the record

    // Whole seconds, never negative; a running timesheet counts up to the clock (milliseconds dropped).
    void totalTime_data()
    {
        // 07:15:00 to 09:00:30 is 1 h 45 min 30 s, or 6330 seconds. The running row counts from
        // 11:30:00 to this test's own clock, 12:00:15, which makes 1815. An empty finish stands
        // for a timesheet that still runs.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("finish");
        QTest::addColumn<int>("seconds");
        QTest::newRow("finished") << "2025-04-03T07:15:00.000Z"
                                  << "2025-04-03T09:00:30.000Z" << 6330;
        QTest::newRow("running") << "2025-04-04T11:30:00.000Z"
                                 << "" << 1815;
        QTest::newRow("finish before start") << "2025-04-03T09:00:00.000Z"
                                             << "2025-04-03T08:00:00.000Z" << 0;
    }
    void totalTime()
    {
        QFETCH(QString, start);
        QFETCH(QString, finish);
        QFETCH(int, seconds);
        // Replaces the noon set by init(), which puts it back for the next test. With .750 in the
        // clock, rounding up would give 1816 instead of 1815.
        TClock::SetNowFunction([] { return TDateTime::Encode(2025, 4, 4, 12, 0, 15, 750); });
        const QByteArray json =
            QStringLiteral("{\"TimesheetStartDateTime\":\"%1\",\"TimesheetFinishDateTime\":\"%2\","
                           "\"ProdOrdId\":12,\"ProdOrdItemCode\":1,\"ProdOrdItemOperationSequence\":20}")
                .arg(start, finish)
                .toUtf8();
        const auto record = TJsonUtils::LoadObjectFromUtf8<TTimesheetManagementDto>(json);
        QCOMPARE(record->TimesheetTotalTimeInSeconds(), seconds);
        // The item code is filled to three digits behind the order number, 12 and 1 giving
        // "12/001"; the operation's sequence is appended as it is.
        QCOMPARE(record->ProdOrdItemQualifiedCode(), QStringLiteral("12/001"));
        QCOMPARE(record->ProdOrdItemOperationQualifiedCode(), QStringLiteral("12/001-20"));
        // Computed keys never travel.
        const QString saved = TJsonUtils::SaveObjectToString(*record);
        // The closing quote in the last pattern is essential: without it the pattern would also
        // match TimesheetStartDateTime, a real field of the record.
        QVERIFY2(!saved.contains(QLatin1String("TotalTime")) && !saved.contains(QLatin1String("QualifiedCode"))
                     && !saved.contains(QLatin1String("TimesheetStartDate\"")),
                 qPrintable(saved));
    }

    // ---- the window

    void opensWithMonthAndFilterLists()
    {
        TTimesheetManagementMainForm* form = OpenManagement();
        QCOMPARE(form->windowTitle(), QStringLiteral("Gerenciamento de horas"));
        // Both dates come from the fixed clock: today, 4 April, as the end, and the same day a
        // month earlier as the start.
        QCOMPARE(form->edtStartDate()->date(), QDate(2025, 3, 4));
        QCOMPARE(form->edtEndDate()->date(), QDate(2025, 4, 4));
        // Nothing is loaded until asked; the four lists came without a query and without an overlay.
        QVERIFY(Server().Requests("GET", "/management/.*").isEmpty());
        for (const char* path :
             {"/dtos/temployeedto", "/dtos/tjobresourcedto", "/dtos/tjobtypedto", "/dtos/tjobdowntimedto"}) {
            const QList<TReceivedRequest> sent =
                Server().Requests("GET", QStringLiteral("^%1$").arg(QLatin1String(path)));
            // A count of exactly one is possible because the server is new for this test and
            // OpenManagement() has waited for all the lists.
            QCOMPARE(sent.size(), 1);
            QVERIFY(sent.first().RawQuery.isEmpty());
        }
        const std::pair<QComboBox*, TDataSet*> lists[] = {{form->cbxEmployee(), form->cdsEmployee()},
                                                          {form->cbxJobResource(), form->cdsJobResource()},
                                                          {form->cbxJobType(), form->cdsJobType()},
                                                          {form->cbxJobDowntime(), form->cdsJobDowntime()}};
        for (const auto& [combo, dataSet] : lists) {
            QCOMPARE(combo->currentText(), QStringLiteral("Todos"));
            QCOMPARE(combo->currentData().toInt(), 0);
            QCOMPARE(dataSet->RowAt(0).AsInteger("Id"), 0);
            QCOMPARE(combo->count(), dataSet->RecordCount());
        }
        QCOMPARE(form->cdsEmployee()->RecordCount(), 7);
        QCOMPARE(form->cbxEmployee()->itemText(3), QStringLiteral("Carlos Souza"));
    }

    // A list that fails keeps its "Todos" and its combo is set to it; the error goes to the handler.
    void failedFilterListStillSelectsTodos()
    {
        // The answer has to be scripted before the window opens, since the lists are requested on
        // opening. It is used up by this one request.
        Server().ScriptNext("GET", "^/dtos/tjobtypedto$", TScriptedAnswer::Error(500));
        TTimesheetManagementMainForm* form = OpenManagement();
        QCOMPARE(form->cbxJobType()->count(), 1);
        QCOMPARE(form->cbxJobType()->currentText(), QStringLiteral("Todos"));
        QCOMPARE(form->cbxJobType()->currentData().toInt(), 0);
        // The error may reach the handler after the load has been counted as ended, so it is
        // waited for.
        QVERIFY(Settle([] { return !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        // The failure of one list leaves the others alone: employees are complete.
        QCOMPARE(form->cbxEmployee()->count(), 7);
    }

    void emptiedComboReturnsToTodos()
    {
        TTimesheetManagementMainForm* form = OpenManagement();
        QComboBox* combo = form->cbxEmployee();
        // findData() looks for the id stored with the entry, so the test does not depend on the
        // order of the names.
        combo->setCurrentIndex(combo->findData(3));
        QCOMPARE(form->CaptureFilter().EmployeeId, 3);
        // Blanks count as empty. The exit handler is then called directly, so the test needs
        // neither an active window nor real focus changes.
        combo->setEditText(QStringLiteral("   "));
        form->OnFilterControlExit(combo);
        QCOMPARE(combo->currentText(), QStringLiteral("Todos"));
        QCOMPARE(form->CaptureFilter().EmployeeId, 0);
        QCOMPARE(form->cdsEmployee()->FieldByName("Id").AsInteger(), 0);
        // A typed name that is in the list chooses it.
        combo->setEditText(QStringLiteral("ana pereira"));
        form->OnFilterControlExit(combo);
        QCOMPARE(form->CaptureFilter().EmployeeId, 6);
    }

    // The order filter's lookup fills the title from the number typed.
    void orderFilterLookup()
    {
        TTimesheetManagementMainForm* form = OpenManagement();
        TObjectDataSet* filter = form->odsProdOrdFilter();
        if (!filter->IsEditing())
            filter->Edit();
        // A field can be set only while the data set is in edit mode, hence the check above. The
        // title is read on the very next line without waiting, so the lookup has to be done by
        // then.
        filter->FieldByName("ProdOrdId").SetAsInteger(103);
        QCOMPARE(filter->FieldByName("ProdOrdTitle").AsString(), QStringLiteral("Flanges de acoplamento"));
        QCOMPARE(form->CaptureFilter().ProdOrdId, 103);
        // Proof that the title was fetched from the server for the typed number.
        QVERIFY(!Server().Requests("GET", "/dtos/tprodorddto.*").isEmpty());
    }

    void loadSendsFiltersAndShowsRows()
    {
        TTimesheetManagementMainForm* form = OpenManagement();
        form->cbxEmployee()->setCurrentIndex(form->cbxEmployee()->findData(3));
        LoadApril(form);
        const TReceivedRequest sent = Server().Requests("GET", "^/management/timesheet$").last();
        // Read back from the recorded request, so this checks what really travelled, where
        // queryCriteria() checks the query object.
        QCOMPARE(SentCriteria(sent), QStringList({"TimesheetStartDateTime GreatherThanOrEqual 2025-04-01T00:00:00.000Z",
                                                  "TimesheetFinishDateTime LessThanOrEqual 2025-04-30T23:59:59.999Z",
                                                  "EmployeeId Equal 3"}));
        QVERIFY(!sent.HasQueryValue("options"));
        QVERIFY(!sent.HasQueryValue("sort"));
        TDataSet* rows = form->cdsTimesheet();
        QCOMPARE(rows->RecordCount(), 3);
        // Locate() makes timesheet 5 the current record; the field checks below and the navigator
        // text at the end all refer to that row.
        QVERIFY(rows->Locate("TimesheetId", 5));
        QCOMPARE(rows->FieldByName("EmployeeFullName").AsString(), QString::fromUtf8("Carlos Souza (Carlão)"));
        QCOMPARE(rows->FieldByName("JobDowntimeTitle").AsString(), QStringLiteral("Falta de material"));
        QCOMPARE(rows->FieldByName("JobTypeName").AsString(), QStringLiteral("Usinagem"));
        QCOMPARE(rows->FieldByName("ProdOrdItemQualifiedCode").AsString(), QStringLiteral("103/001"));
        QCOMPARE(rows->FieldByName("ProdOrdItemOperationQualifiedCode").AsString(), QStringLiteral("103/001-10"));
        // 2400 seconds are the 40 minutes this timesheet adds to the footer.
        QCOMPARE(rows->FieldByName("TimesheetTotalTimeInSeconds").AsInteger(), 2400);
        QCOMPARE(rows->FieldByName("TimesheetStartTime").DisplayText(), QStringLiteral("09:00:00"));
        // Footer: 25 + 275 + 40 minutes.
        TManagementGrid* grid = form->grdRecords();
        // 25 + 275 + 40 = 340 minutes, or 5 hours 40. The footer sums all the rows, whichever one
        // is current.
        QCOMPARE(grid->Footer()->Text(grid->ColumnOf("TimesheetTotalTimeInSeconds")), QStringLiteral("05:40:00"));
        // Timesheet 5 is the last of the three rows, and the navigator follows the data set's
        // cursor.
        QCOMPARE(grid->NavigatorInfo()->text(), QStringLiteral("Registro 3 de 3"));
    }

    // A running timesheet's total counts up to the load and then stays.
    void runningTotalFreezesAtLoad()
    {
        TTimesheetManagementMainForm* form = OpenManagement();
        form->cbxEmployee()->setCurrentIndex(form->cbxEmployee()->findData(4));
        LoadApril(form);
        TDataSet* rows = form->cdsTimesheet();
        // The server lets the running one through the finish criterion.
        QCOMPARE(rows->RecordCount(), 2);
        QVERIFY(rows->Locate("TimesheetId", 7));
        QVERIFY(rows->FieldByName("TimesheetFinishDateTime").IsNull());
        // 28 h 45 min back from noon on 4 April is 07:15 on 3 April, the start of the timesheet
        // that still runs.
        QCOMPARE(rows->FieldByName("TimesheetTotalTimeInSeconds").AsInteger(), 28 * 3600 + 45 * 60);
        // Six hours later a total computed anew would be 34 h 45 min. The unchanged value shows
        // that the row keeps what was computed when it was loaded.
        TClock::SetNowFunction([] { return TDateTime::Encode(2025, 4, 4, 18, 0, 0); });
        QCOMPARE(rows->FieldByName("TimesheetTotalTimeInSeconds").AsInteger(), 28 * 3600 + 45 * 60);
        TManagementGrid* grid = form->grdRecords();
        const QModelIndex total = grid->Proxy()->index(0, grid->ColumnOf("TimesheetTotalTimeInSeconds"));
        QVERIFY(!total.data().toString().isEmpty());
    }

    // Rows take the colour of their kind; the kind column shows a picture and no text.
    void rowColoursAndPictures()
    {
        TTimesheetManagementMainForm* form = OpenManagement();
        LoadApril(form);
        TManagementGrid* grid = form->grdRecords();
        QCOMPARE(grid->Proxy()->rowCount(), 7);
        const int kind = grid->ColumnOf("TimesheetKind");
        // Keyed by kind, so a later row replaces an earlier one and the colour compared is that of
        // the last row of each kind. The kind is read through ValueRole, as its cell shows no
        // text.
        QHash<QString, QColor> seen;
        for (int row = 0; row < grid->Proxy()->rowCount(); ++row) {
            const QModelIndex index = grid->Proxy()->index(row, kind);
            seen.insert(index.data(TDataSetTableModel::ValueRole).toString(),
                        index.data(Qt::BackgroundRole).value<QColor>());
        }
        QCOMPARE(seen.value("Setup"), TSkinMaterialColors::Green50());
        QCOMPARE(seen.value("Production"), TSkinMaterialColors::Green100());
        // The text colour is fixed and does not follow the skin, because the row colours behind it
        // are light in either skin.
        QCOMPARE(seen.value("Downtime"), TSkinMaterialColors::Orange100());
        // Readable on those colours in the dark skin as well.
        QCOMPARE(grid->Proxy()->index(0, kind).data(Qt::ForegroundRole).value<QColor>(), QColor(0x212121));
        // The bands are read by their index in the header, so the comparison covers their number
        // and their order as well as the captions.
        const QStringList bands = [&] {
            QStringList result;
            for (int band = 0; band < grid->Header()->BandCount(); ++band)
                result.append(grid->Header()->BandCaption(band));
            return result;
        }();
        QCOMPARE(bands, QStringList({"Apontamento", "Operador", "Recurso", QString::fromUtf8("Tipo de serviço"),
                                     QString::fromUtf8("Operação"), QString::fromUtf8("Ordem de produção"),
                                     QString::fromUtf8("Item da ordem de produção")}));
        // The origin is shown as a translated word and not as the stored value; its beginning is
        // enough to tell.
        QVERIFY(grid->Proxy()
                    ->index(0, grid->ColumnOf("TimesheetOrigin"))
                    .data()
                    .toString()
                    .startsWith(QString::fromUtf8("Eletr")));
    }

    void refusalRequestsNothing()
    {
        TTimesheetManagementMainForm* form = OpenManagement();
        // Rows are loaded first so that the end of the test can show that a refused load leaves
        // the seven of them in place.
        LoadApril(form);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        TypeOver(form->edtStartDate(), QString());
        // Leaving the editor makes it read the text. The filter's date editor accepts being empty;
        // it is the load that refuses a missing date.
        QTest::keyClick(form->edtStartDate(), Qt::Key_Tab);
        QCOMPARE(form->edtStartDate()->text(), QString());
        // Without this the request of LoadApril() would still be on record and the emptiness check
        // below would fail.
        Server().ClearRequests();
        form->acLoad()->trigger();
        QVERIFY(Settle([] { return !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        QVERIFY2(TUiTestEnvironment::HandledExceptions().last().contains(
                     QString::fromUtf8("Necessário informar uma data inicial!")),
                 qPrintable(TUiTestEnvironment::HandledExceptions().join('\n')));
        QVERIFY(Server().Requests("GET", "/management/.*").isEmpty());
        QVERIFY(!form->IsLocked());
        QCOMPARE(form->cdsTimesheet()->RecordCount(), 7);
    }

    // A filter date that does not exist keeps its mark, and the load sends nothing.
    void impossibleFilterDateLoadsNothing()
    {
        TTimesheetManagementMainForm* form = OpenManagement();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        TypeOver(form->edtStartDate(), QStringLiteral("31/02/2025"));
        QTest::keyClick(form->edtStartDate(), Qt::Key_Tab);
        // Here the editor itself refuses the text, unlike an empty one, and marks it with this
        // property when it is left.
        QVERIFY(form->edtStartDate()->property("validationError").toBool());
        Server().ClearRequests();
        form->acLoad()->trigger();
        // Checked at once after the trigger: a load that had begun would hold the lock.
        QVERIFY(!form->IsLocked());
        QVERIFY(Server().Requests("GET", "/management/.*").isEmpty());
        // The wrong text is kept as typed, so the user can correct it.
        QCOMPARE(form->edtStartDate()->text(), QStringLiteral("31/02/2025"));
    }

    // After the dialog: a correction is read back into the row; a delete gives 404 and the row goes
    // without a word; any other failure keeps the row and is shown.
    void refreshAfterDialog_data()
    {
        // Only the refresh behaviour is of interest, so a runner takes the place of the dialog. It
        // changes the server's data as the dialog would, then returns a modal result; on mrOk the
        // window reads the one row again.
        QTest::addColumn<QString>("what");
        QTest::newRow("corrected") << "corrected";
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("server error") << "error";
        QTest::newRow("cancelled") << "cancelled";
    }
    void refreshAfterDialog()
    {
        QFETCH(QString, what);
        TTimesheetManagementMainForm* form = OpenManagement();
        LoadApril(form);
        TDataSet* rows = form->cdsTimesheet();
        // The edit action works on the current record, so the row is chosen first.
        QVERIFY(rows->Locate("TimesheetId", 6));
        QString shownSlug;
        TTimesheetManagementMainForm::EditDialogRunner = [&](QWidget*, const QString& ASlug) {
            shownSlug = ASlug;
            if (what == QLatin1String("corrected")) {
                TTimesheetManagementEditDto body;
                body.FTimesheetSlug = ASlug;
                body.FTimesheetStartDate = TDate::FromQDate(QDate(2025, 4, 3));
                body.FTimesheetStartTime = TTime::FromQTime(QTime(7, 5, 0));
                body.FTimesheetFinishDate = TDate::FromQDate(QDate(2025, 4, 3));
                body.FTimesheetFinishTime = TTime::FromQTime(QTime(7, 20, 0));
                TTimesheetManagementController::UpdateTimesheet(body);
            } else if (what == QLatin1String("deleted")) {
                TTimesheetManagementController::DeleteTimesheet(ASlug);
            } else if (what == QLatin1String("error")) {
                // Fails just the next read of a single timesheet, which is the refresh after the
                // runner returns.
                Server().ScriptNext("GET", "/management/timesheet/.+", TScriptedAnswer::Error(500));
            }
            // Both results are turned into int so that the lambda has a single return type.
            return what == QLatin1String("cancelled") ? int(mrCancel) : int(mrOk);
        };
        Server().ClearRequests();
        form->acEdit()->trigger();
        // No wait is needed: the runner is called inside trigger(), and it received the slug of
        // the current row.
        QCOMPARE(shownSlug, SlugOf(6));
        if (what == QLatin1String("cancelled")) {
            // A refresh sent by mistake needs a moment to reach the server, so the absence of one
            // is checked after a short wait.
            QTest::qWait(50);
            QVERIFY(Server().Requests("GET", "/management/timesheet/.+").isEmpty());
            QCOMPARE(rows->RecordCount(), 7);
            return;
        }
        QVERIFY(Settle(
            [&] { return !form->IsLocked() && !Server().Requests("GET", "/management/timesheet/.+").isEmpty(); }));
        QCOMPARE(Server().Requests("GET", "/management/timesheet/.+").last().Path,
                 "/management/timesheet/" + SlugOf(6));
        if (what == QLatin1String("corrected")) {
            QCOMPARE(rows->RecordCount(), 7);
            // The refreshed row is still the current one. 07:05 to 07:20 is the 15 minutes
            // expected next.
            QCOMPARE(rows->FieldByName("TimesheetId").AsInteger(), 6);
            QCOMPARE(rows->FieldByName("TimesheetTotalTimeInSeconds").AsInteger(), 15 * 60);
            QCOMPARE(rows->FieldByName("TimesheetStartTime").DisplayText(), QStringLiteral("07:05:00"));
            QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty());
        } else if (what == QLatin1String("deleted")) {
            QCOMPARE(Server().Requests("GET", "/management/timesheet/.+").last().Status, 404);
            // The 404 takes the row out of the loaded set, seven becoming six, with no reload of
            // the list.
            QCOMPARE(rows->RecordCount(), 6);
            QVERIFY(!rows->Locate("TimesheetId", 6));
            // Gives a late error message time to turn up before its absence is checked.
            QTest::qWait(50);
            QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty());
        } else {
            QVERIFY(Settle([] { return !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
            QCOMPARE(rows->RecordCount(), 7);
            QVERIFY(rows->Locate("TimesheetId", 6));
        }
    }

    // Without ManagesTimeSheet nothing offers a correction, and the server refuses one too.
    void editNeedsTheRight()
    {
        // Has to come before the window opens, as the right is looked at on showing.
        SetEmployeeRights(false);
        TTimesheetManagementMainForm* form = OpenManagement();
        LoadApril(form);
        QVERIFY(!form->acEdit()->isVisible());
        QVERIFY(!form->acEdit()->isEnabled());
        QVERIFY(form->grdRecords()->PopupMenu() == nullptr);
        QVERIFY(form->grdRecords()->MenuButton()->isHidden());
        bool shown = false;
        TTimesheetManagementMainForm::EditDialogRunner = [&](QWidget*, const QString&) {
            shown = true;
            return int(mrCancel);
        };
        // Calls the handler itself, past the disabled action, to show that it checks the right on
        // its own.
        form->acEditExecute();
        QVERIFY(!shown);
        // Given back on the next show.
        SetEmployeeRights(true);
        // Hiding and showing makes the same window look at the right again; the action and the
        // grid's popup menu come back.
        form->hide();
        form->show();
        QVERIFY(form->acEdit()->isEnabled());
        QVERIFY(form->grdRecords()->PopupMenu() == form->pmRecords());

        Server().AddUser(QStringLiteral("demo"), QStringLiteral("carlos.souza"), QStringLiteral("segredo"));
        // The client now speaks to the server as an employee without the right. The flag set above
        // is still on at the client, so the refusal below is the server's own decision.
        TRestClient::SetAuthToken(Server().IssueToken(QStringLiteral("demo"), QStringLiteral("carlos.souza")));
        try {
            TTimesheetManagementController::DeleteTimesheet(SlugOf(6));
            QFAIL("the server took a delete from an employee without the right");
        } catch (const ERestClientRequestException& e) {
            // A delete that goes through ends in QFAIL; a refusal has to be exactly 403, not some
            // other error.
            QCOMPARE(e.RestMessage().HttpStatus(), 403);
        }
        // The nine timesheets of the demo are all still stored, so the refusal came before any
        // change.
        QCOMPARE(FClient.Server().Records(QStringLiteral("demo"), QStringLiteral("TTimesheet")).size(), 9);
    }

    // ---- the dialog

    // What the dialog shows for a setup, a downtime and a production timesheet; delete only while the
    // operation is not finished.
    void dialogShowsTimesheet_data()
    {
        // A finished operation blocks deleting but not correcting: OK and the editors are enabled
        // in all three rows. canDelete is therefore also the opposite of the "finished" check box.
        QTest::addColumn<int>("timesheet");
        QTest::addColumn<bool>("downtimeShown");
        QTest::addColumn<bool>("canDelete");
        QTest::addColumn<QString>("kindText");
        QTest::newRow("setup, open operation") << 6 << false << true << "Setup";
        QTest::newRow("downtime, finished operation") << 5 << true << false << "Parada";
        QTest::newRow("production, finished operation") << 4 << false << false << QString::fromUtf8("Produção");
    }
    void dialogShowsTimesheet()
    {
        QFETCH(int, timesheet);
        QFETCH(bool, downtimeShown);
        QFETCH(bool, canDelete);
        QFETCH(QString, kindText);
        TTimesheetManagementDialogForm* dialog = OpenDialog(timesheet);
        QVERIFY(dialog->IsLoaded());
        QCOMPARE(dialog->windowTitle(), QString::fromUtf8("Edição manual de apontamentos de horas"));
        // Asked of the dialog rather than of a widget; of the three kinds only the downtime has
        // this part shown.
        QCOMPARE(dialog->IsJobDowntimeShown(), downtimeShown);
        QCOMPARE(dialog->acDelete()->isEnabled(), canDelete);
        QCOMPARE(dialog->btDelete()->isEnabled(), canDelete);
        QVERIFY(dialog->acOk()->isEnabled());
        QVERIFY(dialog->edtStartDate()->isEnabled());
        QCOMPARE(dialog->lblKindText()->text(), kindText);
        QCOMPARE(dialog->chkOperationFinished()->isChecked(), !canDelete);
        QCOMPARE(dialog->cdsTimesheet()->FieldByName("TimesheetId").AsInteger(), timesheet);
        QCOMPARE(Server().Requests("GET", "/management/timesheet/.+").last().Path,
                 "/management/timesheet/" + SlugOf(timesheet));
    }

    // The body: the slug, the date part of the date editors and the time part of the time editors, to the
    // second, in the wire's forms; the dialog closes with OK.
    void dialogSavesCorrection()
    {
        TTimesheetManagementDialogForm* dialog = OpenDialog(4);
        // Short forms are accepted: an hour without its zero, and below it a date as bare digits,
        // day first, so 03042025 is 3 April 2025. Clicking into the next editor makes the previous
        // one read its text.
        TypeOver(dialog->edtStartTime(), QStringLiteral("7:30:15"));
        TypeOver(dialog->edtFinishDate(), QStringLiteral("03042025"));
        TypeOver(dialog->edtFinishTime(), QStringLiteral("11:45:00"));
        Server().ClearRequests();
        // Enter in the last editor reads it and runs the dialog's Ok.
        QTest::keyClick(dialog->edtFinishTime(), Qt::Key_Return);
        QVERIFY(Settle(
            [&] { return !dialog->IsLocked() && !Server().Requests("PUT", "/management/timesheet/.+").isEmpty(); }));
        const TReceivedRequest sent = Server().Requests("PUT", "/management/timesheet/.+").last();
        QCOMPARE(sent.Path, "/management/timesheet/" + SlugOf(4));
        // Compared byte by byte, so an added key, another order or another format fails. The start
        // date was not touched and is sent as loaded, since the body carries all four parts.
        QCOMPARE(sent.Body,
                 QByteArray("{\"TimesheetSlug\":\"" + SlugOf(4).toLatin1()
                            + "\",\"TimesheetStartDate\":\"2025-04-02\",\"TimesheetStartTime\":\"07:30:15\","
                              "\"TimesheetFinishDate\":\"2025-04-03\",\"TimesheetFinishTime\":\"11:45:00\"}"));
        QCOMPARE(sent.Status, 204);
        QCOMPARE(dialog->ModalResult(), int(mrOk));
        // A new read from the server shows that the separate date and time parts were joined and
        // stored.
        const auto stored = TTimesheetManagementController::SelectTimesheetBySlug(SlugOf(4));
        QCOMPARE(stored->FTimesheetStartDateTime.ToIsoText(), QStringLiteral("2025-04-02T07:30:15.000Z"));
        QCOMPARE(stored->FTimesheetFinishDateTime.ToIsoText(), QStringLiteral("2025-04-03T11:45:00.000Z"));
    }

    // The server's refusal (a finish before the start) is shown and the dialog stays open with the edits.
    void dialogKeepsRefusedCorrection()
    {
        TTimesheetManagementDialogForm* dialog = OpenDialog(6);
        TypeOver(dialog->edtFinishTime(), QStringLiteral("06:00:00"));
        QTest::mouseClick(dialog->btOk(), Qt::LeftButton);
        // Waits for the released lock and for the error, as the refusal is known only after the
        // answer.
        QVERIFY(Settle([&] { return !dialog->IsLocked() && !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        QCOMPARE(Server().Requests("PUT", "/management/timesheet/.+").last().Status, 422);
        QVERIFY2(TUiTestEnvironment::HandledExceptions().last().startsWith(
                     QLatin1String("ERestClientRequestException: The finish is before the start")),
                 qPrintable(TUiTestEnvironment::HandledExceptions().join('\n')));
        // mrNone means that the dialog has not closed, and the refused 06:00 is still in the
        // editor for another try.
        QCOMPARE(dialog->ModalResult(), int(mrNone));
        QCOMPARE(dialog->edtFinishTime()->time(), QTime(6, 0, 0));
    }

    // A time typed over the selection (all of it, or only the minutes) is what the editor shows and what
    // is sent, whether the dialog is confirmed by Enter or by a click on its button.
    void dialogSendsTheTypedTime_data()
    {
        // The rows cross the two ways of typing with the two ways of confirming. A bare "630" is
        // read as hour 6, minute 30, and gets its seconds filled in.
        QTest::addColumn<bool>("minutesOnly");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // empty: the old time with the typed minutes
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("whole time, Enter") << false << "06:00:00"
                                           << "06:00:00" << true;
        QTest::newRow("noon, click") << false << "12:00:00"
                                     << "12:00:00" << false;
        QTest::newRow("short form, click") << false << "630"
                                           << "06:30:00" << false;
        QTest::newRow("minutes only, Enter") << true << "30"
                                             << "" << true;
    }
    void dialogSendsTheTypedTime()
    {
        QFETCH(bool, minutesOnly);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, byEnter);
        TTimesheetManagementDialogForm* dialog = OpenDialog(4);
        TTimeEdit* start = dialog->edtStartTime();
        const QString old = start->text();
        // The positions used below rely on the form HH:MM:SS, eight characters.
        QCOMPARE(old.size(), 8);
        if (minutesOnly) {
            // The caret goes to the start, then three steps right past the hour and its colon; two
            // steps with Shift select the two minute digits.
            QTest::mouseClick(start, Qt::LeftButton, {}, QPoint(5, start->height() / 2));
            QTest::keyClick(start, Qt::Key_Home);
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(start, Qt::Key_Right);
            QTest::keyClick(start, Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(start, Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClicks(start, typed);
            // Characters 0 to 2 and those from 5 on are kept: an old 07:15:00 with "30" typed
            // gives 07:30:00.
            shown = old.left(3) + typed + old.mid(5);
        } else {
            TypeOver(start, typed);
        }
        Server().ClearRequests();
        if (byEnter)
            QTest::keyClick(start, Qt::Key_Return);
        else
            QTest::mouseClick(dialog->btOk(), Qt::LeftButton);
        // What the editor shows is compared right after confirming, and the same text is then
        // looked for in the body, so display and wire cannot differ.
        QCOMPARE(start->text(), shown);
        QVERIFY(Settle(
            [&] { return !dialog->IsLocked() && !Server().Requests("PUT", "/management/timesheet/.+").isEmpty(); }));
        // Parsed rather than compared as bytes, because only the start time matters here.
        const QJsonObject body =
            QJsonDocument::fromJson(Server().Requests("PUT", "/management/timesheet/.+").last().Body).object();
        QCOMPARE(body.value(QStringLiteral("TimesheetStartTime")).toString(), shown);
        QCOMPARE(dialog->ModalResult(), int(mrOk));
    }

    // A time or date that does not exist is refused with the editor's mark: Enter and the button send
    // nothing, and the dialog stays open until a time that exists is typed.
    void dialogRefusesImpossibleTime_data()
    {
        // The flag chooses between the start date and the start time editor. Empty texts are in
        // the list too: the dialog's editors refuse them, where the main window's filter dates
        // accept them.
        QTest::addColumn<bool>("date");
        QTest::addColumn<QString>("typed");
        QTest::newRow("hour 25") << false << "25:00:00";
        QTest::newRow("minute 75") << false << "07:75:00";
        QTest::newRow("emptied time") << false << "";
        QTest::newRow("30 February") << true << "30/02/2025";
        QTest::newRow("emptied date") << true << "";
    }
    void dialogRefusesImpossibleTime()
    {
        QFETCH(bool, date);
        QFETCH(QString, typed);
        TTimesheetManagementDialogForm* dialog = OpenDialog(4);
        // Both editors are used through their common base; the cast gives the two branches of ?:
        // one type.
        TTemporalEdit* edit = date ? static_cast<TTemporalEdit*>(dialog->edtStartDate()) : dialog->edtStartTime();
        const QString old = edit->text();
        TypeOver(edit, typed);
        Server().ClearRequests();
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(edit->property("validationError").toBool());
        QVERIFY(!edit->Error().isEmpty());
        // The refused text is left as typed, neither corrected nor put back to the old value.
        QCOMPARE(edit->text(), typed);
        QVERIFY(!dialog->IsLocked()); // no save started
        QTest::mouseClick(dialog->btOk(), Qt::LeftButton);
        QVERIFY(!dialog->IsLocked());
        // A click on OK must not take the user away from the mistake: the focus is on the marked
        // editor afterwards.
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(dialog->ModalResult(), int(mrNone));
        QVERIFY(Server().Requests("PUT", ".*").isEmpty());

        // Typing the old value clears the mark, and the same Enter that was refused before now
        // saves.
        TypeOver(edit, old);
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!edit->property("validationError").toBool());
        QVERIFY(Settle([&] { return !dialog->IsLocked() && !Server().Requests("PUT", ".*").isEmpty(); }));
        QCOMPARE(dialog->ModalResult(), int(mrOk));
    }

    void dialogDeletes_data()
    {
        // The answer is a button's caption as written in the code, with the & that marks its
        // shortcut letter.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("yes") << "&Sim" << true;
        QTest::newRow("no") << QString::fromUtf8("&Não") << false;
    }
    void dialogDeletes()
    {
        QFETCH(QString, answer);
        QFETCH(bool, deleted);
        TTimesheetManagementDialogForm* dialog = OpenDialog(6);
        // The answer is laid ready before the action runs, because the question is put and
        // answered inside trigger(). Right after it, Last() can be read.
        Dialogs().AnswerNext(answer);
        Server().ClearRequests();
        dialog->acDelete()->trigger();
        QCOMPARE(Dialogs().Last().Content,
                 QStringLiteral("Deseja realmente apagar o apontamento de horas selecionado?"));
        QCOMPARE(Dialogs().Last().Footer, QString::fromUtf8("Essa operação é irreversível."));
        if (!deleted) {
            QTest::qWait(50);
            QVERIFY(Server().Requests("DELETE", ".*").isEmpty());
            QCOMPARE(dialog->ModalResult(), int(mrNone));
            return;
        }
        QVERIFY(Settle([&] { return !dialog->IsLocked() && !Server().Requests("DELETE", ".*").isEmpty(); }));
        QCOMPARE(Server().Requests("DELETE", ".*").last().Path, "/management/timesheet/" + SlugOf(6));
        QCOMPARE(dialog->ModalResult(), int(mrOk));
        // Nine timesheets in the demo, less the one deleted.
        QCOMPARE(FClient.Server().Records(QStringLiteral("demo"), QStringLiteral("TTimesheet")).size(), 8);
    }

    // No record arrived: nothing may be edited, saved or deleted, and the error is shown.
    void dialogAfterFailedLoad()
    {
        // Has to be scripted before the dialog opens, as the dialog requests its record on
        // opening.
        Server().ScriptNext("GET", "/management/timesheet/.+", TScriptedAnswer::Error(500));
        TTimesheetManagementDialogForm* dialog = OpenDialog(6);
        QVERIFY(!dialog->IsLoaded());
        // A failed load gives the lock back, so the dialog can still be closed; what keeps it from
        // being used is that its actions and editors are disabled.
        QVERIFY(!dialog->IsLocked());
        QVERIFY(!dialog->acOk()->isEnabled());
        QVERIFY(!dialog->btOk()->isEnabled());
        QVERIFY(!dialog->acDelete()->isEnabled());
        QVERIFY(!dialog->edtStartDate()->isEnabled());
        QVERIFY(!dialog->IsJobDowntimeShown());
        QVERIFY(Settle([] { return !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        Server().ClearRequests();
        // The handlers are called directly, past the disabled actions, so each must refuse by
        // itself when there is no record.
        dialog->acOkExecute();
        dialog->acDeleteExecute();
        QTest::qWait(50);
        QVERIFY(Server().Requests("PUT", ".*").isEmpty());
        QVERIFY(Server().Requests("DELETE", ".*").isEmpty());
    }

    // ---- the banded header

    // A band spans its shown columns and disappears with the last of them.
    void bandFollowsItsColumns()
    {
        // Four columns with a band over 1 and 2, so there is a column without a band on either
        // side. No form or server takes part.
        QStandardItemModel model(2, 4);
        QTableView view;
        auto* header = new TBandedHeader(&view);
        view.setHorizontalHeader(header);
        view.setModel(&model);
        const int band = header->AddBand(QStringLiteral("Recurso"), {1, 2});
        view.resize(600, 200);
        // The sections' positions and sizes are compared below, so the view is shown and its
        // exposure waited for first.
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(header->BandOf(2), band);
        QCOMPARE(header->BandOf(0), -1);
        QCOMPARE(header->BandRect(band).left(), header->sectionViewportPosition(1));
        QCOMPARE(header->BandRect(band).width(), header->sectionSize(1) + header->sectionSize(2));
        // One band height for the row of bands and one for the row of column captions.
        QCOMPARE(header->sizeHint().height(), 2 * header->BandHeight());
        // With column 1 hidden the band begins at column 2 and is as wide as what is left; when
        // that goes too, its rectangle is empty.
        view.setColumnHidden(1, true);
        QCOMPARE(header->BandRect(band).left(), header->sectionViewportPosition(2));
        view.setColumnHidden(2, true);
        QVERIFY(!header->IsBandVisible(band));
        QVERIFY(header->BandRect(band).isEmpty());
    }

    // ---- screenshots

    void screenshots()
    {
        // Both windows are opened anew for each skin, after the skin is set, so they are built and
        // painted in it from the start.
        for (const TSkinNameEnum skin : {TSkinNameEnum::White, TSkinNameEnum::Dark}) {
            TSkin::SetCurrentSkin(skin);
            const QString suffix = skin == TSkinNameEnum::White ? QStringLiteral("white") : QStringLiteral("dark");
            TTimesheetManagementMainForm* form = OpenManagement();
            form->resize(1400, 620);
            LoadApril(form);
            QTest::qWait(50);
            QVERIFY(form->grab().save(QDir(VW_SCREENSHOT_DIR).filePath("timesheet_management_" + suffix + ".png")));
            // Timesheet 5 is the downtime, the kind for which the dialog shows its extra part, so
            // the picture has the most to show.
            TTimesheetManagementDialogForm* dialog = OpenDialog(5);
            QTest::qWait(50);
            QVERIFY(dialog->grab().save(
                QDir(VW_SCREENSHOT_DIR).filePath("timesheet_management_dialog_" + suffix + ".png")));
            form->close();
            dialog->close();
        }
        // The skin is global, so the light one is put back at the end.
        TSkin::SetCurrentSkin(TSkinNameEnum::White);
    }
};

// The test class is defined in this .cpp and has Q_OBJECT, so the code moc generates for it has to
// be included below.
VW_UI_TEST_MAIN(TestTimesheetManagement)
#include "tst_timesheet_management.moc"
