// Renders the generic record window, its search window and the attachments window over the demo job
// types to PNG files in the build tree, for review. Each picture is also checked for what it must show.

#include "../ui/record_windows_fixture.h"
#include "Business.Attachment.Form.h"
#include "Business.Attachment.Frame.h"
#include "Controller.Attachment.h"
#include "Documents.Model.Registration.h"
#include "Documents.Windows.Registration.h"
#include "TestSupport.DomainClient.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Ui.Registration.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListView>
#include <QTableView>
#include <QToolBar>

#ifndef VW_SCREENSHOT_DIR
// Used when the build defines no directory; being relative, it then lies under the working
// directory of the test run.
#define VW_SCREENSHOT_DIR "screenshots"
#endif

class TRecordScreenshotsTest : public TWindowTestBase
{
    Q_OBJECT

    TDomainClientFixture FClient;
    // The records as the server returned them when they were seeded, not as the file has them. The
    // tests take slugs, names and the expected row count from here.
    QList<QJsonObject> FJobTypes;

    // A failed check in here marks the running test as failed but returns from this helper alone,
    // so the caller goes on to its next step.
    static void Save(QWidget* AWindow, const QString& AName)
    {
        QDir().mkpath(QStringLiteral(VW_SCREENSHOT_DIR));
        QCoreApplication::processEvents(); // the toolbar lays out its shown and hidden buttons
        const QImage image = AWindow->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QStringLiteral(VW_SCREENSHOT_DIR "/%1.png").arg(AName)));
    }

private slots:
    void initTestCase()
    {
        FClient.Start();
        RegisterRecordWindowsFixture();
        RegisterUiClasses();
        RegisterDocumentsModelClasses();
        RegisterDocumentsWindowsClasses();
        // The demo job types, in the tenant of the test client.
        QFile file(TTestServer::SourcePath(QStringLiteral("testserver/seed/demo.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject demo = QJsonDocument::fromJson(file.readAll()).object();
        // A key missing on this path gives an empty value, and in the end an empty array, without
        // an error. The check that follows catches a seed file whose layout has changed.
        const QJsonArray jobTypes = demo[QStringLiteral("Tenants")][QStringLiteral("demo")][QStringLiteral("Records")]
                                        [QStringLiteral("TJobTypeDto")]
                                            .toArray();
        QVERIFY(!jobTypes.isEmpty());
        for (qsizetype i = 0; i < jobTypes.size(); ++i) {
            QJsonObject jobType = jobTypes.at(i).toObject();
            if (i == jobTypes.size() - 1)
                jobType[QStringLiteral("Inactive")] = true; // one struck out in the search
            // The records are stored through the fixture, not through the window under test, and
            // keep the order of the file, so the first one is an active record as long as the file
            // holds more than one.
            FJobTypes.append(FClient.Seed(QStringLiteral("TJobTypeDto"), QJsonDocument(jobType).toJson()));
        }
    }

    void cleanupTestCase() { FClient.Stop(); }

    void recordWindow()
    {
        auto* form = OpenWindow<TJobTypeMainForm>();
        form->resize(760, 420);
        form->OpenForFindBySlug(FJobTypes.first()[QStringLiteral("Slug")].toString());
        // The window is locked while it reads the record. Comparing or grabbing before the lock is
        // gone would catch it without its data.
        QVERIFY(WaitUntil([&] { return !form->IsLocked(); }));
        QCOMPARE(form->FName->text(), FJobTypes.first()[QStringLiteral("Name")].toString());
        Save(form, QStringLiteral("record-window-browse"));
        form->acEditExecute();
        Save(form, QStringLiteral("record-window-edit"));
        QVERIFY(form->acSave()->isVisible());
        // Leaves edit mode again, so the test does not end with an edit still open in the window.
        form->acCancelExecute();
    }

    void searchWindow()
    {
        auto* search = OpenWindow<TJobTypeSearchForm>();
        QVERIFY(WaitUntil([&] { return !search->IsLocked(); }));
        search->ctSelectInactiveRecords()->setChecked(true);
        // Waits a second time because the option changes which records are listed. The count below
        // is the full number seeded, so it holds only if the record marked inactive is among them.
        QVERIFY(WaitUntil([&] { return !search->IsLocked(); }));
        QCOMPARE(search->odsRecords()->RecordCount(), FJobTypes.size());
        Save(search, QStringLiteral("search-window"));
    }

    void attachmentsWindow()
    {
        const QString parent = FJobTypes.first()[QStringLiteral("Slug")].toString();
        // The sizes spread over the units a reader may see: 300 bytes, 1536 bytes (1.5 KiB),
        // 734003 bytes (about 716.8 KiB) and 2202009 bytes (about 2.1 MiB). Two names carry
        // accents and the last has no extension, so the picture shows those cases too.
        const QList<QPair<QString, QByteArray>> files{{QStringLiteral("desenho-peça.pdf"), QByteArray(734003, 'p')},
                                                      {QStringLiteral("custos.xlsx"), QByteArray(1536, 'x')},
                                                      {QStringLiteral("foto da máquina.jpg"), QByteArray(2202009, 'j')},
                                                      {QStringLiteral("leia-me"), QByteArray(300, 'r')}};
        for (const auto& [name, content] : files) {
            TAttachmentUploadDto upload;
            upload.FParentSlug = parent;
            upload.FFileNameWithExt = name;
            // Just the PDF gets a description, which puts rows with and without one side by side
            // in the picture.
            upload.FFileDescription =
                name.endsWith(QStringLiteral(".pdf")) ? QStringLiteral("Revisão C do desenho") : QString();
            upload.FFileContent = content;
            TAttachmentController::Upload(upload);
        }
        auto* form = OpenWindow<TAttachmentForm>(nullptr, parent, QStringLiteral("Tipo de Trabalho"));
        // The list is read by the frame inside the window, so it is the frame's lock that tells
        // when the rows are there.
        QVERIFY(WaitUntil([&] { return !form->AttachmentFrame()->IsLocked(); }));
        QCOMPARE(form->AttachmentFrame()->ListModel()->rowCount(), files.size());
        Save(form, QStringLiteral("attachments-window"));

        // Nothing was uploaded for this parent, so the second picture shows the window without
        // rows.
        auto* empty = OpenWindow<TAttachmentForm>(nullptr, QStringLiteral("sem-anexos"), QStringLiteral("Parceiro"));
        QVERIFY(WaitUntil([&] { return !empty->AttachmentFrame()->IsLocked(); }));
        Save(empty, QStringLiteral("attachments-window-empty"));
    }
};

VW_UI_TEST_MAIN(TRecordScreenshotsTest)
#include "tst_record_screenshots.moc"
