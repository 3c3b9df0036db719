/*
 * Runs the report windows against a test server from end to end: the template controller, the
 * report module's datasets, the dialog that lists and previews templates, and the designer that
 * saves them. Templates are mostly seeded straight into the server's store, the dialog reads them
 * over the wire, and a preview is exported to PDF so that its text can be checked. Reads and saves
 * end later than the call that starts them, so the tests wait for the window's lock to go, or for
 * its result, before they compare. A modal window blocks its caller, so a timer queued beforehand
 * does the work inside it. Each test gets a fresh server and fresh counters.
 */
#include "Base.DataForm.Services.h"
#include "Business.Enterprise.Dto.h"
#include "Business.GlobalData.h"
#include "Business.Report.Designer.Dialog.h"
#include "Business.Report.Dialog.h"
#include "Base.DataForm.h"
#include "Business.Report.Info.Dialog.h"
#include "Business.UserProfile.Dto.h"
#include "Controller.Report.h"
#include "Documents.Model.Registration.h"
#include "Documents.Windows.Registration.h"
#include "TestSupport.DomainClient.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Zo.AppUtils.h"
#include "Zo.Dialogs.Consts.h"
#include "Zo.Dialogs.Exceptions.h"
#include "Zo.Helpers.h"
#include "Zo.Json.Utils.h"
#include "Zo.Report.Designer.h"
#include "Zo.Report.Engine.h"
#include "Zo.Report.Impl.h"
#include "Zo.Report.Preview.h"
#include "report_windows_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {
// The class name of the order module. It is the same text under which its templates are stored and
// the last part of the path that lists them.
const QString Identifier = QStringLiteral("TOrderFixtureReportModule");

// The digest in the form the records carry it: 32 lower-case hex digits.
QString Md5(const QByteArray& ABytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(ABytes, QCryptographicHash::Md5).toHex());
}

// A body that is not a JSON object gives an empty object, so a wrong body shows up as a mismatch
// in the value compared.
QJsonObject JsonOf(const QByteArray& ABody) { return QJsonDocument::fromJson(ABody).object(); }

// Undoes the base64 in which a record carries its template. A record without the field gives empty
// bytes.
QByteArray TemplateBytesOf(const QJsonObject& ARecord)
{
    return QByteArray::fromBase64(ARecord.value("TemplateFile").toString().toLatin1());
}

// Saves a picture as a by-product. Unlike a check, a picture that cannot be written does not fail
// the test.
void SaveShot(QWidget& AWidget, const QString& AName)
{
    QDir().mkpath(QStringLiteral(VW_SCREENSHOT_DIR));
    AWidget.grab().save(QStringLiteral(VW_SCREENSHOT_DIR "/%1.png").arg(AName));
}
} // namespace

// A record window that prints a list of orders: it may print, and the entry goes through the print service.
class TPrintingFixtureForm : public TBaseDataForm
{
    Q_OBJECT

public:
    TPrintingFixtureForm(QWidget* AOwner, TReportDataFunc AData) : TBaseDataForm(AOwner), FData(std::move(AData)) {}
    QAction* FPrintList = nullptr;

protected:
    void FormCreate() override
    {
        // The base class creates the window's parts first; the print menu and the master dataset
        // used below belong to it.
        TBaseDataForm::FormCreate();
        FCanDoPrint = true;
        // Hands over the module by name together with the function that supplies its data, so the
        // entry can open the report dialog without the window knowing that dialog.
        FPrintList = AddPrintListAction(TOrderFixtureReportModule::StaticClassName(), FData);
        // The window browses its (empty) list, as a record window does when it prints.
        odsMaster()->AddFieldDef(QStringLiteral("Id"), ftInteger);
        odsMaster()->CreateDataSet();
    }

private:
    TReportDataFunc FData;
};

class TReportWindowsTest : public TWindowTestBase
{
    Q_OBJECT

    static bool Settle(const std::function<bool()>& ACondition) { return WaitUntil(ACondition, 60000); }

    TDomainClientFixture FClient;
    QTemporaryDir FDir;
    // Shared and atomic because the data function can run on a worker thread. The function keeps
    // its own reference, so the counters stay valid even if it outlasts the test.
    std::shared_ptr<std::atomic<int>> FDataCalls;
    std::shared_ptr<std::atomic<bool>> FDataOnWorker;
    // Counts the previews of the running test and also numbers the PDF files, so the second
    // preview does not overwrite the first.
    int FPreviews = 0;
    // The text of the latest preview alone; each preview replaces it.
    QString FPdfText;

    TTestServer& Server() { return FClient.Server(); }
    QString Tenant() const { return QLatin1String(TDomainClientFixture::Tenant); }

    // Puts a template directly into the server's store. That is how a test gets a standard
    // template, which the insert route refuses with 400. The digest is worked out from the same
    // bytes, and the returned record carries the Id and the slug the server gave it.
    QJsonObject SeedTemplate(const QString& ATitle, bool AStandard = false,
                             const QByteArray& ABytes = ReportFixture::OrderTemplate(),
                             const QString& ADescription = {})
    {
        return Server().Seed(Tenant(), "TReportDto",
                             QJsonObject{{"Identifier", Identifier},
                                         {"Title", ATitle},
                                         {"Description", ADescription},
                                         {"TemplateMd5", Md5(ABytes)},
                                         {"TemplateFile", QString::fromLatin1(ABytes.toBase64())},
                                         {"Standard", AStandard}});
    }

    // Counts its calls and where they ran; returns order 7 with two items of two operations each.
    TReportDataFunc OrderData()
    {
        auto calls = FDataCalls;
        auto onWorker = FDataOnWorker;
        // Taken when the function is made, which is on the UI thread. The comparison inside the
        // returned function then tells whether the dialog called it from a worker.
        QThread* ui = QThread::currentThread();
        return [calls, onWorker, ui] {
            ++*calls;
            *onWorker = QThread::currentThread() != ui;
            TReportData data;
            data.Record = MakeOrder(7, 2, 2);
            return data;
        };
    }

    TReportDialog*
    OpenDialog(TReportDataFunc AData,
               const TBaseReportModuleClass& AClass = TBaseReportModuleClass::Of<TOrderFixtureReportModule>())
    {
        auto* dialog = OpenWindow<TReportDialog>(nullptr, AClass, std::move(AData));
        // The check sits in a lambda because QVERIFY leaves a function with a plain return on
        // failure, which does not compile in a function that returns a dialog. A dialog that stays
        // locked fails the test, and the pointer is still returned.
        [&] { QVERIFY(Settle([&] { return !dialog->IsLocked(); })); }();
        return dialog;
    }

    // Runs an action of the dialog and waits until the dialog is free again.
    bool Run(TReportDialog* ADialog, QAction* AAction)
    {
        // Triggering may just start a background task, so the result tells whether the dialog
        // became free in time, not whether the action succeeded. Failures are found among the
        // handled exceptions.
        AAction->trigger();
        return Settle([&] { return !ADialog->IsLocked(); });
    }

    // Runs an outside program and returns what it wrote to standard output. A program that cannot
    // be started, or that is not done after 60 seconds, gives an empty text, which then fails the
    // comparison of the caller.
    static QString Run(const QString& AProgram, const QStringList& AArguments)
    {
        QProcess process;
        process.start(AProgram, AArguments);
        if (!process.waitForFinished(60000))
            return {};
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The templates stored for the test's module (the server's own standard ones of other modules left out).
    QList<QJsonObject> StoredTemplates()
    {
        QList<QJsonObject> result;
        // Each tenant also holds the standard templates of other modules, which would otherwise
        // spoil the counts.
        for (const QJsonObject& record : FClient.Records("TReportDto"))
            if (record["Identifier"].toString() == Identifier)
                result << record;
        return result;
    }

