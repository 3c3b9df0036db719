/*
 * Drives record, single-record and search windows through their actions and checks the outcome in
 * four places: the dataset, the toolbar, the dialogs and the requests a test server received.
 * Small forms and services in the anonymous namespace set flags at a chosen step of construction
 * or note how they were called. The test class shares one client and server between its tests, and
 * its init() empties records, requests and scripted answers first, which is what lets a test
 * compare exact counts. Loads and saves end after the call that starts them, so results are read
 * only once Settle has seen the window unlock. The closing test checks the field, nested list and
 * lookup names of the registered windows against the record classes.
 */
#include "Business.MainDto.SingleRecord.BaseForm.h"
#include "Controller.MainDto.h"
#include "TestSupport.DomainClient.h"
#include "TestSupport.UiDriver.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Ui.Registration.h"
#include "Zo.Components.Lookup.Controller.h"
#include "Zo.Dialogs.Wait.Impl.h"
#include "Zo.Json.Utils.h"
#include "Zo.RttiUtils.h"
#include "record_windows_fixture.h"
#include "wire_helpers.h"

#include <QAction>
#include <QApplication>
#include <QJsonDocument>
#include <QMenu>
#include <QMetaProperty>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

// Counts the paints a widget receives.
class TPaintCounter : public QObject
{
public:
    // Qt drops the filter when this object is destroyed, so a counter on the stack may go away
    // before the widget it watches.
    explicit TPaintCounter(QWidget* AWidget) { AWidget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        Count += AEvent->type() == QEvent::Paint ? 1 : 0;
        // False passes the event on; returning true would swallow the very paint being counted.
        return false;
    }
};

// Records the report modules it was asked to show.
class TFakeReportDialog : public IReportDialogService
{
public:
    // The data function is ignored, so a test using this service proves that a report was asked
    // for, not what it would contain.
    void Show(const QString& AReportModuleClassName, TReportDataFunc) override
    {
        Modules.append(AReportModuleClassName);
    }
    QStringList Modules;
};

// An import service that merely exists. Choosing a file answers false, as a user who cancels
// would, and ReadScheme gives null, so it is enough for tests about the button's visibility but
// not for running an import.
class TFakeDataImport : public IDataImportService
{
public:
    bool SelectSpreadsheetFile(QString&) override { return false; }
    std::unique_ptr<TDataImportScripts> ReadScheme(const QString&) override { return nullptr; }
    int Run(TDataSet&, const TDataImportScripts&, const QString&) override { return 0; }
    void Design(const QString&, TDataSet&) override {}
};

// An import of Rows sheet rows: the window's record goes into editing with its title changed.
class TRowsImport : public IDataImportService
{
public:
    explicit TRowsImport(int ARows) : Rows(ARows) {}
    bool SelectSpreadsheetFile(QString& AFileName) override
    {
        AFileName = QStringLiteral("rows.xlsx");
        return true;
    }
    // The scheme is empty because Run below ignores it and makes its change on its own.
    std::unique_ptr<TDataImportScripts> ReadScheme(const QString&) override
    {
        return std::make_unique<TDataImportScripts>();
    }
    // Leaves ATarget in editing without posting, so the change is still pending when the window
    // gets control back. The title is changed even when Rows is 0: only the returned count tells
    // the window whether unsaved sheet rows exist.
    int Run(TDataSet& ATarget, const TDataImportScripts&, const QString&) override
    {
        ATarget.Edit();
        ATarget.FieldByName(QStringLiteral("Title")).SetAsString(QStringLiteral("Importado"));
        return Rows;
    }
    void Design(const QString&, TDataSet&) override {}
    int Rows = 0;
};

// Keeps each call as one string, so a test can compare owner, slug and caption in a single step
// and an unexpected extra call shows up as an extra entry.
class TAttachmentSpy : public IAttachmentWindowService
{
public:
    void Show(QWidget* AOwner, const QString& AParentSlug, const QString& ACaption) override
    {
        // A null owner gives an empty first part. A window named orderWindow showing order7 gives
        // "orderWindow|order7|" followed by the caption.
        Calls.append(QStringLiteral("%1|%2|%3").arg(AOwner ? AOwner->objectName() : QString(), AParentSlug, ACaption));
    }
    QStringList Calls;
};

// Flags set in Initialize are overwritten by the data-form step; those of the create event stay.
class TFlagsForm : public TOrderFixtureMainForm
{
public:
    VW_CLASS_NAME("TFlagsForm")
    using TOrderFixtureMainForm::acAttachmentExecute;

protected:
    // The base runs first, so its own Initialize cannot be what turns FCanDoNew back on; a later
    // step has to do it.
    void Initialize() override
    {
        TOrderFixtureMainForm::Initialize();
        FCanDoNew = false;
    }
    // Again set after the base call, so nothing in the base create event can replace the value.
    void FormCreate() override
    {
        TOrderFixtureMainForm::FormCreate();
        FCanDoClone = false;
    }
};

// A record window with a printed list, added in its create event after the window has decided whether it
// may print (as the windows that print decide it there).
class TPrintListForm : public TOrderFixtureMainForm
{
public:
    VW_CLASS_NAME("TPrintListForm")
    explicit TPrintListForm(bool ACanPrint) : FCanPrint(ACanPrint) {}
    // Null until the create event has run; tests use it to trigger the entry directly, past the
    // print button.
    QAction* FPrintList = nullptr;

protected:
    // The flag is only ever raised here: without the right it keeps whatever the base create event
    // left. It is raised before the action is added, and the list entry itself is added in both
    // cases, so the refusal to print has to come from the window and not from a missing entry.
    void FormCreate() override
    {
        TOrderFixtureMainForm::FormCreate();
        if (FCanPrint)
            FCanDoPrint = true;
        // The report data is an empty value, which is enough because TFakeReportDialog never calls
        // the function.
        FPrintList = AddPrintListAction(QStringLiteral("TOrderListModule"), [] { return TReportData{}; });
    }

private:
    bool FCanPrint = false;
};

// A window for a class that has a single stored record. The constructor names the record class and
// adds the Name field before the create event runs; opening the window is then all a test does, as
// it asks the server for the first record without a further call.
class TSingleJobTypeForm : public TMainDtoSingleRecordBaseForm
{
public:
    VW_CLASS_NAME("TSingleJobTypeForm")
    TSingleJobTypeForm()
    {
        odsMaster()->SetObjectClass(QStringLiteral("TJobTypeDto"));
        odsMaster()->AddFieldDef(QStringLiteral("Name"), ftString, 100);
    }

protected:
    // Set after the base create event, so a value given there cannot replace this one.
    void FormCreate() override
    {
        TMainDtoSingleRecordBaseForm::FormCreate();
        FAutoCreateSingleRecord = true;
    }
};

// A search whose own list replaces the generic request.
class TCustomJobTypeSearchForm : public TJobTypeSearchForm
{
public:
    using TJobTypeSearchForm::TJobTypeSearchForm;
    VW_CLASS_NAME("TCustomJobTypeSearchForm")

protected:
    // Each call of the returned function builds a new list and hands its ownership to the caller
    // as the base type, so repeated searches share nothing. The single object carries a name that
    // no test seeds on the server, which shows where the row came from.
    TCustomSearchFunc CustomSearch() override
    {
        return [] {
            auto list = std::make_unique<TObjectList<TJobTypeDto>>();
            list->Add()->FName = QStringLiteral("Própria");
            return std::unique_ptr<TObjectListBase>(std::move(list));
        };
    }
};

// Adds nothing to the base, so its dataset has no object class and a search has nothing to ask
// for. Used to check that this ends in a message and not in a request.
class TNoClassSearchForm : public TMainDtoSearchRecordBaseForm
{
public:
    using TMainDtoSearchRecordBaseForm::TMainDtoSearchRecordBaseForm;
    VW_CLASS_NAME("TNoClassSearchForm")
};

// Joins the criteria sent with a request into one text, such as "Slug Equal order1", so that a
// comparison also notices an extra criterion.
QString Criteria(const TReceivedRequest& ARequest) { return SentCriteria(ARequest).join(QStringLiteral("; ")); }

// Turns each log entry into "class slug change", for instance "TOrderFixtureDto order1 Updated".
// The order of the array is kept, so comparing lists checks the order of the changes as well.
QStringList ChangeLogTexts(const QJsonArray& ALogs)
{
    QStringList result;
    for (const QJsonValue log : ALogs)
        result.append(QStringLiteral("%1 %2 %3")
                          .arg(log[QStringLiteral("DtoClass")].toString(), log[QStringLiteral("DtoSlug")].toString(),
                               log[QStringLiteral("DtoChange")].toString()));
    return result;
}

