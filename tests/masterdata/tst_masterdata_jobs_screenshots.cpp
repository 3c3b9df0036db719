// Renders the job-type, job-resource, downtime-reason, hour-cost and company windows and their searches
// over the demo data to PNG files in the build tree, in both skins, for review. Each picture is also
// checked for what it must show.

#include "Base.DataSetGrid.h"
#include "Business.Enterprise.MainForm.h"
#include "Business.HourCostTable.MainForm.h"
#include "Business.HourCostTable.SearchForm.h"
#include "Business.JobDowntime.MainForm.h"
#include "Business.JobDowntime.SearchForm.h"
#include "Business.JobResource.MainForm.h"
#include "Business.JobResource.SearchForm.h"
#include "Business.JobType.MainForm.h"
#include "Business.JobType.SearchForm.h"
#include "MasterData.Model.Registration.h"
#include "MasterData.Windows.Registration.h"
#include "TestSupport.DomainClient.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Ui.Registration.h"
#include "Zo.Skin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QSortFilterProxyModel>

#ifndef VW_SCREENSHOT_DIR
// A build may define this as another directory. It must stay a string literal, because Save joins
// it to the file name pattern at compile time. The fallback is relative, so the pictures land
// under the working directory of the run.
#define VW_SCREENSHOT_DIR "screenshots"
#endif

// The records are seeded once in initTestCase and then shared by both rows of windows(), so a
// picture must not leave a changed record or an open edit behind for the next one.
class TMasterDataJobsScreenshotsTest : public TWindowTestBase
{
    Q_OBJECT

    static bool Settle(const std::function<bool()>& ACondition) { return WaitUntil(ACondition, 60000); }

    TDomainClientFixture FClient;
    // Records by class name, as Seed returned them and in the order of the demo file. The position
    // in a list is the index that SlugOf takes.
    QMap<QString, QList<QJsonObject>> FSeeded;

    // A failed check in here marks the test as failed but returns from Save alone, so windows()
    // goes on with its next picture.
    static void Save(QWidget* AWindow, const QString& AName)
    {
        QDir().mkpath(QStringLiteral(VW_SCREENSHOT_DIR));
        // Handles pending layout and paint events first; otherwise the grab could show the window
        // before its last resize or change of state.
        QCoreApplication::processEvents();
        // The skin becomes part of the file name so that the two rows do not overwrite each other:
        // "jobtype-window" gives jobtype-window-white.png and jobtype-window-dark.png.
        const QString skin =
            TSkin::GetCurrentSkin() == TSkinNameEnum::Dark ? QStringLiteral("dark") : QStringLiteral("white");
        const QImage image = AWindow->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QStringLiteral(VW_SCREENSHOT_DIR "/%1-%2.png").arg(AName, skin)));
    }

    // The index counts from 0, so the fourth resource is index 3. An unknown class or an index
    // past the end gives an empty slug instead of a crash, because value() falls back to an empty
    // list or object.
    QString SlugOf(const QString& AClass, int AIndex) const
    {
        return FSeeded.value(AClass).value(AIndex)[QStringLiteral("Slug")].toString();
    }

    // Opens a window and shows the record with the given slug. It waits for the window to unlock
    // before the search and again after it, so the caller can check the fields right away.
    template <class T>
    T* OpenOn(const QString& ASlug, QSize ASize)
    {
        T* form = OpenWindow<T>();
        form->resize(ASize);
        // QVERIFY contains a plain return, which does not compile in a function that returns a
        // pointer, hence the lambda. A timeout ends just the lambda: the failure is recorded and
        // the form is still returned.
        [&] { QVERIFY(Settle([&] { return !form->IsLocked(); })); }();
        form->OpenForFindBySlug(ASlug);
        [&] { QVERIFY(Settle([&] { return !form->IsLocked(); })); }();
        return form;
    }

    // Opens a search window and returns it once it is unlocked, so that callers can count its
    // records at once. With AWithInactive it ticks the box for inactive records and waits a second
    // time.
    template <class T>
    T* OpenSearch(bool AWithInactive)
    {
        T* search = OpenWindow<T>();
        [&] { QVERIFY(Settle([&] { return !search->IsLocked(); })); }();
        if (AWithInactive) {
            search->ctSelectInactiveRecords()->setChecked(true);
            [&] { QVERIFY(Settle([&] { return !search->IsLocked(); })); }();
        }
        return search;
    }