    QList<TReceivedRequest> ReportRequests(const QString& AMethod)
    {
        // The path is a pattern that covers the collection itself as well as the paths with a slug
        // or an identifier behind it.
        return Server().Requests(AMethod, QStringLiteral("/reports/.*"));
    }

    void SetUser(const QString& AEmail)
    {
        TUserProfileDto profile;
        profile.FUserId = 3;
        profile.FUsername = "ana";
        profile.FEmail = AEmail;
        profile.FFirstName = "Ana";
        UserProfileGlobalData().SetData(&profile);
    }

    // A built report service over a constructed order module.
    struct TService
    {
        // The order of these two members matters. Members are destroyed in reverse, so the report
        // service goes first, while the datasets it is bound to still exist in the module.
        std::unique_ptr<TBaseReportModule> Module;
        std::shared_ptr<IReport> Report;
    };
    static TService NewService()
    {
        TService service;
        TReportData data;
        data.Record = MakeOrder(7, 2, 2);
        service.Module = TBaseReportModule::Create<TOrderFixtureReportModule>(data);
        service.Report = TReport::New();
        // Build comes after the datasets are added, so the service is ready to be given to a
        // designer.
        service.Report->AddDataSets(service.Module->DataSets()).Build();
        return service;
    }

    // The template dataset of a report dialog, holding the given record.
    static std::unique_ptr<TDataSet> TemplateRow(const QJsonObject& ARecord)
    {
        // Takes the same way as a record from the server: JSON into the transfer object, then the
        // object into a dataset with the columns the designer expects. The designer therefore
        // starts from a realistic row.
        auto dataSet = std::make_unique<TDataSet>();
        TReportDesignerDialog::CreateTemplateDataSet(*dataSet);
        TReportDto record;
        TJsonUtils::LoadObjectFromUtf8(record, QJsonDocument(ARecord).toJson(QJsonDocument::Compact));
        AppendFromObject(*dataSet, record);
        return dataSet;
    }

    // Shown without a modal loop; the caller keeps the report service alive longer than the window.
    static std::unique_ptr<TReportDesignerDialog> OpenDesigner(IReport& AReport, TDataSet* ASource = nullptr,
                                                               bool AEdit = false)
    {
        // A source row means an existing template: AEdit true changes that record, false starts a
        // copy of it. Without a row the designer begins a new template for the identifier.
        std::unique_ptr<TReportDesignerDialog> designer(
            ASource ? new TReportDesignerDialog(nullptr, AReport, *ASource, AEdit)
                    : new TReportDesignerDialog(nullptr, AReport, Identifier));
        // Construct builds the window in a step of its own, after the constructor and before the
        // window is shown.
        designer->Construct();
        designer->show();
        (void)QTest::qWaitForWindowExposed(designer.get());
        return designer;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        RegisterDocumentsModelClasses();
        RegisterOrderFixture();
        RegisterDocumentsWindowsClasses();
        // The print service looks modules up by name in this registry, so without the entry it
        // could not open the order module.
        TReportModuleRegistry::Register<TOrderFixtureReportModule>();
        // The preview exports to PDF, and the text of that PDF is what a test reads.
        TReportEngine::ModalRunner() = [this](QWidget& AWidget) {
            // Runs in place of the preview's modal loop. It exports the pages to a PDF and reads
            // the text back while the preview still exists, then returns so that the dialog can go
            // on. The count is raised first because the file name uses it.
            ++FPreviews;
            if (FPreviews == 1)
                SaveShot(AWidget,
                         QStringLiteral("report-preview-%1").arg(QString::fromLatin1(QTest::currentTestFunction())));
            const QString file = FDir.filePath(QStringLiteral("preview%1.pdf").arg(FPreviews));
            // Answers the question for a file name in place of the user. It is removed again right
            // after the export, since the hook is shared.
            TReportPreviewForm::SaveFileNameHook() = [file](const QString&, const QString&) { return file; };
            if (QAction* pdf = AWidget.findChild<QAction*>("acExportPdf"))
                pdf->trigger();
            TReportPreviewForm::SaveFileNameHook() = nullptr;
            // The layout option keeps the words of a printed row on one line, so the tests can
            // search for whole phrases. The dash sends the text to standard output instead of a
            // file.
            FPdfText = Run("pdftotext", {"-layout", file, "-"});
            return 0;
        };
    }

    void init()
    {
        TWindowTestBase::init();
        // A fresh store for every test: standard templates cannot be removed through the routes.
        FClient.Start();
        // New objects rather than a reset to zero: a data function left over from an earlier test
        // still holds the old ones and cannot count into this test.
        FDataCalls = std::make_shared<std::atomic<int>>(0);
        FDataOnWorker = std::make_shared<std::atomic<bool>>(false);
        FPreviews = 0;
        FPdfText.clear();
        // These caches are global to the process. Cleared, they keep a user or an enterprise set
        // by one test out of the next one's reports.
        UserProfileGlobalData().ClearData();
        EnterpriseGlobalData().ClearData();
    }

    void cleanup()
    {
        TWindowTestBase::cleanup();
        FClient.Stop();
    }

    // ---- the template calls and the server's rules

    void controllerSendsTheRoutes()
    {
        // Follows one template through its life: posted, listed, changed and deleted. After a
        // call, the server's last request shows the method, the path and the status it answered
        // with.
        const QByteArray bytes = ReportFixture::OrderTemplate();
        TReportDto report;
        report.FIdentifier = Identifier;
        report.FTitle = "Ordem";
        report.FTemplateFile = bytes;
        report.FTemplateMd5 = Md5(bytes);
        TReportController::InsertReport(report);
        QCOMPARE(Server().LastRequest().Path, QStringLiteral("/reports/"));
        QCOMPARE(Server().LastRequest().Status, 201);
        // The template must arrive byte for byte, since the digest sent beside it was taken from
        // those same bytes.
        QCOMPARE(TemplateBytesOf(JsonOf(Server().LastRequest().Body)), bytes);

        auto list = TReportController::GetReports(Identifier);
        QCOMPARE(Server().LastRequest().Method, QStringLiteral("GET"));
        QCOMPARE(Server().LastRequest().Path, "/reports/" + Identifier);
        QCOMPARE(list->Count(), 1);
        QCOMPARE(list->First()->FTemplateFile, bytes);
        QVERIFY(!list->First()->Slug().isEmpty());

        TReportDto changed;
        // Copies the listed record by way of its JSON form, so the copy carries the slug that the
        // update path needs.
        TJsonUtils::LoadObjectFromUtf8(changed, TJsonUtils::SaveObjectToUtf8(list->First()));
        changed.FTitle = "Ordem alterada";
        TReportController::UpdateReport(changed);
        QCOMPARE(Server().LastRequest().Method, QStringLiteral("PUT"));
        QCOMPARE(Server().LastRequest().Path, "/reports/" + changed.Slug());
        QCOMPARE(Server().LastRequest().Status, 200);
        // The version starts at 1 when the record is stored, and the update raises it to 2.
        QCOMPARE(StoredTemplates().first()["Version"].toInt(), 2);

        TReportController::DeleteReport(changed.Slug());
        QCOMPARE(Server().LastRequest().Method, QStringLiteral("DELETE"));
        QCOMPARE(Server().LastRequest().Path, "/reports/" + changed.Slug());
        QCOMPARE(TReportController::GetReports(Identifier)->Count(), 0);

        // Keys that would address another resource never leave the client.
        Server().ClearRequests();
        // One key is a step up in the path and the other would span two segments. Both must raise
        // an error before a request goes out, which the empty request list confirms.
        QVERIFY_THROWS_EXCEPTION(Exception, TReportController::DeleteReport(".."));
        QVERIFY_THROWS_EXCEPTION(Exception, TReportController::GetReports("a/b"));
        QVERIFY(Server().Requests().isEmpty());
    }