// Goes through JSON and the overload above, so a change set built in memory can be compared text
// for text with one taken from a request body.
QStringList ChangeLogTexts(const TChangeDto& AChange)
{
    return ChangeLogTexts(QJsonDocument::fromJson(TJsonUtils::SaveObjectToUtf8(&AChange))
                              .object()[QStringLiteral("ChangeLogs")]
                              .toArray());
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. A slot ending in _data
// supplies the rows of the slot with the same name, and init() runs before every row, not just
// once per function.
class TRecordWindowsTest : public TWindowTestBase
{
    Q_OBJECT

    // Background work under a loaded machine and the sanitizers: a generous deadline.
    static bool Settle(const std::function<bool()>& ACondition) { return WaitUntil(ACondition, 60000); }

    // Started in initTestCase and stopped in cleanupTestCase; a test must not assume that the
    // server starts out new, only that init() has emptied it.
    TDomainClientFixture FClient;
    // Registered once for the whole run, so init() clears its Calls instead of replacing the
    // object; a replacement would leave the windows talking to the old one.
    std::shared_ptr<TAttachmentSpy> FAttachments = std::make_shared<TAttachmentSpy>();

    TTestServer& Server() { return FClient.Server(); }
    QString Tenant() const { return QLatin1String(TDomainClientFixture::Tenant); }

    // Puts an order with its items and operations on the server without going through a window,
    // and returns its slug. Slugs follow the numbers: order 1 is "order1", its second item
    // "item1-2", and the first operation of its first item "op1-1-1". Several tests write these
    // slugs out by hand.
    QString SeedOrder(int ANumber, int AItems, int AOperations)
    {
        const std::unique_ptr<TOrderFixtureDto> order = MakeOrder(ANumber, AItems, AOperations);
        FClient.Seed(QStringLiteral("TOrderFixtureDto"), TJsonUtils::SaveObjectToUtf8(order.get()));
        return order->Slug();
    }

    // Opens a window on a stored record and returns when the load has ended. The load leaves
    // entries in the server's request log and in the form's own log, so tests that count either
    // one clear it afterwards.
    template <class T>
    T* OpenOn(const QString& ASlug)
    {
        T* form = OpenWindow<T>();
        form->OpenForFindBySlug(ASlug);
        // QVERIFY contains a plain return, which does not compile in a function returning T*,
        // hence the lambda. It leaves only the lambda: after a timeout the failure is recorded and
        // the form is still returned, locked.
        [&] { QVERIFY(Settle([&] { return !form->IsLocked(); })); }();
        return form;
    }

    // Lists the visible actions in the fixed order below, whatever their order on screen. The
    // expected texts in actionsFollowStateAndFlags_data are written in the same order, so an entry
    // moved or added here has to be changed there too.
    static QStringList VisibleActions(TBaseDataForm* AForm)
    {
        QStringList visible;
        const QList<QPair<QString, bool>> items{
            {QStringLiteral("acNew"), AForm->acNew()->isVisible()},
            {QStringLiteral("acEdit"), AForm->acEdit()->isVisible()},
            {QStringLiteral("acDelete"), AForm->acDelete()->isVisible()},
            {QStringLiteral("acClone"), AForm->acClone()->isVisible()},
            {QStringLiteral("acAttachment"), AForm->acAttachment()->isVisible()},
            {QStringLiteral("acSearch"), AForm->acSearch()->isVisible()},
            {QStringLiteral("acRefresh"), AForm->acRefresh()->isVisible()},
            {QStringLiteral("acLast"), AForm->acLast()->isVisible()},
            {QStringLiteral("btPrint"), AForm->btPrintAction()->isVisible()},
            {QStringLiteral("btImport"), AForm->btImportAction()->isVisible()},
            {QStringLiteral("acSave"), AForm->acSave()->isVisible()},
            {QStringLiteral("acCancel"), AForm->acCancel()->isVisible()},
            {QStringLiteral("acExit"), AForm->acExit()->isVisible()},
        };
        for (const auto& item : items)
            if (item.second)
                visible.append(item.first);
        return visible;
    }

    // Finds windows that an action opened by itself and to which the test holds no pointer. Hidden
    // windows are found too, as allWidgets does not look at visibility, while forms not yet fully
    // constructed are left out. AExcept may be null. The order of allWidgets is unspecified, so
    // callers check the size before taking the first entry.
    QList<TBaseForm*> OtherWindowsOf(const QString& AClassName, QWidget* AExcept)
    {
        QList<TBaseForm*> result;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* form = qobject_cast<TBaseForm*>(widget))
                if (form != AExcept && form->ClassName() == AClassName && form->IsConstructed())
                    result.append(form);
        return result;
    }

private slots:
    // Runs once, before any test. The two search forms declared above are put in the registry by
    // hand, so registeredWindowsMatchTheirRecordClasses meets them as well.
    void initTestCase()
    {
        FClient.Start();
        RegisterRecordWindowsFixture();
        RegisterUiClasses();
        TFormRegistry::Register<TCustomJobTypeSearchForm>();
        TFormRegistry::Register<TNoClassSearchForm>();
        TDataFormServices::SetAttachmentWindow(FAttachments);
        TDialogsSnackbar::SetTimes(0, 60000);
    }

    // The services are set through static functions and would otherwise stay registered after the
    // last test, so each one is set back to null.
    void cleanupTestCase()
    {
        TDataFormServices::SetAttachmentWindow(nullptr);
        TDataFormServices::SetReportDialog(nullptr);
        TDataFormServices::SetDataImport(nullptr);
        FClient.Stop();
    }

    // Brings the shared server, snackbar and services back to a known state before every test row.
    // Clearing at the start, not at the end, also covers a test that stopped half way on a failed
    // check.
    void init()
    {
        TWindowTestBase::init();
        // Every test starts without records of its classes.
        for (const QMetaObject* recordClass : {&TOrderFixtureDto::staticMetaObject, &TJobTypeDto::staticMetaObject})
            for (const QJsonObject& record : Server().Records(Tenant(), QString::fromLatin1(recordClass->className())))
                TMainDtoController::Delete(recordClass, record[QStringLiteral("Slug")].toString());
        // Has to come after the deletions above, which go through the client's controller: a
        // request left in the log by them would be counted by the next test.
        Server().ClearRequests();
        Server().ClearScripts();
        TDialogsSnackbar::HideShared();
        FAttachments->Calls.clear();
        // No report or import service is the normal state; a test that needs one registers its
        // own. printAndImportStayHiddenWithoutAService depends on this.
        TDataFormServices::SetReportDialog(nullptr);
        TDataFormServices::SetDataImport(nullptr);
    }

    // ---- data form base

    void actionsFollowStateAndFlags_data()
    {
        // The state is a dataset state, flags holds words that the test looks for one by one, and
        // visible is the text VisibleActions should give, joined by spaces.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("visible");
        const QString browse = QStringLiteral("acNew acEdit acDelete acClone acAttachment acSearch acRefresh acLast");
        const QString editing = QStringLiteral("acSave acCancel");
        const QList<QPair<const char*, int>> states{
            {"inactive", dsInactive}, {"browse", dsBrowse}, {"edit", dsEdit}, {"insert", dsInsert}};
        // Three sets of flags for each of the four states give twelve rows. Rows whose flags
        // should make no difference, such as print and import while editing, are kept because they
        // prove just that.
        for (const auto& state : states) {
            const bool isBrowse = state.second == dsBrowse;
            const bool isEditing = state.second == dsEdit || state.second == dsInsert;
            const QString base = isBrowse ? browse : isEditing ? editing : QString();
            // Leaving the window is offered only while browsing. It is kept apart from the rest
            // because it comes last, after the entries that the flags insert.
            const QString exit = isBrowse ? QStringLiteral(" acExit") : QString();
            QTest::addRow("%s, defaults", state.first) << state.second << QString() << (base + exit).trimmed();
            QString printed = base;
            // VisibleActions lists print and import directly after acLast, so the browse text
            // becomes "... acRefresh acLast btPrint btImport" and then acExit.
            if (isBrowse)
                printed.replace(QStringLiteral("acLast"), QStringLiteral("acLast btPrint btImport"));
            QTest::addRow("%s, print and import on", state.first)
                << state.second << QStringLiteral("print import") << (printed + exit).trimmed();
            QString withoutNew = base;
            // The space goes with the name so that no gap is left at the start. In the other
            // states the text is not found and the expectation stays as it was.
            withoutNew.remove(QStringLiteral("acNew "));
            QTest::addRow("%s, new off", state.first)
                << state.second << QStringLiteral("nonew") << (withoutNew + exit).trimmed();
        }
    }

    void actionsFollowStateAndFlags()
    {
        QFETCH(int, state);
        QFETCH(QString, flags);
        QFETCH(QString, visible);
        // Both services are registered in every row, so a hidden print or import button can only
        // come from the flags or the state.
        TDataFormServices::SetReportDialog(std::make_shared<TFakeReportDialog>());
        TDataFormServices::SetDataImport(std::make_shared<TFakeDataImport>());
        auto* form = OpenWindow<TOrderFixtureMainForm>();
        form->FCanDoPrint = flags.contains(QStringLiteral("print"));
        form->FCanDoImport = flags.contains(QStringLiteral("import"));
        // Works the other way round from the two flags above: new is on unless the row turns it
        // off, print and import are off unless the row names them.
        form->FCanDoNew = !flags.contains(QStringLiteral("nonew"));
        const std::unique_ptr<TOrderFixtureDto> order = MakeOrder(1, 1, 1);
        // Loading leaves the dataset in browse, which is why the browse row needs no branch below.
        form->LoadObjectToDataSet(order.get(), false);
        if (state == dsInactive)
            form->odsMaster()->Close();
        else if (state == dsEdit)
            form->odsMaster()->Edit();
        else if (state == dsInsert)
            form->odsMaster()->Insert();
        // The state change of odsMaster reaches the toolbar; unlocking syncs it once more (flags set late).
        form->UnlockForm();
        QCOMPARE(VisibleActions(form).join(QLatin1Char(' ')), visible);
        // Visibility was compared with the expected text, so it is enough here that enabled agrees
        // with it: a hidden action must not stay enabled, where a shortcut could reach it.
        for (QAction* action : {form->acNew(), form->acEdit(), form->acSave(), form->acCancel(), form->acExit()})
            QCOMPARE(action->isEnabled(), action->isVisible());
        QCOMPARE(form->btPrint()->isEnabled(), form->btPrintAction()->isVisible());
        // Validation messages belong to the two editing states only; a record that is merely being
        // read shows none.
        QCOMPARE(form->ValidationErrorsShown(), state == dsEdit || state == dsInsert);
    }

    // Both flags are on, yet init() has left no service registered, so the flags alone must not
    // bring the buttons up.
    void printAndImportStayHiddenWithoutAService()
    {
        auto* form = OpenWindow<TOrderFixtureMainForm>();
        form->FCanDoPrint = true;
        form->FCanDoImport = true;
        form->UnlockForm();
        QVERIFY(!form->btPrintAction()->isVisible());
        QVERIFY(!form->btImportAction()->isVisible());
        // The import menu still has its two entries: it is the button that is hidden, not the menu
        // that is emptied.
        QCOMPARE(form->popImport()->actions().size(), 2);
    }

    void printListPrintsOnlyWithThePrintRight_data()
    {
        QTest::addColumn<bool>("canPrint");
        QTest::newRow("with the print right") << true;
        QTest::newRow("without the print right") << false;
    }

    // Checks the right to print along two ways, the button's menu and the action itself, and then
    // the two situations in which even a user with the right is refused.
    void printListPrintsOnlyWithThePrintRight()
    {
        QFETCH(bool, canPrint);
        auto reports = std::make_shared<TFakeReportDialog>();
        TDataFormServices::SetReportDialog(reports);
        auto* form = OpenWindow<TPrintListForm>(canPrint);
        const std::unique_ptr<TOrderFixtureDto> order = MakeOrder(1, 0, 0);
        form->LoadObjectToDataSet(order.get(), false);
        // Exactly one entry, the one added in the create event, and it is there with and without
        // the right.
        QCOMPARE(form->popPrint()->actions(), QList<QAction*>{form->FPrintList});
        QCOMPARE(form->FPrintList->objectName(), QStringLiteral("acPrintList"));

        // Through the print button, as the user prints.
        QCOMPARE(TUiDriver::ChooseFromMenu(form->btPrint(), QStringLiteral("Imprimir listagem")), canPrint);
        // One module name per printout, so a single entry also rules out that the menu choice
        // started the report twice.
        const QStringList printed = canPrint ? QStringList{QStringLiteral("TOrderListModule")} : QStringList();
        QCOMPARE(reports->Modules, printed);
        // The entry triggered by any other way prints only with the right, and only while browsing and not
        // busy.
        form->FPrintList->trigger();
        // With the right there is one printout from the menu and one from the trigger, so two;
        // without it both ways add nothing.
        QCOMPARE(reports->Modules.size(), canPrint ? 2 : 0);
        form->odsMaster()->Edit();
        form->FPrintList->trigger();
        // Back to browsing first, so that the running operation is the only reason left for
        // refusing the next trigger.
        form->odsMaster()->Cancel();
        form->BeginOperation();
        form->FPrintList->trigger();
        form->EndOperation();
        // Still the same numbers: the triggers during the edit and during the operation printed
        // nothing.
        QCOMPARE(reports->Modules.size(), canPrint ? 2 : 0);
    }

    // Both flags were set to false by TFlagsForm, at different moments. New is found on again,
    // clone still off, and the toolbar agrees with both.
    void flagsOfInitializeAreOverwrittenThoseOfTheCreateEventStay()
    {
        auto* form = OpenWindow<TFlagsForm>();
        QVERIFY(form->FCanDoNew);
        QVERIFY(!form->FCanDoClone);
        QVERIFY(form->acNew()->isVisible());
        QVERIFY(!form->acClone()->isVisible());
    }

    // The dataset does enter editing while the window is locked; only the toolbar stays as it was.
    // Ending the operation brings it in line with the state reached in the meantime, so a change
    // made under the lock is delayed and not lost.
    void lockedWindowIgnoresStateChangesUntilTheOperationEnds()
    {
        auto* form = OpenWindow<TOrderFixtureMainForm>();
        const std::unique_ptr<TOrderFixtureDto> order = MakeOrder(1, 0, 0);
        form->LoadObjectToDataSet(order.get(), false);
        form->BeginOperation();
        form->odsMaster()->Edit();
        QVERIFY(form->acNew()->isVisible());
        QVERIFY(!form->acSave()->isVisible());
        form->EndOperation();
        QVERIFY(!form->acNew()->isVisible());
        QVERIFY(form->acSave()->isVisible());
    }

    // Calls the action's handler directly, which TFlagsForm makes reachable, so the handler itself
    // must refuse: first with no record loaded, then during an edit. Only the third call, back in
    // browse, gets through.
    void attachmentsOpenOnlyInBrowseWithARecord()
    {
        auto* form = OpenWindow<TFlagsForm>();
        // The spy notes the owner by its object name, so the window needs one that can be
        // recognised.
        form->setObjectName(QStringLiteral("orderWindow"));
        form->acAttachmentExecute();
        QCOMPARE(FAttachments->Calls, QStringList());
        const std::unique_ptr<TOrderFixtureDto> order = MakeOrder(7, 0, 0);
        form->LoadObjectToDataSet(order.get(), false);
        form->odsMaster()->Edit();
        form->acAttachmentExecute();
        QCOMPARE(FAttachments->Calls, QStringList());
        form->odsMaster()->Cancel();
        form->acAttachmentExecute();
        // Exactly one entry in the list means that the two refused calls left nothing behind
        // either.
        QCOMPARE(FAttachments->Calls, QStringList{QString::fromUtf8("orderWindow|order7|Ordem de Produção")});
    }

    void longListsRepaintAtEveryFiftiethRow()
    {
        auto* form = OpenWindow<TOrderFixtureMainForm>();
        const std::unique_ptr<TOrderFixtureDto> order = MakeOrder(1, 120, 0);
        form->LoadObjectToDataSet(order.get(), false);
        QCOMPARE(form->FItems->RecordCount(), 120);
        // With 120 items, rows 50 and 100 each cause one repaint; the 20 rows that remain cause
        // none.
        QCOMPARE(form->FProcessCalls, 2);
    }

    // Repainting during a long load runs nothing else: no queued step of another task and no timer reaches
    // the window while its datasets are half filled.
    void longLoadsRunNoQueuedWork()
    {
        auto* form = OpenWindow<TOrderFixtureMainForm>();
        form->LockWaitForm();
        bool queuedRan = false;
        bool timerRan = false;
        // The queued call and the zero timer are both due as soon as an event loop gets control,
        // so either flag being set during the load would reveal that a loop had run inside it.
        QMetaObject::invokeMethod(
            qApp, [&] { queuedRan = true; }, Qt::QueuedConnection);
        QTimer::singleShot(0, qApp, [&] { timerRan = true; });
        const std::unique_ptr<TOrderFixtureDto> order = MakeOrder(1, 120, 0);
        form->LoadObjectToDataSet(order.get(), false);
        // The repaints did take place; without this check the two flags could stay false simply
        // because the load never stopped to paint.
        QCOMPARE(form->FProcessCalls, 2);
        QVERIFY(!queuedRan);
        QVERIFY(!timerRan);
        form->UnlockWaitForm();
        // Both were still waiting and run now, which proves that the load held them back and did
        // not drop them. They also write to local variables, so they have to run before the test
        // returns.
        QVERIFY(WaitUntil([&] { return queuedRan && timerRan; }));
    }

    // The wait overlay shown just before a long load is painted during it, without the event loop; once on
    // the screen, with nothing under it left to paint, the next load does not paint it again.
    void longLoadsPaintTheOverlayWhereItIsNotPaintedYet()
    {
        auto* form = OpenWindow<TOrderFixtureMainForm>();
        // A window that is not exposed gets no paints, and the counts below would then mean
        // nothing.
        QVERIFY(QTest::qWaitForWindowExposed(form->window()));
        form->LockWaitForm();
        auto* wait = dynamic_cast<TDialogsWait*>(form->LockWaitDialog());
        QVERIFY(wait && wait->Veil() && wait->Veil()->isVisible());
        // Installed after the overlay is shown but before control returns to the event loop, so
        // its very first paint is counted.
        const TPaintCounter veilPaints(wait->Veil());
        const std::unique_ptr<TOrderFixtureDto> order = MakeOrder(1, 120, 0);
        form->LoadObjectToDataSet(order.get(), false);
        QCOMPARE(form->FProcessCalls, 2);
        // Two repaint steps but a single paint: the first step painted the overlay, and at the
        // second nothing of it was waiting to be painted.
        QCOMPARE(veilPaints.Count, 1);
        QCoreApplication::sendPostedEvents(form->window(), QEvent::UpdateRequest); // the grids' new rows
        // The update delivered above may have painted the overlay together with the grids, so the
        // count to compare with is taken only after it.
        const int painted = veilPaints.Count;
        form->LoadObjectToDataSet(order.get(), false);
        // Two more steps on top of the first two: the second load did stop to repaint, so an
        // unchanged overlay count is a real result.
        QCOMPARE(form->FProcessCalls, 4);
        QCOMPARE(veilPaints.Count, painted);
        form->UnlockWaitForm();
    }

    // Closes a window in four situations: unchanged, changed with the answer no, locked, and
    // changed with the answer yes. The running dialog count shows which of them asked.
    void closingAsksBeforeDiscardingEditsAndALockedWindowStaysOpen()
    {
        auto* form = OpenWindow<TOrderFixtureMainForm>();
        const std::unique_ptr<TOrderFixtureDto> order = MakeOrder(1, 1, 0);
        form->LoadObjectToDataSet(order.get(), false);
        QVERIFY(form->close()); // nothing changed: no question
        QCOMPARE(Dialogs().Count(), 0);

        // The first window has been closed, so the remaining cases start with a new one on the
        // same order.
        form = OpenWindow<TOrderFixtureMainForm>();
        form->LoadObjectToDataSet(order.get(), false);
        form->odsMaster()->Edit();
        form->odsMaster()->FieldByName(QStringLiteral("Title")).SetAsString(QStringLiteral("Alterado"));
        // The answer is queued before the call because close() asks its question and acts on the
        // reply before it returns.
        Dialogs().AnswerNext(QStringLiteral("&Não"));
        QVERIFY(!form->close());
        QCOMPARE(Dialogs().Count(), 1);
        // Answering no must keep both the window and the text typed into it.
        QCOMPARE(form->odsMaster()->FieldByName(QStringLiteral("Title")).AsString(), QStringLiteral("Alterado"));

        form->BeginOperation();
        QVERIFY(!form->close());
        QCOMPARE(Dialogs().Count(), 1); // locked: refused without asking
        // Without this the window would go on refusing, and the answer queued next would never be
        // used.
        form->EndOperation();

        Dialogs().AnswerNext(QStringLiteral("&Sim"));
        QPointer<TOrderFixtureMainForm> guard(form);
        QVERIFY(form->close());
        QCOMPARE(Dialogs().Count(), 2);
    }

    // The wording depends on the count: one row has its own sentence in the singular, while three
    // rows put the number into the plural one.
    void cancelAfterAnImportAsksFirst_data()
    {
        QTest::addColumn<int>("rows");       // sheet rows the import brought in
        QTest::addColumn<QString>("answer"); // to the question; empty: no question expected
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("keepsEditing");
        // TRowsImport changes the title even with no rows, so this row shows that the count and
        // not the changed field decides whether to ask.
        QTest::newRow("nothing imported") << 0 << ""
                                          << "" << false;
        QTest::newRow("one row kept") << 1 << "&Não"
                                      << "A linha importada da planilha ainda não foi gravada. Deseja descartá-la?"
                                      << true;
        QTest::newRow("many rows discarded")
            << 3 << "&Sim"
            << "As 3 linhas importadas da planilha ainda não foram gravadas. Deseja descartá-las?" << false;
    }
    void cancelAfterAnImportAsksFirst()
    {
        QFETCH(int, rows);
        QFETCH(QString, answer);
        QFETCH(QString, question);
        QFETCH(bool, keepsEditing);
        TDataFormServices::SetDataImport(std::make_shared<TRowsImport>(rows));
        auto* form = OpenWindow<TOrderFixtureMainForm>();
        form->FCanDoImport = true;
        const std::unique_ptr<TOrderFixtureDto> order = MakeOrder(1, 1, 0);
        form->LoadObjectToDataSet(order.get(), false);
        form->UnlockForm();
        form->acExecuteImportExecute();
        // The import ends after the call that starts it, so both conditions are awaited: unlocked
        // alone might be true too early, and editing alone might be seen with the window still
        // busy.
        QVERIFY(WaitUntil([&] { return !form->IsLocked() && form->odsMaster()->IsEditing(); }, 30000));
        // The import is over by now. What follows depends on the row count the window kept, not on
        // the service.
        TDataFormServices::SetDataImport(nullptr);

        if (!answer.isEmpty())
            Dialogs().AnswerNext(answer);
        form->acCancelExecute();
        QCOMPARE(Dialogs().Count(), answer.isEmpty() ? 0 : 1);
        if (!answer.isEmpty()) {
            QCOMPARE(Dialogs().Last().Kind, TDialogsKindEnum::Question);
            QCOMPARE(Dialogs().Last().Content, question);
        }
        QCOMPARE(form->odsMaster()->IsEditing(), keepsEditing);
        // A kept import still shows the imported title; a discarded one shows the title the order
        // had when it was loaded.
        QCOMPARE(form->odsMaster()->FieldByName(QStringLiteral("Title")).AsString(),
                 keepsEditing ? QStringLiteral("Importado") : order->FTitle);
        // The rest concerns the window that is still editing its imported row, which is the case
        // of the single row kept.
        if (!keepsEditing)
            return;
        // Asked once: the rows kept, a second Cancelar still asks, and a plain edit later does not.
        Dialogs().AnswerNext(QStringLiteral("&Sim"));
        form->acCancelExecute();
        // One question from the first cancel and one from this one: answering no earlier did not
        // use up the warning.
        QCOMPARE(Dialogs().Count(), 2);
        QVERIFY(!form->odsMaster()->IsEditing());
        form->acEditExecute();
        form->acCancelExecute();
        // Still two. Once the rows were discarded the window no longer counts any, so cancelling
        // an ordinary edit asks nothing.
        QCOMPARE(Dialogs().Count(), 2);
        QVERIFY(!form->odsMaster()->IsEditing());
    }

    // ---- record operations against the server

    void savingWithoutChangesSendsNothing()
    {
        auto* form = OpenOn<TOrderFixtureMainForm>(SeedOrder(1, 1, 1));
        // Opening the record sent its own request and wrote to the log, so both are cleared to
        // leave only what editing and saving add.
        Server().ClearRequests();
        form->FLog.clear();
        form->acEditExecute();
        form->acSaveExecute();
        QCOMPARE(Server().Requests().size(), 0);
        // The edit hook alone: a save without changes runs none of the hooks that follow a real
        // save. No wait is needed, as nothing was started.
        QCOMPARE(form->FLog, QStringList{QStringLiteral("DoAfterEdit")});
        QVERIFY(!form->IsLocked());
        QCOMPARE(form->odsMaster()->State(), dsBrowse);
    }

    // Follows a new record from the form to the server and back: the change set in the request
    // body, the stored record, and the values shown once the save has ended.
    void insertSendsTheChangeSetAndShowsTheStoredRecord()
    {
        auto* form = OpenWindow<TOrderFixtureMainForm>();
        form->acNewExecute();
        QCOMPARE(form->odsMaster()->State(), dsInsert);
        form->odsMaster()->FieldByName(QStringLiteral("Title")).SetAsString(QStringLiteral("Nova ordem"));
        // The slug is there before anything is sent, so the change log can name the record, and it
        // must stay the same after the save.
        const QString slug = form->odsMaster()->FieldByName(QStringLiteral("Slug")).AsString();
        form->acSaveExecute();
        // The three entries are new, insert and save; waiting for the last hook means waiting for
        // the end of the whole save.
        QVERIFY(Settle([&] { return form->FLog.size() == 3; }));

        const QList<TReceivedRequest> posts = Server().Requests(QStringLiteral("POST"), QStringLiteral(".*"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().Path, QStringLiteral("/dtos/torderfixturedto"));
        const QJsonObject body = posts.first().JsonBody();
        QCOMPARE(body[QStringLiteral("ChangeObj")][QStringLiteral("Title")].toString(), QStringLiteral("Nova ordem"));
        QCOMPARE(ChangeLogTexts(body[QStringLiteral("ChangeLogs")].toArray()),
                 QStringList{QStringLiteral("TOrderFixtureDto %1 Inserted").arg(slug)});

        const QList<QJsonObject> stored = Server().Records(Tenant(), QStringLiteral("TOrderFixtureDto"));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(form->odsMaster()->State(), dsBrowse);
        // The form has the server's Id, so the window has taken over the stored record and is not
        // just showing what was typed.
        QCOMPARE(form->odsMaster()->FieldByName(QStringLiteral("Id")).AsInteger(),
                 stored.first()[QStringLiteral("Id")].toInt());
        QCOMPARE(form->odsMaster()->FieldByName(QStringLiteral("Slug")).AsString(), slug);
        // No pending changes are left; otherwise the next save would send the insert again.
        QCOMPARE(form->odsMaster()->ChangeCount(), 0);
        QCOMPARE(form->FLog, (QStringList{QStringLiteral("DoAfterNew"),
                                          QStringLiteral("DoAfterInsert [Registro inserido com sucesso.]"),
                                          QStringLiteral("DoAfterSave [Registro inserido com sucesso.]")}));
        QVERIFY(!form->IsLocked());
    }

    // An update consists of two requests, the change and a reload, and the window must stay locked
    // across both. The hook looks at the window in the gap between them, when an edit started by
    // the user would be overwritten by the reload.
    void updateKeepsTheWindowLockedUntilTheReloadEnds()
    {
        const QString slug = SeedOrder(1, 1, 1);
        auto* form = OpenOn<TOrderFixtureMainForm>(slug);
        form->acEditExecute();
        form->odsMaster()->FieldByName(QStringLiteral("Title")).SetAsString(QString::fromUtf8("Título novo"));
        Server().ClearRequests();
        form->FLog.clear();
        // The update's end step runs while the reload it started is still under way.
        bool lockedAtUpdateEnd = false;
        bool editRefused = false;
        // Stays at -1 if the hook never runs, so the comparison with 1 below also fails when the
        // update step was skipped.
        int requestsAtUpdateEnd = -1;
        form->OnHook = [&](const QString& AHook) {
            if (AHook != QLatin1String("DoAfterUpdate"))
                return;
            lockedAtUpdateEnd = form->IsLocked();
            requestsAtUpdateEnd = Server().Requests(QStringLiteral("PUT"), QStringLiteral(".*")).size();
            // Goes through the action as a click would. The window is locked, so the dataset has
            // to remain in browse.
            form->acEdit()->trigger();
            editRefused = form->odsMaster()->State() == dsBrowse;
        };
        form->acSaveExecute();
        QVERIFY(form->IsLocked());
        QVERIFY(Settle([&] { return form->FLog.size() >= 2 && !form->IsLocked(); }));
        // The hook refers to local variables of this test and must not outlive it.
        form->OnHook = nullptr;
        QVERIFY(lockedAtUpdateEnd);
        QVERIFY(editRefused);
        // The change had already reached the server when the end step ran, so the lock seen there
        // belongs to the reload.
        QCOMPARE(requestsAtUpdateEnd, 1);
        QCOMPARE(form->FLog, (QStringList{QStringLiteral("DoAfterUpdate [Registro alterado com sucesso.]"),
                                          QStringLiteral("DoAfterSave [Registro alterado com sucesso.]")}));

        const QList<TReceivedRequest> requests = Server().Requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).Method, QStringLiteral("PUT"));
        QCOMPARE(requests.at(0).Path, QStringLiteral("/dtos/torderfixturedto/%1").arg(slug));
        QCOMPARE(requests.at(1).Method, QStringLiteral("GET"));
        // The reload looks the record up by its slug and asks for the details too, since the items
        // and operations on the form have to be refreshed along with the master.
        QCOMPARE(Criteria(requests.at(1)), QStringLiteral("Slug Equal %1").arg(slug));
        QVERIFY(requests.at(1).WireParam("options")[QStringLiteral("LoadDetails")].toBool());
        QCOMPARE(form->odsMaster()->FieldByName(QStringLiteral("Title")).AsString(), QString::fromUtf8("Título novo"));
        QCOMPARE(form->odsMaster()->FieldByName(QStringLiteral("Version")).AsInteger(), 4);
    }

    // Makes changes under two different items of the same order, so that most of them lie outside
    // the current master row when the change set is built. A change set taken only from the
    // visible rows would miss those under item1-1.
    void changeSetHoldsChangesUnderEveryMasterRowAtDepthTwo()
    {
        const QString slug = SeedOrder(1, 2, 2);
        auto* form = OpenOn<TOrderFixtureMainForm>(slug);
        TObjectDataSet* items = form->FItems;
        TObjectDataSet* operations = form->FOperations;
        QCOMPARE(items->RecordCount(), 2);
        form->acEditExecute();
        // Under item A: one operation deleted, one modified.
        items->First();
        QCOMPARE(items->FieldByName(QStringLiteral("Slug")).AsString(), QStringLiteral("item1-1"));
        operations->First();
        operations->Delete();
        // With op1-1-1 deleted the first row is op1-1-2, which gives one deleted and one updated
        // operation under the same item.
        operations->First();
        operations->Edit();
        operations->FieldByName(QStringLiteral("Commentary")).SetAsString(QStringLiteral("revista"));
        operations->Post();
        // Then item B becomes current: an operation inserted there, and a new item inserted and modified.
        items->Last();
        QCOMPARE(items->FieldByName(QStringLiteral("Slug")).AsString(), QStringLiteral("item1-2"));
        operations->Append();
        operations->FieldByName(QStringLiteral("Sequence")).SetAsInteger(99);
        operations->Post();
        // The slug is given to the new row by the dataset, so it has to be read here for the
        // expected text.
        const QString newOperation = operations->FieldByName(QStringLiteral("Slug")).AsString();
        items->Append();
        items->FieldByName(QStringLiteral("Code")).SetAsInteger(3);
        items->Post();
        // The new item is posted once and then edited again, which must still count as one
        // insertion and not as an insertion plus an update.
        items->Edit();
        items->FieldByName(QStringLiteral("Title")).SetAsString(QStringLiteral("Item novo"));
        items->Post();
        const QString newItem = items->FieldByName(QStringLiteral("Slug")).AsString();
        form->odsMaster()->Post(); // as saving does before the change set is built
        items->Last();
        // Building the change set has to visit the other items, so the current one is remembered
        // to check that the cursor comes back to it.
        const QString current = items->FieldByName(QStringLiteral("Slug")).AsString();

        const std::unique_ptr<TChangeDto> change = form->BuildChanges();
        const QStringList logs = ChangeLogTexts(*change);
        const QString op = QStringLiteral("TOrderOperationFixtureDto %1 %2");
        // The inserted operation belongs to the second item and the other two to the first, so the
        // expected order follows the kind of change and not the order of the items.
        const QStringList expectedOperations{op.arg(newOperation, QStringLiteral("Inserted")),
                                             op.arg(QStringLiteral("op1-1-2"), QStringLiteral("Updated")),
                                             op.arg(QStringLiteral("op1-1-1"), QStringLiteral("Deleted"))};
        QCOMPARE(logs.mid(0, 3), expectedOperations);
        // Items after operations, the new item once (as inserted), the master last.
        QCOMPARE(logs.at(3), QStringLiteral("TOrderItemFixtureDto %1 Inserted").arg(newItem));
        QCOMPARE(logs.filter(newItem).size(), 1);
        // Other items may be reported between the new one and the master; how many is left open,
        // but nothing except items may appear there.
        for (int i = 4; i < logs.size() - 1; ++i)
            QVERIFY2(logs.at(i).startsWith(QStringLiteral("TOrderItemFixtureDto ")), qPrintable(logs.join(u'\n')));
        QCOMPARE(logs.last(), QStringLiteral("TOrderFixtureDto %1 Updated").arg(slug));
        // The cursor is where it was.
        QCOMPARE(items->FieldByName(QStringLiteral("Slug")).AsString(), current);

        // The same set travels with the update.
        Server().ClearRequests();
        // The Post above left browse state, and saving starts from an edit. The changes are still
        // pending, as building the set did not use them up.
        form->odsMaster()->Edit();
        form->acSaveExecute();
        QVERIFY(Settle([&] { return !form->IsLocked(); }));
        const QList<TReceivedRequest> puts = Server().Requests(QStringLiteral("PUT"), QStringLiteral(".*"));
        QCOMPARE(puts.size(), 1);
        // Equal to the list built earlier, entry by entry, which also shows that building the set
        // twice gives the same result.
        QCOMPARE(ChangeLogTexts(puts.first().JsonBody()[QStringLiteral("ChangeLogs")].toArray()), logs);
    }

    // An empty list and a 404 both mean that the record is gone; a 500 says nothing about the
    // record, so the window has to keep it.
    void refreshOfAMissingRecord_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("emptied");
        QTest::addRow("empty list") << QStringLiteral("empty") << true;
        QTest::addRow("404") << QStringLiteral("404") << true;
        QTest::addRow("500") << QStringLiteral("500") << false;
    }

    void refreshOfAMissingRecord()
    {
        QFETCH(QString, answer);
        QFETCH(bool, emptied);
        const QString slug = SeedOrder(1, 1, 0);
        auto* form = OpenOn<TOrderFixtureMainForm>(slug);
        // The number of handled exceptions is checked at the end, so nothing from opening the
        // window may be counted.
        TUiTestEnvironment::ClearHandledExceptions();
        // The scripted answer takes the place of the server's own for the next matching request.
        // The path has no slug in it because a reload sends the slug as a criterion.
        if (answer == QLatin1String("empty"))
            Server().ScriptNext(QStringLiteral("GET"), QStringLiteral("/dtos/torderfixturedto"),
                                {.Status = 200, .Body = "[]"});
        else
            Server().ScriptNext(QStringLiteral("GET"), QStringLiteral("/dtos/torderfixturedto"),
                                TScriptedAnswer::Error(answer.toInt()));
        form->acRefreshExecute();
        QVERIFY(Settle([&] { return !form->IsLocked(); }));
        QCOMPARE(form->odsMaster()->IsEmpty(), emptied);
        const QString warning = QString::fromUtf8("O registro selecionado foi alterado ou excluído por outro usuário.");
        // The label is read only if the snackbar is showing. In the 500 row the whole expression
        // has to be false: no warning that the record was deleted.
        QCOMPARE(TDialogsSnackbar::IsShowing() && TDialogsSnackbar::SharedLabel()->text() == warning, emptied);
        // A missing record is an expected outcome and raises nothing, while a server error reaches
        // the exception handler exactly once.
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), emptied ? 0 : 1);
    }

    // A refused insert must not cost the user the typed text, nor make the window believe that the
    // record exists on the server.
    void failedInsertReturnsToEditAndIsSentAsAnInsertAgain()
    {
        auto* form = OpenWindow<TOrderFixtureMainForm>();
        form->acNewExecute();
        form->odsMaster()->FieldByName(QStringLiteral("Title")).SetAsString(QStringLiteral("Recusada"));
        Server().ScriptNext(QStringLiteral("POST"), QStringLiteral("/dtos/torderfixturedto"),
                            TScriptedAnswer::Error(422, QStringLiteral("EBusinessException"), QStringLiteral("no"),
                                                   {{QStringLiteral("X-1"), QStringLiteral("Título recusado")}}));
        form->acSaveExecute();
        QVERIFY(Settle([&] { return !form->IsLocked() && form->FLog.size() == 3; }));
        // The hooks run after a failure too, but without the success message in brackets that
        // follows their names when the save went through.
        QCOMPARE(form->FLog, (QStringList{QStringLiteral("DoAfterNew"), QStringLiteral("DoAfterInsert"),
                                          QStringLiteral("DoAfterSave")}));
        // The state is now edit and no longer insert, so the dataset state alone cannot tell the
        // next save what to send; the pending change has to.
        QCOMPARE(form->odsMaster()->State(), dsEdit);
        QCOMPARE(form->odsMaster()->FieldByName(QStringLiteral("Title")).AsString(), QStringLiteral("Recusada"));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);

        form->acSaveExecute();
        // Two more hooks, insert and save, bring the log from three entries to five.
        QVERIFY(Settle([&] { return !form->IsLocked() && form->FLog.size() == 5; }));
        const QList<TReceivedRequest> posts = Server().Requests(QStringLiteral("POST"), QStringLiteral(".*"));
        // Both attempts were sent as POST. Only the first answer was scripted, so the second one
        // comes from the server itself.
        QCOMPARE(posts.size(), 2);
        QCOMPARE(ChangeLogTexts(posts.last().JsonBody()[QStringLiteral("ChangeLogs")].toArray()).size(), 1);
        QVERIFY(ChangeLogTexts(posts.last().JsonBody()[QStringLiteral("ChangeLogs")].toArray())
                    .first()
                    .endsWith(QStringLiteral(" Inserted")));
        QCOMPARE(form->odsMaster()->State(), dsBrowse);
    }

    void deleteAsksFirstAndAnEmptySlugSendsNothing()
    {
        const QString slug = SeedOrder(1, 0, 0);
        auto* form = OpenOn<TOrderFixtureMainForm>(slug);
        Server().ClearRequests();
        form->FLog.clear();
        // The question is answered with no first, and the empty request log below shows that
        // nothing was sent before asking.
        Dialogs().AnswerNext(QStringLiteral("&Não"));
        form->acDeleteExecute();
        QCOMPARE(Dialogs().Last().Content, QStringLiteral("Deseja realmente apagar o registro selecionado?"));
        QCOMPARE(Dialogs().Last().Footer, QString::fromUtf8("Essa operação é irreversível."));
        QCOMPARE(Server().Requests().size(), 0);

        Dialogs().AnswerNext(QStringLiteral("&Sim"));
        form->acDeleteExecute();
        QVERIFY(Settle([&] { return !form->IsLocked() && form->FLog.size() == 2; }));
        // One request only: after a deletion the form is emptied and nothing is read again.
        QCOMPARE(Server().Requests().size(), 1);
        QCOMPARE(Server().LastRequest().Method, QStringLiteral("DELETE"));
        QCOMPARE(Server().LastRequest().Path, QStringLiteral("/dtos/torderfixturedto/%1").arg(slug));
        QVERIFY(form->odsMaster()->IsEmpty());
        QCOMPARE(form->FLog, (QStringList{QStringLiteral("DoBeforeDelete"),
                                          QString::fromUtf8("DoAfterDelete [Registro excluído com sucesso.]")}));

        // A record without a slug: nothing is sent and nothing announced.
        TDialogsSnackbar::HideShared();
        auto order = MakeOrder(2, 0, 0);
        // MakeOrder gives every order a slug, so it is removed by hand to get a record that the
        // server could not identify.
        order->SetSlug(QString());
        form->LoadObjectToDataSet(order.get(), false);
        Server().ClearRequests();
        form->ExecuteDelete();
        QCOMPARE(Server().Requests().size(), 0);
        QVERIFY(!TDialogsSnackbar::IsShowing());
        QVERIFY(!form->IsLocked());
        // Nothing was deleted, so the record must stay on the form and no success may be
        // announced.
        QVERIFY(!form->odsMaster()->IsEmpty());
    }

    // Begins with an empty server, where asking for the last record finds nothing, then seeds two
    // orders to tell first and last apart.
    void firstAndLast()
    {
        auto* form = OpenWindow<TOrderFixtureMainForm>();
        form->ExecuteLast();
        QVERIFY(Settle([&] { return !form->IsLocked(); }));
        QVERIFY(form->odsMaster()->IsEmpty()); // 404: no record, no warning
        QVERIFY(!TDialogsSnackbar::IsShowing());
        // The hook runs even when no record came back.
        QCOMPARE(form->FLog, QStringList{QStringLiteral("DoAfterLast")});
        SeedOrder(1, 0, 0);
        SeedOrder(2, 0, 0);
        form->ExecuteFirst();
        QVERIFY(Settle([&] { return !form->IsLocked(); }));
        QCOMPARE(form->odsMaster()->FieldByName(QStringLiteral("Slug")).AsString(), QStringLiteral("order1"));
        form->acLastExecute();
        QVERIFY(Settle([&] { return !form->IsLocked(); }));
        QCOMPARE(form->odsMaster()->FieldByName(QStringLiteral("Slug")).AsString(), QStringLiteral("order2"));
        QCOMPARE(Server().LastRequest().Path, QStringLiteral("/dtos/torderfixturedto/last"));
    }

    // A clone is a new, unsaved record in a window of its own, while the source window stays as it
    // is.
    void cloneOpensANewWindowInInsertState()
    {
        auto* form = OpenOn<TOrderFixtureMainForm>(SeedOrder(1, 2, 1));
        form->acCloneExecute();
        const QList<TBaseForm*> others = OtherWindowsOf(QStringLiteral("TOrderFixtureMainForm"), form);
        QCOMPARE(others.size(), 1);
        auto* clone = static_cast<TOrderFixtureMainForm*>(others.first());
        // The window was opened by the action and not by OpenWindow, so it has to be handed to the
        // test base here.
        TrackWindow(clone);
        QCOMPARE(clone->odsMaster()->State(), dsInsert);
        // Checked without waiting: the copy is made from the data already on the form.
        QVERIFY(!clone->IsLocked());
        QCOMPARE(clone->FLog, QStringList{QStringLiteral("DoAfterNew")});
        // The master and its items get new slugs; with the old ones a save would name the records
        // of the original order.
        QVERIFY(clone->odsMaster()->FieldByName(QStringLiteral("Slug")).AsString() != QStringLiteral("order1"));
        QCOMPARE(clone->FItems->RecordCount(), 2);
        QVERIFY(clone->FItems->FieldByName(QStringLiteral("Slug")).AsString() != QStringLiteral("item1-1"));
        QCOMPARE(form->odsMaster()->State(), dsBrowse);
        QCOMPARE(form->odsMaster()->FieldByName(QStringLiteral("Slug")).AsString(), QStringLiteral("order1"));
    }

    // With no record on the server the window starts an insert; with one stored it opens that
    // record directly in edit, without stopping in browse. New and delete are not offered, which
    // keeps the class at one record.
    void singleRecordWindowOpensTheStoredRecordOrANewOne()
    {
        auto* fresh = OpenWindow<TSingleJobTypeForm>();
        QVERIFY(Settle([&] { return !fresh->IsLocked(); }));
        QCOMPARE(Server().LastRequest().Path, QStringLiteral("/dtos/tjobtypedto/first"));
        QCOMPARE(fresh->odsMaster()->State(), dsInsert);
        QCOMPARE(fresh->odsMaster()->FieldByName(QStringLiteral("Id")).AsInteger(), 1);
        QVERIFY(!fresh->FCanDoNew);
        QVERIFY(!fresh->acDelete()->isVisible());

        // Seeded only now, after the first window has settled, so the first window finds nothing
        // and the second finds this record.
        FClient.Seed(QStringLiteral("TJobTypeDto"), QByteArray(R"({"Name":"Usinagem"})"));
        auto* stored = OpenWindow<TSingleJobTypeForm>();
        QVERIFY(Settle([&] { return !stored->IsLocked(); }));
        QCOMPARE(stored->odsMaster()->State(), dsEdit);
        QCOMPARE(stored->odsMaster()->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Usinagem"));
    }

    // The toMain column chooses the direction, and an empty expected name stands for an exception.
    void pairingOfSearchAndRecordWindows_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("toMain");
        QTest::addColumn<QString>("expected");
        QTest::addRow("search to record") << "TJobTypeSearchForm" << true << "TJobTypeMainForm";
        // The ending is matched without regard to case and replaced as a whole, so SEARCHFORM
        // becomes MainForm and the start of the name stays.
        QTest::addRow("case ignored") << "TJobTypeSEARCHFORM" << true << "TJobTypeMainForm";
        QTest::addRow("record kept") << "TJobTypeMainForm" << true << "TJobTypeMainForm";
        QTest::addRow("record to search") << "TJobTypeMainForm" << false << "TJobTypeSearchForm";
        // MainForm occurs here only at the start. Replacing it anywhere but at the end would
        // damage the name, so the name must come back unchanged.
        QTest::addRow("only the end") << "TMainFormJobTypeSearchForm" << false << "TMainFormJobTypeSearchForm";
        QTest::addRow("unregistered") << "TPartnerSearchForm" << true << "";
    }

    void pairingOfSearchAndRecordWindows()
    {
        QFETCH(QString, from);
        QFETCH(bool, toMain);
        QFETCH(QString, expected);
        // One callable for both directions, so the exception check and the comparison below run
        // the same call.
        const auto map = [&] {
            return toMain ? TMainDtoFunctions::SearchFormToMainForm(from)
                          : TMainDtoFunctions::MainFormToSearchForm(from);
        };
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(Exception, map());
            return;
        }
        QCOMPARE(map(), expected);
    }

    // ---- search windows

    void searchListsActiveRecordsAndInactiveOnesWhenAsked()
    {
        FClient.Seed(QStringLiteral("TJobTypeDto"), QByteArray(R"({"Name":"Ativo"})"));
        FClient.Seed(QStringLiteral("TJobTypeDto"), QByteArray(R"({"Name":"Inativo","Inactive":true})"));
        Server().ClearRequests();
        auto* search = OpenWindow<TJobTypeSearchForm>();
        QVERIFY(Settle([&] { return !search->IsLocked(); }));
        QCOMPARE(Server().Requests().size(), 1);
        QCOMPARE(Server().LastRequest().Path, QStringLiteral("/dtos/tjobtypedto"));
        QCOMPARE(Criteria(Server().LastRequest()), QStringLiteral("Inactive Equal False"));
        QCOMPARE(search->odsRecords()->RecordCount(), 1);
        QCOMPARE(search->NavigatorInfo()->text(), QStringLiteral("Registro 1 de 1"));

        // Ticking the box is enough to start a second search, so the wait also requires the second
        // request; unlocked alone would already be true before it starts.
        search->ctSelectInactiveRecords()->setChecked(true);
        QVERIFY(Settle([&] { return !search->IsLocked() && Server().Requests().size() == 2; }));
        // No query at all: the criterion on Inactive is dropped, not turned round, so active and
        // inactive records both come back.
        QCOMPARE(Server().LastRequest().RawQuery, QByteArray());
        QCOMPARE(search->odsRecords()->RecordCount(), 2);
        const QAbstractItemModel* view = search->grdRecords()->model();
        QStringList struck;
        // Inactive rows are marked by the font the view's model returns, read here from the first
        // column, while column 4 holds the name.
        for (int row = 0; row < view->rowCount(); ++row)
            if (view->index(row, 0).data(Qt::FontRole).value<QFont>().strikeOut())
                struck.append(view->index(row, 4).data().toString());
        QCOMPARE(struck, QStringList{QStringLiteral("Inativo")});
        // The id, slug, version and inactive columns exist and are hidden.
        for (int column = 0; column < 4; ++column)
            QVERIFY(search->grdRecords()->isColumnHidden(column));
        QVERIFY(!search->grdRecords()->isColumnHidden(4));

        // The find panel matches its text literally.
        search->FindPanel()->setText(QStringLiteral("ativ"));
        QVERIFY(TUiDriver::SettleFind(search));
        // The text "ativ" is found in both "Ativo" and "Inativo", the first of them only if case
        // is ignored.
        QCOMPARE(view->rowCount(), 2);
        search->FindPanel()->setText(QStringLiteral(".*"));
        QVERIFY(TUiDriver::SettleFind(search));
        // Read as a pattern, ".*" would match both rows; taken literally it matches none.
        QCOMPARE(view->rowCount(), 0);
    }

    void selectingOnAnEmptyGridKeepsTheWindowOpen()
    {
        auto* search = OpenWindow<TJobTypeSearchForm>();
        QVERIFY(Settle([&] { return !search->IsLocked(); }));
        // With no row to choose, the modal result has to stay mrNone, as any other value would end
        // a modal run without a selection.
        search->acOkExecute();
        QCOMPARE(search->ModalResult(), int(mrNone));
        QVERIFY(OtherWindowsOf(QStringLiteral("TJobTypeMainForm"), nullptr).isEmpty());
    }

    // The same OK action has two outcomes. A search created with a record window as owner loads
    // the choice into that window; one opened without an owner opens the paired record window.
    void selectingLoadsIntoTheOwnerOrOpensTheRecordWindow()
    {
        const QJsonObject first = FClient.Seed(QStringLiteral("TJobTypeDto"), QByteArray(R"({"Name":"Primeiro"})"));
        const QJsonObject second = FClient.Seed(QStringLiteral("TJobTypeDto"), QByteArray(R"({"Name":"Segundo"})"));
        auto* owner = OpenWindow<TJobTypeMainForm>();
        auto* search = TBaseForm::Create<TJobTypeSearchForm>(owner);
        TrackWindow(search);
        QCOMPARE(search->MainForm(), owner);
        search->show();
        QVERIFY(Settle([&] { return !search->IsLocked(); }));
        // The grid sorted by name descending: the view's second row is the dataset's first.
        search->grdRecords()->sortByColumn(4, Qt::DescendingOrder);
        // Sorted descending the view shows Segundo and then Primeiro, so view row 1 is dataset row
        // 0. Using the view's row number on the dataset would load Segundo instead.
        search->grdRecords()->setCurrentIndex(search->grdRecords()->model()->index(1, 4));
        Server().ClearRequests();
        search->acOkExecute();
        QCOMPARE(search->ModalResult(), int(mrOk));
        QVERIFY(Settle([&] { return !owner->IsLocked(); }));
        QCOMPARE(Criteria(Server().LastRequest()),
                 QStringLiteral("Slug Equal %1").arg(first[QStringLiteral("Slug")].toString()));
        QCOMPARE(owner->odsMaster()->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Primeiro"));
        // The owner took the record, so no second record window may have appeared.
        QCOMPARE(OtherWindowsOf(QStringLiteral("TJobTypeMainForm"), owner).size(), 0);

        // From the main menu: the paired record window opens on the record.
        auto* menuSearch = OpenWindow<TJobTypeSearchForm>();
        QVERIFY(Settle([&] { return !menuSearch->IsLocked(); }));
        // Locate moves the dataset's cursor, and the selection is taken from there without
        // touching the grid.
        QVERIFY(menuSearch->odsRecords()->Locate(QStringLiteral("Name"), QStringLiteral("Segundo")));
        menuSearch->acOkExecute();
        const QList<TBaseForm*> opened = OtherWindowsOf(QStringLiteral("TJobTypeMainForm"), owner);
        QCOMPARE(opened.size(), 1);
        TrackWindow(opened.first());
        auto* record = static_cast<TJobTypeMainForm*>(opened.first());
        QVERIFY(Settle([&] { return !record->IsLocked(); }));
        QCOMPARE(record->odsMaster()->FieldByName(QStringLiteral("Slug")).AsString(),
                 second[QStringLiteral("Slug")].toString());
    }

    void newRecordFromTheMenuOpensARecordWindowInInsertState()
    {
        auto* search = OpenWindow<TJobTypeSearchForm>();
        QVERIFY(Settle([&] { return !search->IsLocked(); }));
        search->acNew()->trigger();
        // Asking for a new record closes the search as a successful choice, and the record window
        // opened for it is already in insert.
        QCOMPARE(search->ModalResult(), int(mrOk));
        const QList<TBaseForm*> opened = OtherWindowsOf(QStringLiteral("TJobTypeMainForm"), nullptr);
        QCOMPARE(opened.size(), 1);
        TrackWindow(opened.first());
        QCOMPARE(static_cast<TJobTypeMainForm*>(opened.first())->odsMaster()->State(), dsInsert);
    }

    void customSearchSendsNoRequestAndAMissingClassNoneEither()
    {
        Server().ClearRequests();
        auto* custom = OpenWindow<TCustomJobTypeSearchForm>();
        QVERIFY(Settle([&] { return !custom->IsLocked(); }));
        // Only the row built by CustomSearch is listed; the server is asked for nothing.
        QCOMPARE(custom->odsRecords()->RecordCount(), 1);
        QCOMPARE(custom->odsRecords()->FieldByName(QStringLiteral("Name")).AsString(), QString::fromUtf8("Própria"));

        auto* none = OpenWindow<TNoClassSearchForm>();
        // Checked without waiting: with no class there is no search that could keep the window
        // busy.
        QVERIFY(!none->IsLocked());
        // The whole list is compared, so this also shows that the custom search before it raised
        // nothing.
        QCOMPARE(TUiTestEnvironment::HandledExceptions(),
                 QStringList{QString::fromUtf8("EDialogException: Classe do objeto de pesquisa não definida!")});
        QCOMPARE(none->odsRecords()->RecordCount(), 0);
        QCOMPARE(Server().Requests().size(), 0);
    }

    void searchFromTheRecordWindowIsFreedAfterItsModalRun()
    {
        auto* owner = OpenWindow<TJobTypeMainForm>();
        QPointer<TBaseForm> seen;
        // acSearchExecute does not return while the search is open, so the timer is set first and
        // fires inside the modal loop, where it can find the window and end its run.
        QTimer::singleShot(0, owner, [&] {
            const QList<TBaseForm*> searches = OtherWindowsOf(QStringLiteral("TJobTypeSearchForm"), nullptr);
            if (searches.size() == 1) {
                // A QPointer turns null when its object is destroyed, which is how the test sees,
                // after the call has returned, that the search was freed.
                seen = searches.first();
                seen->SetModalResult(mrCancel);
            }
        });
        owner->acSearchExecute();
        QVERIFY(seen.isNull());
        QVERIFY(OtherWindowsOf(QStringLiteral("TJobTypeSearchForm"), nullptr).isEmpty());
    }

    // ---- every registered window against the record classes

    void registeredWindowsMatchTheirRecordClasses()
    {
        int recordWindows = 0;
        for (const QString& name : TFormRegistry::ClassNames()) {
            std::unique_ptr<TBaseForm> form(TFormRegistry::Create(name, nullptr));
            // The unique_ptr owns the form, so closing must not delete it as well.
            form->setAttribute(Qt::WA_DeleteOnClose, false);
            QList<TObjectDataSet*> dataSets;
            // Record windows bring their master and nested datasets, search windows their result
            // list. A search without a class, such as TNoClassSearchForm, has nothing to compare
            // and is passed over, as are windows of other kinds.
            if (auto* record = qobject_cast<TMainDtoMultiRecordBaseForm*>(form.get())) {
                ++recordWindows;
                dataSets.append(record->odsMaster());
                dataSets.append(record->NestedDataSets());
            } else if (auto* search = qobject_cast<TMainDtoSearchRecordBaseForm*>(form.get())) {
                if (!search->odsRecords()->ObjectClass().isEmpty())
                    dataSets.append(search->odsRecords());
            }
            for (TObjectDataSet* dataSet : dataSets) {
                const QString where = name + QLatin1Char('.') + dataSet->objectName();
                const TClassRegistry::TEntry* entry = TClassRegistry::Find(dataSet->ObjectClass());
                QVERIFY2(entry, qPrintable(where + QStringLiteral(": class ") + dataSet->ObjectClass()));
                // An object made by the registry's factory serves as the sample on which the
                // property names are looked up.
                const std::unique_ptr<TJsonObject> object = entry->Factory();
                for (int i = 0; i < dataSet->FieldCount(); ++i) {
                    const TField* field = dataSet->Fields(i);
                    QVERIFY2(TRttiUtils::PropertyExists(object.get(), field->FieldName()),
                             qPrintable(where + QStringLiteral(": field ") + field->FieldName()));
                    if (field->DataType() == ftDataSet) {
                        // Stays null if no nested dataset belongs to this field or if the record
                        // class has no list for the nested class; either one fails the check
                        // below.
                        TObjectListBase* list = nullptr;
                        for (TDataSet* nested : dataSet->NestedDataSets())
                            if (nested->DataSetField() == field)
                                list = TRttiUtils::GetObjectListPropertyFromObject(
                                    object.get(), static_cast<TObjectDataSet*>(nested)->ObjectClass());
                        QVERIFY2(list, qPrintable(where + QStringLiteral(": nested ") + field->FieldName()));
                    }
                }
                if (dataSet->Master())
                    QVERIFY2(dataSet->FindField(dataSet->MasterField()),
                             qPrintable(where + QStringLiteral(": master")));
                if (TLookupInfoCollection* lookups = TLookupController::LookupsOf(*dataSet)) {
                    for (qsizetype i = 0; i < lookups->Count(); ++i) {
                        const TLookupInfoItem& lookup = lookups->Items(i);
                        const TClassRegistry::TEntry* looked = TClassRegistry::Find(lookup.ObjectClass);
                        QVERIFY2(looked, qPrintable(where + QStringLiteral(": lookup ") + lookup.ObjectClass));
                        const std::unique_ptr<TJsonObject> target = looked->Factory();
                        // All three kinds of mapping obey the same rule: the local name has to be
                        // a field of this dataset, the remote name a property of the class being
                        // looked up.
                        for (const auto* mappings :
                             {&lookup.KeyFieldNames, &lookup.ResultFieldNames, &lookup.RelationshipFieldNames})
                            for (const TLookupInfoMappingItem& mapping : *mappings) {
                                QVERIFY2(dataSet->FindField(mapping.LocalFieldName),
                                         qPrintable(where + mapping.DisplayName()));
                                QVERIFY2(TRttiUtils::PropertyExists(target.get(), mapping.RemoteFieldName),
                                         qPrintable(where + mapping.DisplayName()));
                            }
                        QVERIFY2(TFormRegistry::IsRegistered(lookup.SearchFormClassName),
                                 qPrintable(where + QStringLiteral(": chooser ") + lookup.SearchFormClassName));
                    }
                }
            }
        }
        // Without a lower limit the loops would also pass if registration broke and there was
        // nothing left to go through.
        QVERIFY(recordWindows >= 2);
    }
};

// The include that follows brings in the generated meta-object code, which a Q_OBJECT class
// defined in a source file needs in order to link.
VW_UI_TEST_MAIN(TRecordWindowsTest)
#include "tst_records.moc"