private slots:
    void initTestCase()
    {
        FClient.Start();
        RegisterMasterDataModelClasses();
        RegisterUiClasses();
        RegisterMasterDataWindowsClasses();
        QFile file(TTestServer::SourcePath(QStringLiteral("testserver/seed/demo.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject records =
            QJsonDocument::fromJson(file.readAll())
                .object()[QStringLiteral("Tenants")][QStringLiteral("demo")][QStringLiteral("Records")]
                .toObject();
        // The order matters: job types and shifts come before the resources that list them, and
        // job types before the hour cost tables, whose items name a job type.
        for (const char* name :
             {"TJobTypeDto", "TShiftDto", "TJobResourceDto", "TJobDowntimeDto", "THourCostTableDto", "TEnterpriseDto"})
        {
            const QString cls = QString::fromLatin1(name);
            const QJsonArray list = records[cls].toArray();
            // Also catches a demo file that does not parse or lacks the path above: each step then
            // yields an empty value, and the first class fails here by name.
            QVERIFY2(!list.isEmpty(), name);
            for (const QJsonValue record : list)
                FSeeded[cls].append(FClient.Seed(cls, QJsonDocument(record.toObject()).toJson()));
        }
    }

    void cleanupTestCase() { FClient.Stop(); }

    void windows_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("white") << false;
        QTest::newRow("dark") << true;
    }

    void windows()
    {
        QFETCH(bool, dark);
        // Set before the first window opens, so that all windows of this row are built under the
        // same skin.
        TSkin::SetCurrentSkin(dark ? TSkinNameEnum::Dark : TSkinNameEnum::White);

        auto* jobType = OpenOn<TJobTypeMainForm>(SlugOf("TJobTypeDto", 2), {620, 320});
        QCOMPARE(jobType->ctName()->text(), QStringLiteral("Montagem"));
        QVERIFY(jobType->ctUsesBatchTransfer()->isChecked());
        Save(jobType, QStringLiteral("jobtype-window"));

        // Resource 4 executes two job types; resource 6 is inactive with an inactive job type.
        auto* resource = OpenOn<TJobResourceMainForm>(SlugOf("TJobResourceDto", 3), {860, 620});
        QCOMPARE(resource->ctName()->text(), QStringLiteral("Bancada de montagem 01"));
        QCOMPARE(resource->grdJobTypes()->Proxy()->rowCount(), 2);
        QCOMPARE(resource->grdShifts()->Proxy()->rowCount(), 2);
        Save(resource, QStringLiteral("jobresource-window"));
        auto* inactive = OpenOn<TJobResourceMainForm>(SlugOf("TJobResourceDto", 5), {860, 620});
        // The picture shows an inactive resource in edit mode, so the state is checked before it
        // is taken. The cancel after it closes the edit.
        inactive->acEditExecute();
        QCOMPARE(inactive->odsMaster()->State(), dsEdit);
        Save(inactive, QStringLiteral("jobresource-window-inactive-edit"));
        inactive->acCancelExecute();

        auto* downtime = OpenOn<TJobDowntimeMainForm>(SlugOf("TJobDowntimeDto", 0), {640, 420});
        // Compared as joined text rather than as a count, so a failure prints the messages of the
        // exceptions that were handled so far.
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join("|"), QString());
        QCOMPARE(downtime->ctTitle()->text(), QStringLiteral("Falta de material"));
        Save(downtime, QStringLiteral("jobdowntime-window"));

        auto* table = OpenOn<THourCostTableMainForm>(SlugOf("THourCostTableDto", 0), {700, 520});
        QCOMPARE(table->grdItems()->Proxy()->rowCount(), 5);
        Save(table, QStringLiteral("hourcosttable-window"));

        auto* company = OpenWindow<TEnterpriseMainForm>();
        company->resize(720, 460);
        // The company window is opened without a slug and must reach edit mode by itself, so the
        // wait covers the dataset state as well as the lock.
        QVERIFY(Settle([&] { return !company->IsLocked() && company->odsMaster()->State() == dsEdit; }));
        // The list of hour cost tables has its own wait, as the combo box may still be empty when
        // the company record is ready.
        QVERIFY(Settle([&] { return company->ctDefHourCostTable()->count() == 1; }));
        QCOMPARE(company->ctDefHourCostTable()->currentText(), QStringLiteral("Tabela padrão 2024"));
        QCOMPARE(company->ctDefProfitMarginPercent()->text(), QStringLiteral("18,50%"));
        QVERIFY(company->ValidateEdits());
        Save(company, QStringLiteral("enterprise-window"));
        company->ctCNPJ()->setText(QStringLiteral("11.222.333/0001-81"));
        company->odsMaster()->FieldByName(QStringLiteral("CNPJ")).SetAsString(QStringLiteral("11.222.333/0001-81"));
        QVERIFY(!company->ValidateEdits());
        company->ShowValidationErrors();
        Save(company, QStringLiteral("enterprise-window-invalid-cnpj"));
        company->acCancelExecute();

        auto* jobTypes = OpenSearch<TJobTypeSearchForm>(true);
        QCOMPARE(jobTypes->odsRecords()->RecordCount(), 5);
        Save(jobTypes, QStringLiteral("jobtype-search"));
        // The six records include the inactive resource opened above as index 5.
        auto* resources = OpenSearch<TJobResourceSearchForm>(true);
        QCOMPARE(resources->odsRecords()->RecordCount(), 6);
        Save(resources, QStringLiteral("jobresource-search"));
        auto* downtimes = OpenSearch<TJobDowntimeSearchForm>(false);
        QCOMPARE(downtimes->odsRecords()->RecordCount(), 5);
        Save(downtimes, QStringLiteral("jobdowntime-search"));
        auto* tables = OpenSearch<THourCostTableSearchForm>(true);
        QCOMPARE(tables->odsRecords()->RecordCount(), 2);
        Save(tables, QStringLiteral("hourcosttable-search"));
        // The skin is global to the process, so the dark row must not leave it dark. A failed
        // check further up returns before this line.
        TSkin::SetCurrentSkin(TSkinNameEnum::White);
    }
};

VW_UI_TEST_MAIN(TMasterDataJobsScreenshotsTest)
#include "tst_masterdata_jobs_screenshots.moc"