    void serverKeepsStandardTemplates()
    {
        // Every tenant holds the compiled-in standard templates, in the engine's format.
        auto employees = TReportController::GetReports("temployeereportmodule");
        QCOMPARE(employees->Count(), 1);
        const TReportDto* standard = employees->First();
        QVERIFY(standard->FStandard);
        QCOMPARE(standard->FIdentifier, QStringLiteral("TEmployeeReportModule"));
        QCOMPARE(standard->FTemplateMd5, Md5(standard->FTemplateFile));
        QCOMPARE(JsonOf(standard->FTemplateFile).value("format").toString(), QStringLiteral("vorlan-report"));

        // Neither changed nor deleted, and no client makes one.
        TReportDto copy;
        TJsonUtils::LoadObjectFromUtf8(copy, TJsonUtils::SaveObjectToUtf8(standard));
        // The copy claims not to be standard. The refusal with 403 shows that the server goes by
        // the stored record and not by the flag it is sent.
        copy.FStandard = false;
        copy.FTitle = "Mudado";
        // Turns the outcome of a call into a number: the HTTP status of a refused request, or 0
        // when the call went through. A call that wrongly succeeds thus fails the comparison.
        // Other exceptions are not caught here.
        const auto statusOf = [](const std::function<void()>& ACall) {
            try {
                ACall();
            } catch (const ERestClientRequestException& e) {
                return e.RestMessage().HttpStatus();
            }
            return 0;
        };
        QCOMPARE(statusOf([&] { TReportController::UpdateReport(copy); }), 403);
        QCOMPARE(statusOf([&] { TReportController::DeleteReport(copy.Slug()); }), 403);
        TReportDto made;
        made.FIdentifier = Identifier;
        made.FTitle = "Padrão";
        made.FStandard = true;
        QCOMPARE(statusOf([&] { TReportController::InsertReport(made); }), 400);
        // A digest must describe the bytes sent.
        made.FStandard = false;
        // With the standard flag off again, the digest is the one thing left to refuse: it belongs
        // to the text "outro", not to the two bytes sent.
        made.FTemplateFile = "{}";
        made.FTemplateMd5 = Md5("outro");
        QCOMPARE(statusOf([&] { TReportController::InsertReport(made); }), 400);
        // A refusal must also leave the store as it was: the title is unchanged and nothing was
        // added for the order module.
        QCOMPARE(TReportController::GetReports("TEmployeeReportModule")->First()->FTitle, standard->FTitle);
        QCOMPARE(TReportController::GetReports(Identifier)->Count(), 0);
    }

    // ---- report modules

    void baseDataSetsHoldOneRowCutToTheirWidths()
    {
        auto profile = std::make_shared<TUserProfileDto>();
        profile->FUserId = 42;
        profile->FUsername = "ana";
        // The column holds 20 characters, so the check below expects "ana.maria.souza@acme": 15
        // for the name, one for the sign and 4 for "acme".
        profile->FEmail = "ana.maria.souza@acme.example"; // 28 characters
        // Longer than its column, like the other long values here: 300 characters are cut to 255,
        // the enterprise name from 120 to 100 and the version from 60 to 50. Overlong data is
        // shortened without an error.
        profile->FFirstName = QString(300, QLatin1Char('n'));
        auto enterprise = std::make_shared<TEnterpriseDto>();
        enterprise->FName = QString(120, QLatin1Char('e'));
        enterprise->FCNPJ = "11.222.333/0001-81";
        enterprise->FLogo = QByteArray("\x89PNG", 4);
        TReportEnvironment environment;
        environment.UserProfile = profile;
        environment.Enterprise = enterprise;
        environment.Version = QString(60, QLatin1Char('9'));
        environment.ProductName = "Vorlan";
        TReportData data;
        data.Record = MakeOrder(7, 2, 2);
        auto module = TBaseReportModule::Create<TOrderFixtureReportModule>(data, environment);

        for (TDataSet* base : {module->cdsCurrentUser(), module->cdsEnterprise(), module->cdsSystem()}) {
            QCOMPARE(base->RecordCount(), 1);
            // The module must have switched the datasets' controls back on after filling them; a
            // set left disabled would go unnoticed by its row count.
            QVERIFY(!base->ControlsDisabled());
        }
        TDataSet& user = *module->cdsCurrentUser();
        QCOMPARE(user.FieldByName("UserId").AsInteger(), 42);
        QCOMPARE(user.FieldByName("Email").AsString(), QStringLiteral("ana.maria.souza@acme"));
        QCOMPARE(user.FieldByName("FirstName").AsString(), QString(255, QLatin1Char('n')));
        QCOMPARE(module->cdsEnterprise()->FieldByName("Name").AsString(), QString(100, QLatin1Char('e')));
        QCOMPARE(module->cdsEnterprise()->FieldByName("Logo").AsBytes(), QByteArray("\x89PNG", 4));
        QCOMPARE(module->cdsSystem()->FieldByName("Version").AsString(), QString(50, QLatin1Char('9')));
        QCOMPARE(module->cdsSystem()->FieldByName("ProductName").AsString(), QStringLiteral("Vorlan"));

        // Every dataset by name, the nested ones included, with the rows of the order.
        const QStringList names = module->DataSets().keys();
        // Names come in alphabetical order. The three base sets are there beside the order's own,
        // and the two nested levels are listed as sets of their own.
        QCOMPARE(names, QStringList({"cdsCurrentUser", "cdsEnterprise", "cdsOrder", "cdsOrderItem",
                                     "cdsOrderItemOperation", "cdsSystem"}));
        QCOMPARE(module->cdsOrder()->RecordCount(), 1);
        QCOMPARE(module->cdsOrderItem()->RecordCount(), 2);
        // Two, although the order has four operations in all: a nested dataset shows the rows of
        // the current parent row, here one item with its two operations.
        QCOMPARE(module->cdsOrderItemOperation()->RecordCount(), 2);
        for (TDataSet* dataSet : module->DataSets())
            QVERIFY(!dataSet->ControlsDisabled());

        // Without cache data the rows are there, empty.
        auto empty = TBaseReportModule::Create<TOrderFixtureReportModule>(data, TReportEnvironment());
        // One empty row rather than none, so a template that prints the user's address still finds
        // its field and reads null.
        QCOMPARE(empty->cdsCurrentUser()->RecordCount(), 1);
        QVERIFY(empty->cdsCurrentUser()->FieldByName("Email").IsNull());
        // Data the module does not read is an error, not a crash.
        QVERIFY_THROWS_EXCEPTION(Exception,
                                 TBaseReportModule::Create<TFailingFixtureReportModule>(data, TReportEnvironment()));
    }

    // ---- the report dialog

    // A list that cannot be read says so in the list's place (the error itself is shown as well).
    void failedListSaysSoInItsPlace()
    {
        // Makes the server answer the next request for this list with a 500, so the failure comes
        // through the real client and not from a stub in the dialog.
        Server().ScriptNext("GET", "/reports/" + Identifier, TScriptedAnswer::Error(500));
        TReportDialog* dialog = OpenDialog(OrderData());
        QVERIFY(dialog->EmptyLabel()->isVisible());
        QCOMPARE(dialog->EmptyLabel()->text(), QString::fromUtf8("Não foi possível carregar os modelos do relatório."));
        QVERIFY(!dialog->TemplateList()->isVisible());
        QVERIFY(!dialog->acShow()->isEnabled());
        // The label does not replace the error report: exactly one exception was handled as well.
        // It is then cleared, since it was expected.
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);
        TUiTestEnvironment::ClearHandledExceptions();
    }

    void emptyModuleShowsLabelAndNewStillWorks()
    {
        TReportDialog* dialog = OpenDialog(OrderData());
        QCOMPARE(dialog->windowTitle(), QString::fromUtf8("Impressão de relatório"));
        // Opening the dialog reads the list a single time.
        QCOMPARE(ReportRequests("GET").size(), 1);
        QCOMPARE(ReportRequests("GET").first().Path, "/reports/" + Identifier);
        QVERIFY(dialog->EmptyLabel()->isVisible());
        QCOMPARE(dialog->EmptyLabel()->text(), QString::fromUtf8("Nenhum modelo encontrado para o relatório."));
        QVERIFY(!dialog->TemplateList()->isVisible());
        // Without a template there is nothing to preview, but a new one can still be designed.
        QVERIFY(!dialog->acShow()->isEnabled());
        QVERIFY(dialog->acNew()->isEnabled());
        SaveShot(*dialog, "report-dialog-empty");

        QStringList designed;
        // Stands in for the designer window. It receives a report service already bound to the
        // module's datasets, stores a template itself and returns true, after which the dialog
        // reads its list again.
        dialog->OnDesignNew = [&](IReport& AReport, const QString& AIdentifier) {
            designed << AIdentifier << QString::number(AReport.GetInstance().DataSets().size());
            TReportDto report;
            report.FIdentifier = AIdentifier;
            report.FTitle = "Primeiro modelo";
            TReportController::InsertReport(report);
            return true;
        };
        QVERIFY(Run(dialog, dialog->acNew()));
        // Six datasets: three base sets plus the order, its items and their operations.
        QCOMPARE(designed, QStringList({Identifier, "6"}));
        QVERIFY(Settle([&] { return dialog->ListModel()->rowCount() == 1 && !dialog->IsLocked(); }));
        QVERIFY(dialog->TemplateList()->isVisible());
        QVERIFY(!dialog->EmptyLabel()->isVisible());
        QCOMPARE(dialog->ListModel()->index(0).data(TReportListModel::TitleRole).toString(),
                 QStringLiteral("Primeiro modelo"));
        // The data was read for the designer alone; neither opening the dialog nor reading the
        // list again called the function.
        QCOMPARE(*FDataCalls, 1);
        QCOMPARE(ReportRequests("GET").size(), 2);
    }

    void previewRunsNestedDataSetsIntoPdf()
    {
        SetUser("ana.maria.souza@acme.example");
        SeedTemplate("Ordem com itens");
        TReportDialog* dialog = OpenDialog(OrderData());
        QCOMPARE(dialog->ListModel()->rowCount(), 1);
        QVERIFY(Run(dialog, dialog->acShow()));
        QCOMPARE(FPreviews, 1);
        // Reading the data may take long, so the dialog does it away from the UI thread.
        QVERIFY(*FDataOnWorker);
        QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty());
        // The last phrase shows the address cut to its 20 characters, so the width of the column
        // reaches the printed page. The check further down makes sure that the rest of the address
        // is not printed.
        for (const char* line : {"Ordem impressa", "Ordem 7", "Item 1: Item 1", "Operacao 10 primeira", "Operacao 20",
                                 "Item 2: Item 2", "Emitido por ana.maria.souza@acme"})
            QVERIFY2(FPdfText.contains(QString::fromUtf8(line)), qPrintable(QString::fromUtf8(line) + "\n" + FPdfText));
        // The item rows come in order, each followed by its own operations.
        const qsizetype first = FPdfText.indexOf("Item 1: Item 1");
        const qsizetype second = FPdfText.indexOf("Item 2: Item 2");
        QVERIFY(first < FPdfText.indexOf("Operacao 10") && FPdfText.indexOf("Operacao 20") < second);
        // Operation 10 belongs to both items, so it is printed once under each of them.
        QCOMPARE(FPdfText.count("Operacao 10"), 2);
        QVERIFY(!FPdfText.contains("acme.example"));

        // The second preview reuses the module: the data function ran once.
        QVERIFY(Run(dialog, dialog->acShow()));
        QCOMPARE(FPreviews, 2);
        QCOMPARE(*FDataCalls, 1);
        QVERIFY(FPdfText.contains("Ordem 7"));
    }

    // Enter on a row runs it, as a double click does; Esc closes the dialog shown modally, as Cancel.
    void keyboardRunsARowAndEscCloses()
    {
        SeedTemplate("Ordem com itens");
        TReportDialog* dialog = OpenDialog(OrderData());
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QListView* list = dialog->TemplateList();
        // It opens with the focus on the list and its first row current: Enter alone runs it.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(list), WaitDeadlineMs);
        QCOMPARE(list->currentIndex().row(), 0);
        // The key goes to whichever widget has the focus, not to the list by name, so the test
        // also proves that the dialog opens ready for the keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(Settle([&] { return FPreviews == 1 && !dialog->IsLocked(); }));

        // The dialog was opened without a modal loop. It is hidden first so that ShowModal can
        // show it again as a modal window.
        dialog->hide();
        // Queued beforehand because ShowModal does not return until the dialog closes. The key
        // arrives from within its loop.
        QTimer::singleShot(0, dialog, [list] { QTest::keyClick(list, Qt::Key_Escape); });
        QCOMPARE(dialog->ShowModal(), int(mrCancel));
        QVERIFY(!dialog->isVisible());
        // Still the one preview from Enter: Esc closed the dialog without running the row.
        QCOMPARE(FPreviews, 1);
    }

    void brokenTemplateShowsAnError_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // The bytes are not JSON at all, so the loader reports the format as one it does not know.
        QTest::newRow("another format") << QByteArray("<?xml version=\"1.0\"?><TfrxReport/>")
                                        << QString::fromUtf8("Modelo de relatório em formato não suportado.");
        // Here the format is named correctly, but the bands are a number instead of a list. The
        // message must therefore speak of an invalid template, not of an unknown format.
        QTest::newRow("broken document") << QByteArray("{\"format\":\"vorlan-report\",\"version\":1,\"bands\":7}")
                                         << QString::fromUtf8("Modelo de relatório inválido");
    }

    void brokenTemplateShowsAnError()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        SeedTemplate("Estragado", false, bytes);
        TReportDialog* dialog = OpenDialog(OrderData());
        QVERIFY(Run(dialog, dialog->acShow()));
        // Waits for the error on its own, as it may be reported after the dialog has been
        // unlocked.
        QVERIFY(Settle([] { return !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        QVERIFY2(TUiTestEnvironment::HandledExceptions().first().contains(message),
                 qPrintable(TUiTestEnvironment::HandledExceptions().first()));
        QCOMPARE(FPreviews, 0);
        // The module stays; the dialog goes on working.
        QVERIFY(dialog->ReportModule());
        QVERIFY(!dialog->IsLocked());
        QVERIFY(dialog->acShow()->isEnabled());
    }

    void standardEmployeeListRuns()
    {
        // The server's standard template of the employee list, over datasets of that shape.
        TEnterpriseDto enterprise;
        enterprise.FName = QString::fromUtf8("Metalúrgica Demonstração Ltda");
        EnterpriseGlobalData().SetData(&enterprise);
        SetUser("gerente@demo.example");
        // Names the class by hand and gives it a factory, so that the fixture module runs under
        // the identifier for which the server holds a standard template.
        TBaseReportModuleClass moduleClass("TEmployeeReportModule", [] {
            return std::unique_ptr<TBaseReportModule>(std::make_unique<TEmployeeListFixtureModule>());
        });
        TReportDialog* dialog = OpenDialog(OrderData(), moduleClass);
        QCOMPARE(dialog->ListModel()->rowCount(), 1);
        QVERIFY(dialog->ListModel()->index(0).data(TReportListModel::StandardRole).toBool());
        QVERIFY(Run(dialog, dialog->acShow()));
        QVERIFY2(TUiTestEnvironment::HandledExceptions().isEmpty(),
                 qPrintable(TUiTestEnvironment::HandledExceptions().join("\n")));
        QCOMPARE(FPreviews, 1);
        // The texts come from different places: the fixed title, the enterprise cache, the rows of
        // the list and the page footer. "Página 1 de 1" also needs the number of pages, which is
        // known once the pages are laid out.
        for (const char* text : {"Listagem de colaboradores", "Metalúrgica Demonstração Ltda", "EMP001",
                                 "Mariana Costa", "rafael@demo.example", "supervisor", "Página 1 de 1"})
            QVERIFY2(FPdfText.contains(QString::fromUtf8(text)), qPrintable(QString::fromUtf8(text) + "\n" + FPdfText));
    }

    void failureLeavesDialogUsable_data()
    {
        QTest::addColumn<bool>("failModule");
        QTest::newRow("data function fails") << false;
        QTest::newRow("module construction fails") << true;
    }

    void failureLeavesDialogUsable()
    {
        QFETCH(bool, failModule);
        SeedTemplate("Ordem");
        // Shared between the test and the copies of the two lambdas, so that all of them see the
        // same count and the same flag.
        auto calls = std::make_shared<int>(0);
        auto failing = std::make_shared<bool>(true);
        // The first data (or module) fails; afterwards the order module gets its order.
        TBaseReportModuleClass moduleClass("TOrderFixtureReportModule", [failing, failModule]() {
            // Fails a single time by delivering a module that rejects the order data. The flag
            // goes down at once, so the next attempt gets the real order module.
            if (failModule && *failing) {
                *failing = false;
                return std::unique_ptr<TBaseReportModule>(std::make_unique<TFailingFixtureReportModule>());
            }
            return std::unique_ptr<TBaseReportModule>(std::make_unique<TOrderFixtureReportModule>());
        });
        TReportDialog* dialog = OpenDialog(
            [calls, failing, failModule] {
                // Counted before the possible failure, so a failed attempt is part of the total.
                ++*calls;
                if (!failModule && *failing) {
                    *failing = false;
                    throw EDialogException("Falha ao ler a ordem.");
                }
                TReportData data;
                data.Record = MakeOrder(7, 1, 1);
                return data;
            },
            moduleClass);
        QVERIFY(Run(dialog, dialog->acShow()));
        QVERIFY(Settle([] { return !TUiTestEnvironment::HandledExceptions().isEmpty(); }));
        const QString error = TUiTestEnvironment::HandledExceptions().first();
        QVERIFY2(error.contains(
                     QString::fromUtf8(failModule ? "not what the report module reads" : "Falha ao ler a ordem.")),
                 qPrintable(error));
        QCOMPARE(FPreviews, 0);
        // A failed attempt must leave no half-made module behind; the dialog would otherwise reuse
        // it at the next action.
        QVERIFY(!dialog->ReportModule());
        QVERIFY(!dialog->IsLocked());
        QVERIFY(dialog->acShow()->isEnabled());

        // The next action tries again.
        QVERIFY(Run(dialog, dialog->acShow()));
        // Two calls in both rows. When the module fails, the data already read is dropped with it,
        // and the retry reads it again.
        QCOMPARE(*calls, 2);
        QCOMPARE(FPreviews, 1);
        QVERIFY(dialog->ReportModule());
        // The error of the first attempt remains the only one, so the second attempt ran without
        // trouble.
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);
    }

    void reloadKeepsSelectionAndDeleteSelectsFirst()
    {
        const QJsonObject a = SeedTemplate("Modelo A");
        const QJsonObject b = SeedTemplate("Modelo B");
        SeedTemplate("Modelo C");
        TReportDialog* dialog = OpenDialog(OrderData());
        QCOMPARE(dialog->ListModel()->rowCount(), 3);
        // After loading, the first row is the current one in the dataset as well as in the list.
        QCOMPARE(dialog->cdsTemplate()->FieldByName("Id").AsInteger(), a["Id"].toInt());
        // The list's current row (mouse or keyboard) is the current template.
        dialog->TemplateList()->setCurrentIndex(dialog->ListModel()->index(1));
        QCOMPARE(dialog->cdsTemplate()->FieldByName("Id").AsInteger(), b["Id"].toInt());
        // Reads the list again while the second row is selected. The selection is compared by Id,
        // since the rows are new ones after the reload.
        dialog->ListTemplates();
        QVERIFY(Settle([&] { return !dialog->IsLocked(); }));
        QCOMPARE(ReportRequests("GET").size(), 2);
        QCOMPARE(dialog->cdsTemplate()->FieldByName("Id").AsInteger(), b["Id"].toInt());
        QCOMPARE(dialog->TemplateList()->currentIndex().row(), 1);

        // Refused: nothing is sent.
        Dialogs().AnswerNext(TDialogsConsts::NoButtonCaption());
        // The question was answered with No just before, so the dialog must ask, naming the
        // selected template, and then send nothing.
        QVERIFY(Run(dialog, dialog->acDelete()));
        QCOMPARE(Dialogs().Count(), 1);
        QCOMPARE(Dialogs().Last().Content, QStringLiteral("Deseja realmente excluir o modelo \"Modelo B\"?"));
        QCOMPARE(Dialogs().Last().Footer, QString::fromUtf8("Essa operação é irreversível."));
        QVERIFY(ReportRequests("DELETE").isEmpty());

        // No answer is prepared this time, and the question counts as accepted. The deletion is
        // followed by a third read of the list, after the one at opening and the reload.
        QVERIFY(Run(dialog, dialog->acDelete()));
        QVERIFY(Settle([&] { return ReportRequests("GET").size() == 3 && !dialog->IsLocked(); }));
        QCOMPARE(ReportRequests("DELETE").size(), 1);
        QCOMPARE(ReportRequests("DELETE").first().Path, "/reports/" + b["Slug"].toString());
        QCOMPARE(dialog->ListModel()->rowCount(), 2);
        // The deleted row cannot stay selected, so the selection falls back to the first one,
        // template A.
        QCOMPARE(dialog->cdsTemplate()->FieldByName("Id").AsInteger(), a["Id"].toInt());
        QCOMPARE(dialog->TemplateList()->currentIndex().row(), 0);
    }

    void standardTemplateIsNeitherEditedNorDeleted()
    {
        SeedTemplate("Padrão", true, ReportFixture::OrderTemplate(), "Modelo que acompanha o sistema");
        SeedTemplate("Meu modelo", false, ReportFixture::OrderTemplate(), "Uma cópia minha");
        TReportDialog* dialog = OpenDialog(OrderData());
        SaveShot(*dialog, "report-dialog");
        int edits = 0;
        dialog->OnDesignEdit = [&](IReport&, TDataSet&) {
            ++edits;
            return false;
        };
        int copies = 0;
        // Checks by way of its return value: true, which makes the dialog read its list again,
        // comes back just when the row is the standard one and the service already has datasets.
        // Otherwise the single GET awaited below would not be sent.
        dialog->OnDesignCopy = [&](IReport& AReport, TDataSet& ATemplate) {
            ++copies;
            // The copy starts from the standard template's bytes.
            return ATemplate.FieldByName("Standard").AsBoolean() && !AReport.GetInstance().DataSets().empty();
        };

        dialog->SelectRow(0);
        // Sends the signal that the popup gives before it opens. The entries are brought up to
        // date for the selected row without a real menu that would wait for a choice.
        emit dialog->popMore()->aboutToShow();
        QVERIFY(dialog->acShowPopup()->isEnabled());
        QVERIFY(dialog->acNewFrom()->isEnabled());
        QVERIFY(!dialog->acEdit()->isEnabled());
        QVERIFY(!dialog->acDelete()->isEnabled());
        // The actions check again, whatever enabled them.
        dialog->acEdit()->setEnabled(true);
        dialog->acDelete()->setEnabled(true);
        // From here on the GET count starts at zero, so the one expected later belongs to the
        // copy.
        Server().ClearRequests();
        QVERIFY(Run(dialog, dialog->acDelete()));
        QVERIFY(Run(dialog, dialog->acEdit()));
        QCOMPARE(Dialogs().Count(), 0);
        QCOMPARE(edits, 0);
        QVERIFY(Server().Requests().isEmpty());
        QVERIFY(Run(dialog, dialog->acNewFrom()));
        QCOMPARE(copies, 1);
        QVERIFY(Settle([&] { return ReportRequests("GET").size() == 1 && !dialog->IsLocked(); }));

        dialog->SelectRow(1);
        emit dialog->popMore()->aboutToShow();
        QVERIFY(dialog->acEdit()->isEnabled());
        QVERIFY(dialog->acDelete()->isEnabled());
        QVERIFY(Run(dialog, dialog->acEdit()));
        QCOMPARE(edits, 1);
    }

    void designerFromTheDialogSavesInsideItsTask()
    {
        // The real designer runs modally from the engine task's end step; its own save task ends inside it.
        TReportDialog* dialog = OpenDialog(OrderData());
        bool shot = false;
        QTimer timer;
        timer.setInterval(20);
        // The designer's modal loop runs inside the trigger call below, so the test has no other
        // way in than a timer. It looks for the designer every 20 ms and saves as soon as it can.
        connect(&timer, &QTimer::timeout, this, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* designer = qobject_cast<TReportDesignerDialog*>(window);
                // A designer that is saving is locked and is passed over. This keeps later ticks
                // from saving a second time, as the single POST checked below confirms.
                if (!designer || !designer->isVisible() || designer->IsLocked())
                    continue;
                if (!shot) {
                    shot = true;
                    designer->resize(1100, 720);
                    SaveShot(*designer, "report-designer");
                }
                designer->acSaveInsert()->trigger();
            }
        });
        timer.start();
        // Returns after the designer has closed. The list is awaited separately, because the
        // dialog reads it again after that.
        QVERIFY(Run(dialog, dialog->acNew()));
        QVERIFY2(Settle([&] { return dialog->ListModel()->rowCount() == 1 && !dialog->IsLocked(); }),
                 qPrintable(QStringLiteral("designer shown %1, posts %2, errors: %3")
                                .arg(shot)
                                .arg(ReportRequests("POST").size())
                                .arg(TUiTestEnvironment::HandledExceptions().join("; "))));
        timer.stop();
        QVERIFY(shot);
        QCOMPARE(ReportRequests("POST").size(), 1);
        QCOMPARE(Dialogs().Last().Content, QString::fromUtf8("Deseja realmente salvar as alterações realizadas?"));
        QCOMPARE(dialog->ListModel()->index(0).data(TReportListModel::TitleRole).toString(),
                 QStringLiteral("Novo Modelo"));
        QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty());
    }

    void printServiceOpensTheRegisteredModule()
    {
        SeedTemplate("Ordem");
        std::shared_ptr<IReportDialogService> service = TDataFormServices::ReportDialog();
        QVERIFY(service);
        bool seen = false;
        // Queued before Show, which blocks until the dialog is closed. The function runs inside
        // the dialog's loop, waits for the list there and closes the dialog so that Show can
        // return.
        QTimer::singleShot(0, this, [&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<TReportDialog*>(window); dialog && dialog->isVisible()) {
                    seen = Settle([&] { return dialog->ListModel()->rowCount() == 1 && !dialog->IsLocked(); });
                    dialog->close();
                }
        });
        // The name is given in lower case, yet the request below carries the registered spelling:
        // the lookup ignores case and the dialog uses the name of the class it found.
        service->Show("torderfixturereportmodule", OrderData());
        QVERIFY(seen);
        QCOMPARE(ReportRequests("GET").first().Path, "/reports/" + Identifier);
        // A name that is not registered raises an error at once instead of opening an empty
        // dialog.
        QVERIFY_THROWS_EXCEPTION(Exception, service->Show("TNoSuchReportModule", OrderData()));
    }

    void printListOpensTheDialogOfTheModule()
    {
        SeedTemplate("Ordem");
        auto* form = OpenWindow<TPrintingFixtureForm>(nullptr, OrderData());
        QVERIFY(form->FCanDoPrint);
        // The entry is the only one in the print menu; the window adds no other by itself.
        QCOMPARE(form->popPrint()->actions(), QList<QAction*>({form->FPrintList}));
        QCOMPARE(form->FPrintList->text(), QStringLiteral("Imprimir listagem"));
        QCOMPARE(form->FPrintList->objectName(), QStringLiteral("acPrintList"));
        bool shown = false;
        QTimer::singleShot(0, this, [&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<TReportDialog*>(window); dialog && dialog->isVisible()) {
                    // The module's name is checked first, so the wait for the list is skipped if
                    // the wrong module was opened.
                    shown = dialog->ReportModuleClass().ClassName() == Identifier
                            && Settle([&] { return dialog->ListModel()->rowCount() == 1 && !dialog->IsLocked(); });
                    // Previews from inside the dialog's loop and then closes it, which lets the
                    // trigger below return.
                    if (shown && Run(dialog, dialog->acShow()))
                        dialog->close();
                }
        });
        form->FPrintList->trigger();
        QVERIFY(shown);
        QCOMPARE(FPreviews, 1);
        QVERIFY(FPdfText.contains("Ordem 7"));
    }

    // ---- the designer window

    void newTemplatePostsItsRecord()
    {
        // Declared before the designer in this and the following tests, so that the designer
        // window is destroyed first, while the report service it works on is still alive.
        TService service = NewService();
        std::unique_ptr<TReportDesignerDialog> designer = OpenDesigner(*service.Report);
        QCOMPARE(designer->windowTitle(), QString::fromUtf8("Editor de relatórios - Novo Modelo"));
        // A new template has just the insert action. The update action is hidden and also
        // disabled, so it cannot be reached in another way than by its button.
        QVERIFY(designer->acSaveInsert()->isVisible() && designer->acSaveInsert()->isEnabled());
        QVERIFY(!designer->acSaveUpdate()->isVisible() && !designer->acSaveUpdate()->isEnabled());
        QVERIFY(designer->pnContent()->findChild<TReportDesigner*>());
        QCOMPARE(designer->acEditTitle()->text(), QStringLiteral("Alterar nomenclatura"));

        // A refused question sends nothing.
        Dialogs().AnswerNext(TDialogsConsts::NoButtonCaption());
        // The next question is answered with No, so the save must stop before a request is made.
        designer->acSaveInsert()->trigger();
        QVERIFY(ReportRequests("POST").isEmpty());

        designer->acSaveInsert()->trigger();
        // Saving runs in a task, and the result turns to OK once the server has accepted the
        // record.
        QVERIFY(Settle([&] { return designer->ModalResult() == mrOk; }));
        const QList<TReceivedRequest> posts = ReportRequests("POST");
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().Path, QStringLiteral("/reports/"));
        const QJsonObject body = JsonOf(posts.first().Body);
        QCOMPARE(body["Identifier"].toString(), Identifier);
        QCOMPARE(body["Title"].toString(), QStringLiteral("Novo Modelo"));
        // The slug is left empty for the server to assign, which marks the record as a new one.
        QCOMPARE(body["Slug"].toString(), QString());
        QCOMPARE(body["Standard"].toBool(), false);
        const QByteArray bytes = TemplateBytesOf(body);
        // Taken over the bytes that were really sent. The author is stamped into the template on
        // saving, so a digest worked out before that step would not match and the server would
        // answer 400.
        QCOMPARE(body["TemplateMd5"].toString(), Md5(bytes));
        QCOMPARE(JsonOf(bytes)["metadata"].toObject()["author"].toString(), TAppUtils::CompanyName());
        QCOMPARE(StoredTemplates().size(), 1);
        // Once stored, the window saves nothing more (it is closing with OK).
        designer->acSaveInsert()->trigger();
        QCOMPARE(ReportRequests("POST").size(), 1);
    }

    void copyPostsANewTemplateWithTheSourceBytes()
    {
        // The source is a standard template on purpose: it cannot be edited, but a copy of it can
        // be made and becomes an ordinary record.
        const QJsonObject source =
            SeedTemplate("X", true, ReportFixture::OrderTemplate("Ordem de origem"), "Descrição");
        TService service = NewService();
        std::unique_ptr<TDataSet> row = TemplateRow(source);
        std::unique_ptr<TReportDesignerDialog> designer = OpenDesigner(*service.Report, row.get(), false);
        QCOMPARE(designer->windowTitle(), QString::fromUtf8("Editor de relatórios - Cópia de \"X\""));
        QVERIFY(designer->acSaveInsert()->isVisible());
        QVERIFY(!designer->acSaveUpdate()->isVisible());
        // The designer holds the source's template.
        QCOMPARE(service.Report->GetInstance().Template().Bands.size(), size_t(3));

        designer->acSaveInsert()->trigger();
        QVERIFY(Settle([&] { return designer->ModalResult() == mrOk; }));
        const QList<TReceivedRequest> posts = ReportRequests("POST");
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().Path, QStringLiteral("/reports/"));
        const QJsonObject body = JsonOf(posts.first().Body);
        QCOMPARE(body["Slug"].toString(), QString());
        // The copy must not carry over Id, version, slug or the standard flag, or it would pass
        // for the source record. The title gets a prefix, and the description is taken over as it
        // is.
        QCOMPARE(body["Id"].toInt(), 0);
        QCOMPARE(body["Version"].toInt(), 0);
        QCOMPARE(body["Standard"].toBool(), false);
        QCOMPARE(body["Title"].toString(), QString::fromUtf8("Cópia de \"X\""));
        QCOMPARE(body["Description"].toString(), QString::fromUtf8("Descrição"));
        const QByteArray bytes = TemplateBytesOf(body);
        // The source's design, as the engine writes it.
        TReportEngine sourceEngine;
        // The expected bands go through the same load and save as the copy, so differences in how
        // JSON is written do not count. Just the bands are compared, because the metadata is
        // stamped on saving.
        sourceEngine.LoadFromBytes(ReportFixture::OrderTemplate("Ordem de origem"));
        QCOMPARE(JsonOf(bytes)["bands"], JsonOf(sourceEngine.SaveToBytes())["bands"]);
        // The digest is the new bytes', never the source's.
        QCOMPARE(body["TemplateMd5"].toString(), Md5(bytes));
        // Stamping changes the bytes, so taking the source's digest along with its other fields
        // would describe the wrong template.
        QVERIFY(body["TemplateMd5"].toString() != source["TemplateMd5"].toString());
        QCOMPARE(StoredTemplates().size(), 2);
    }

    void editPutsTheTemplateBack()
    {
        const QJsonObject source = SeedTemplate("Meu modelo", false, ReportFixture::OrderTemplate(), "D");
        TService service = NewService();
        std::unique_ptr<TDataSet> row = TemplateRow(source);
        std::unique_ptr<TReportDesignerDialog> designer = OpenDesigner(*service.Report, row.get(), true);
        QCOMPARE(designer->windowTitle(), QString::fromUtf8("Editor de relatórios - Meu modelo"));
        QVERIFY(!designer->acSaveInsert()->isVisible() && !designer->acSaveInsert()->isEnabled());
        QVERIFY(designer->acSaveUpdate()->isVisible() && designer->acSaveUpdate()->isEnabled());
        // Changes the template in the engine and not in the row, so the save must write what the
        // engine holds at that moment.
        service.Report->GetInstance().Template().Metadata.Description = "alterado";

        designer->acSaveUpdate()->trigger();
        QVERIFY(Settle([&] { return designer->ModalResult() == mrOk; }));
        QVERIFY(ReportRequests("POST").isEmpty());
        const QList<TReceivedRequest> puts = ReportRequests("PUT");
        QCOMPARE(puts.size(), 1);
        // The change goes to the slug of the source by PUT and keeps its Id, in contrast to a
        // copy, which is posted as a new record.
        QCOMPARE(puts.first().Path, "/reports/" + source["Slug"].toString());
        const QJsonObject body = JsonOf(puts.first().Body);
        QCOMPARE(body["Id"].toInt(), source["Id"].toInt());
        QCOMPARE(body["Slug"].toString(), source["Slug"].toString());
        QCOMPARE(body["Title"].toString(), QStringLiteral("Meu modelo"));
        const QByteArray bytes = TemplateBytesOf(body);
        QCOMPARE(JsonOf(bytes)["metadata"].toObject()["description"].toString(), QStringLiteral("alterado"));
        QCOMPARE(body["TemplateMd5"].toString(), Md5(bytes));
        const QJsonObject stored = StoredTemplates().first();
        // The server counts the change: version 2, and still a single record with the new bytes.
        QCOMPARE(stored["Version"].toInt(), 2);
        QCOMPARE(TemplateBytesOf(stored), bytes);
    }

    void failedSaveKeepsTheWindowOpen()
    {
        TService service = NewService();
        std::unique_ptr<TReportDesignerDialog> designer = OpenDesigner(*service.Report);
        // Prepares a 500 for one POST. The later attempt meets the server's normal behaviour.
        Server().ScriptNext("POST", "/reports/", TScriptedAnswer::Error(500));
        designer->acSaveInsert()->trigger();
        // Waits for both signs: the error may be reported before the window is unlocked, and the
        // second save needs it unlocked.
        QVERIFY(Settle([&] { return !TUiTestEnvironment::HandledExceptions().isEmpty() && !designer->IsLocked(); }));
        // No result is set, so the window stays open and the work in it is not lost.
        QCOMPARE(designer->ModalResult(), int(mrNone));
        QVERIFY(designer->isVisible());
        // The record holds the stamped template.
        const QByteArray kept = designer->cdsTemplate()->FieldByName("TemplateFile").AsBytes();
        QCOMPARE(JsonOf(kept)["metadata"].toObject()["author"].toString(), TAppUtils::CompanyName());
        QCOMPARE(designer->cdsTemplate()->FieldByName("TemplateMd5").AsString(), Md5(kept));

        designer->acSaveInsert()->trigger();
        QVERIFY(Settle([&] { return designer->ModalResult() == mrOk; }));
        // Two requests but one stored template: the failed attempt left nothing on the server.
        QCOMPARE(ReportRequests("POST").size(), 2);
        QCOMPARE(StoredTemplates().size(), 1);
    }

    void titleAndDescriptionAreCutAndFollowTheCaption()
    {
        TService service = NewService();
        std::unique_ptr<TReportDesignerDialog> designer = OpenDesigner(*service.Report);
        QStringList asked;
        // Replaces the title dialog. It is given the current values to start from, and what it
        // writes into them is taken over when it returns true.
        designer->OnEditInfo = [&](QString& ATitle, QString& ADescription) {
            asked << ATitle << ADescription;
            ATitle = QString(100, QLatin1Char('t'));
            ADescription = QString(300, QLatin1Char('d'));
            return true;
        };
        designer->acEditTitle()->trigger();
        QCOMPARE(asked, QStringList({"Novo Modelo", ""}));
        // The columns set the limits: 75 of 100 characters are kept for the title and 250 of 300
        // for the description. The window caption shows the title as it was cut, not as it was
        // typed.
        QCOMPARE(designer->cdsTemplate()->FieldByName("Title").AsString(), QString(75, QLatin1Char('t')));
        QCOMPARE(designer->cdsTemplate()->FieldByName("Description").AsString(), QString(250, QLatin1Char('d')));
        QCOMPARE(designer->windowTitle(), QString::fromUtf8("Editor de relatórios - ") + QString(75, QLatin1Char('t')));

        // A cancelled title dialog changes nothing.
        designer->OnEditInfo = [](QString& ATitle, QString&) {
            // Writes to the title although it reports a cancel, so the test fails if the caller
            // takes the text without looking at the result.
            ATitle = "ignorado";
            return false;
        };
        designer->acEditTitle()->trigger();
        QCOMPARE(designer->cdsTemplate()->FieldByName("Title").AsString(), QString(75, QLatin1Char('t')));
    }

    void infoDialogNeedsATitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("closes");
        // Blanks count as no title, and OK then leaves the dialog open. Blanks around a real text
        // do not matter.
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("text") << "  Ficha  " << true;
    }

    void infoDialogNeedsATitle()
    {
        QFETCH(QString, title);
        QFETCH(bool, closes);
        auto* info = OpenWindow<TReportInfoDialog>();
        QCOMPARE(info->windowTitle(), QString::fromUtf8("Alteração do título do relatório"));
        info->edTitle()->setText(title);
        info->acOk()->trigger();
        QCOMPARE(info->ModalResult(), closes ? int(mrOk) : int(mrNone));
    }

    void infoDialogGivesBothTextsTrimmed()
    {
        QString title = "Antigo";
        QString description = "Antiga";
        bool shot = false;
        // Edit runs its own modal loop, so the input is queued first and carried out once the
        // dialog is on screen.
        QTimer::singleShot(0, this, [&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* info = qobject_cast<TReportInfoDialog*>(window); info && info->isVisible()) {
                    QCOMPARE(info->edTitle()->text(), QStringLiteral("Antigo"));
                    info->edTitle()->setText("  Novo título ");
                    // The line breaks and blanks around the description must go as well, while the
                    // blank between its words stays.
                    info->edDescription()->setPlainText("\n Nova descrição \n");
                    SaveShot(*info, "report-info-dialog");
                    shot = true;
                    info->acOk()->trigger();
                }
        });
        QVERIFY(TReportInfoDialog::Edit(title, description));
        // Proves that the queued function found the dialog and that its checks got as far as the
        // picture.
        QVERIFY(shot);
        QCOMPARE(title, QString::fromUtf8("Novo título"));
        QCOMPARE(description, QString::fromUtf8("Nova descrição"));

        QTimer::singleShot(0, this, [&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* info = qobject_cast<TReportInfoDialog*>(window); info && info->isVisible()) {
                    // Text typed before a cancel must not reach the caller, whose title keeps the
                    // value from the first run.
                    info->edTitle()->setText("Outro");
                    info->acCancel()->trigger();
                }
        });
        QVERIFY(!TReportInfoDialog::Edit(title, description));
        QCOMPARE(title, QString::fromUtf8("Novo título"));
    }

    void closingAsksOnlyWhenModified_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closed");
        // Three ways to close, three cases each, so nine rows. The question is whether to drop the
        // changes: Yes closes the window and No keeps it open. An unchanged template closes
        // without a question, hence the empty answer.
        for (const char* how : {"cancel", "close box", "escape"}) {
            QTest::addRow("%s, unchanged", how) << how << false << QString() << true;
            QTest::addRow("%s, changed, kept", how) << how << true << TDialogsConsts::NoButtonCaption() << false;
            QTest::addRow("%s, changed, discarded", how) << how << true << TDialogsConsts::YesButtonCaption() << true;
        }
    }

    void closingAsksOnlyWhenModified()
    {
        QFETCH(QString, how);
        QFETCH(bool, modified);
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        TService service = NewService();
        std::unique_ptr<TReportDesignerDialog> designer = OpenDesigner(*service.Report);
        if (modified)
            service.Report->GetInstance().Designer()->SetModified(true);
        // The answer is prepared before the window is told to close, since the question comes up
        // during that very call.
        if (!answer.isEmpty())
            Dialogs().AnswerNext(answer);
        if (how == "cancel") {
            designer->acCancel()->trigger();
        } else if (how == "close box") {
            designer->close();
        } else {
            // The key event is delivered straight to the window, so the outcome does not depend on
            // which widget inside the designer has the focus.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(designer.get(), &escape);
        }
        QCOMPARE(Dialogs().Count(), modified ? 1 : 0);
        if (modified)
            QCOMPARE(Dialogs().Last().Content,
                     QString::fromUtf8("Deseja realmente cancelar as alterações realizadas?"));
        QCOMPARE(!designer->isVisible(), closed);
        // Whichever way it was closed, the result must not be OK, because a caller takes OK as a
        // sign that a template was stored.
        QCOMPARE(designer->ModalResult() == mrOk, false);
        QVERIFY(ReportRequests("").isEmpty());
    }
};

VW_UI_TEST_MAIN(TReportWindowsTest)
#include "tst_report_windows.moc"
