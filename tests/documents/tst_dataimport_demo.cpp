// A workbook imported into a master-data window of the demo tenant, as a user does it: the import scheme of
// the partner window written in the scheme editor and saved on the server, a workbook of e-mail addresses
// imported into the partner on screen through the window's import action, the partner saved and read
// again. The editor, the window after the import and the window read again are rendered to PNG files in
// the build tree (screenshots/) for a reviewer to look at.
#include "Business.DataImport.Design.Dialog.h"
#include "Business.DataImport.Design.ScriptFrame.h"
#include "Business.DataImport.Engine.h"
#include "Business.Partner.MainForm.h"
#include "Documents.Model.Registration.h"
#include "Documents.Windows.Registration.h"
#include "MasterData.Model.Registration.h"
#include "MasterData.Windows.Registration.h"
#include "TestSupport.DomainClient.h"
#include "TestSupport.UiTestMain.h"
#include "TestSupport.WindowTest.h"
#include "Ui.Registration.h"
#include "Zo.Dialogs.Progress.Impl.h"
#include "Zo.Dialogs.Snackbar.Impl.h"
#include "Zo.Framework.Registration.h"
#include "import_fixture.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#ifndef VW_SCREENSHOT_DIR
// Fallback for a build that defines no directory of its own; being relative, it is resolved
// against the working directory of the test run.
#define VW_SCREENSHOT_DIR "screenshots"
#endif

namespace {

constexpr const char* Tenant = "demo";

// The partner window with its import menu allowed (the master-data windows keep it off): the same class
// name, so the same scheme on the server.
class TImportingPartnerForm : public TPartnerMainForm
{
public:
    explicit TImportingPartnerForm(QWidget* AOwner = nullptr) : TPartnerMainForm(AOwner) {}

protected:
    void FormCreate() override
    {
        // The inherited code runs first, so a value it gives FCanDoImport is overwritten by the
        // next line and not the other way round.
        TPartnerMainForm::FormCreate();
        FCanDoImport = true;
    }
};

// Walks the dataset with its own cursor and leaves it at the end, so a caller must not count on
// the current record afterwards. Sorting makes the comparisons independent of record order, while
// duplicates stay in the list: an address imported twice would show up as an extra entry.
QStringList Emails(TDataSet& ADataSet)
{
    QStringList emails;
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
        emails << ADataSet.FieldByName(QStringLiteral("Email")).AsString();
    emails.sort();
    return emails;
}

} // namespace

// One long slot instead of several, because each step needs what the previous one left behind: the
// import needs the saved scheme, the save needs the imported rows, and the last window needs the
// saved partner.
class TestDataImportDemo : public TWindowTestBase
{
    Q_OBJECT

    static bool Settle(const std::function<bool()>& ACondition) { return WaitUntil(ACondition, 60000); }

    TDomainClientFixture FClient;
    QDir FShots;
    QTemporaryDir FDir;

    // Works for the editor and for the partner window: without a child named tabLists the widget
    // is grabbed as it stands. Pending events are processed first so that a tab change is laid out
    // before the picture is taken. A failed check returns from Shoot() alone; the caller goes on
    // with the test already marked as failed.
    void Shoot(QWidget* AWidget, const QString& AName)
    {
        if (auto* tabs = AWidget->findChild<QTabWidget*>(QStringLiteral("tabLists")))
            tabs->setCurrentIndex(1); // the e-mails
        QCoreApplication::processEvents();
        const QPixmap shot = AWidget->grab();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(FShots.filePath(AName + QStringLiteral(".png"))));
    }

private slots:
    void initTestCase()
    {
        QDir().mkpath(QStringLiteral(VW_SCREENSHOT_DIR));
        FShots = QDir(QStringLiteral(VW_SCREENSHOT_DIR));
        QVERIFY(FDir.isValid());
        FClient.StartDemo();
        RegisterFrameworkClasses();
        RegisterDocumentsModelClasses();
        RegisterMasterDataModelClasses();
        RegisterUiClasses();
        RegisterMasterDataWindowsClasses();
        RegisterDocumentsWindowsClasses();
        TDialogsProgress::SetLingerTime(0);
        TDialogsSnackbar::SetTimes(0, 60000);
    }

    void cleanupTestCase() { FClient.Stop(); }

    void schemeWrittenWorkbookImportedSavedAndReadAgain()
    {
        // first() needs a non-empty list, so the demo data must hold at least one partner.
        const QJsonObject partner =
            FClient.Server().Records(QLatin1String(Tenant), QStringLiteral("TPartnerDto")).first();
        const QString slug = partner[QStringLiteral("Slug")].toString();
        // Counted in the server's record and not in the window, to have a second, independent
        // number for the final comparison.
        const int storedEmails = partner[QStringLiteral("Emails")].toArray().size();
        auto* form = OpenWindow<TImportingPartnerForm>();
        form->OpenForFindBySlug(slug);
        // Both halves are needed: an unlocked window may still be empty, and one with a record may
        // still be locked.
        QVERIFY(Settle([&] { return !form->IsLocked() && !form->odsMaster()->IsEmpty(); }));
        const QStringList before = Emails(*form->odsEmail());

        // 1. The scheme, written in the editor that the window opens for its class name.
        bool edited = false;
        // Queued before the editor is opened, because acDesignImportExecute() returns only after
        // the editor has closed; the lambda runs in the event loop in between. A failed check
        // leaves just the lambda, so the flag set on its last line tells the test whether all of
        // it was carried out.
        QTimer::singleShot(0, this, [&] {
            QVERIFY(Settle([&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<TDataImportDesignDialog*>(w); d && d->isVisible() && d->IsRead())
                        return true;
                return false;
            }));
            // The wait above yields only a bool, so the dialog it saw is looked up once more.
            TDataImportDesignDialog* dialog = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<TDataImportDesignDialog*>(w); d && d->isVisible())
                    dialog = d;
            QVERIFY(dialog->acSaveInsert()->isVisible()); // the demo tenant has no scheme for it yet
            TDataImportDesignScriptFrame* frame = dialog->ScriptFrame();
            // Editors 0, 1 and 2 hold the preparation, execution and completion scripts. The first
            // and last run once around the import, the middle one for each row of the workbook.
            frame->Editor(0)->setText(
                QStringLiteral("begin\n  Log('E-mails de ' + odsMaster.GetFieldValue('Name'));\nend."));
            // Locate() before Insert is what keeps duplicates out: a row whose address is already
            // in the dataset, from the server or from an earlier row, adds nothing.
            frame->Editor(1)->setText(
                QString::fromUtf8("begin\n"
                                  "  if not odsEmail.Locate('Email', XLS.GetValueAsString('A')) then begin\n"
                                  "    odsEmail.Insert;\n"
                                  "    odsEmail.SetFieldValue('Email', XLS.GetValueAsString('A'));\n"
                                  "    odsEmail.Post;\n"
                                  "  end;\n"
                                  "end."));
            frame->Editor(2)->setText(
                QStringLiteral("begin\n  Log(IntToStr(odsEmail.RecordCount) + ' e-mails');\nend."));
            dialog->acValidate()->trigger();
            QVERIFY2(frame->Output()->toPlainText().contains(QStringLiteral("Compilation OK!")),
                     qPrintable(frame->Output()->toPlainText()));
            Shoot(dialog, QStringLiteral("import-demo-1-scheme-editor"));
            dialog->btSave()->click();
            edited = true;
        });
        form->acDesignImportExecute();
        QVERIFY(edited);
        // The anchored pattern matches a POST to the collection itself, so one hit means one new
        // scheme was created.
        const QList<TReceivedRequest> posted =
            FClient.Server().Requests(QStringLiteral("POST"), QStringLiteral("^/dataimports/$"));
        QCOMPARE(posted.size(), 1);
        const QJsonObject scheme = QJsonDocument::fromJson(posted.first().Body).object();
        // The base class's name, although the window is a TImportingPartnerForm: that class has no
        // Q_OBJECT, so Qt's meta-object still reports TPartnerMainForm. Adding the macro there
        // would give the window another name and so part it from this scheme.
        QCOMPARE(scheme[QStringLiteral("Identifier")].toString(), QStringLiteral("TPartnerMainForm"));
        QCOMPARE(FClient.Server().Records(QLatin1String(Tenant), QStringLiteral("TDataImportDto")).size(), 1);

        // 2. A workbook of e-mail addresses (one already on the partner, one twice) through the import menu.
        const QString workbook = FDir.filePath(QStringLiteral("emails.xlsx"));
        const QStringList imported{QStringLiteral("compras@fornecedor.com.br"),
                                   QStringLiteral("financeiro@fornecedor.com.br"),
                                   QStringLiteral("compras@fornecedor.com.br")};
        QList<QStringList> rows;
        for (const QString& email : imported)
            rows << QStringList{email};
        // A partner without addresses has none to repeat, and before.first() would not be allowed
        // on the empty list.
        if (!before.isEmpty())
            rows << QStringList{before.first()};
        QVERIFY(WriteWorkbook(workbook, rows));
        // The lambda refers to the local workbook name, so the previous chooser has to be put back
        // before this function ends. Any other kind of file dialog gets an empty name.
        const TDataImportFileChooser previous =
            SetDataImportFileChooser([&](TDataImportFileDialogKind AKind, const QString&) {
                return AKind == TDataImportFileDialogKind::OpenSpreadsheet ? workbook : QString();
            });
        // Forgets the read made by the editor, so that the single GET counted below is the
        // import's own.
        FClient.Server().ClearRequests();
        form->acExecuteImportExecute();
        // Up to four rows go in but two records come out: compras and financeiro are new, the
        // second compras and the partner's own address are found by Locate(). A partner with 3
        // addresses therefore ends with 5.
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsEmail()->RecordCount() == before.size() + 2; }));
        SetDataImportFileChooser(previous);
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char(0x0a)), QString());
        QCOMPARE(
            FClient.Server().Requests(QStringLiteral("GET"), QStringLiteral("^/dataimports/TPartnerMainForm$")).size(),
            1);
        QVERIFY(form->odsMaster()->IsEditing()); // the imported rows wait for the user to save
        // Sorted again after the append, since Emails() returns its list sorted and QCOMPARE looks
        // at the order.
        QStringList expected = before;
        expected << imported.mid(0, 2);
        expected.sort();
        QCOMPARE(Emails(*form->odsEmail()), expected);
        Shoot(form, QStringLiteral("import-demo-2-imported"));

        // 3. Saved, and read again from the server.
        form->acSaveExecute();
        // The master was in edit state after the import; its return to dsBrowse marks the end of
        // the save.
        QVERIFY(Settle([&] { return !form->IsLocked() && form->odsMaster()->State() == dsBrowse; }));
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char(0x0a)), QString());
        // More than one PUT is accepted here; the body of the last one is what counts.
        const QList<TReceivedRequest> saved =
            FClient.Server().Requests(QStringLiteral("PUT"), QStringLiteral("/dtos/tpartnerdto/") + slug);
        QVERIFY(!saved.isEmpty());
        QVERIFY(saved.last().Body.contains("financeiro@fornecedor.com.br"));
        QStringList stored;
        // Reads the server's records directly, so a window that merely kept the rows in memory
        // would not pass.
        for (const QJsonObject& record : FClient.Server().Records(QLatin1String(Tenant), QStringLiteral("TPartnerDto")))
            if (record[QStringLiteral("Slug")].toString() == slug)
                for (const QJsonValue& email : record[QStringLiteral("Emails")].toArray())
                    stored << email.toObject()[QStringLiteral("Email")].toString();
        stored.sort();
        QCOMPARE(stored, expected);
        QCOMPARE(stored.size(), storedEmails + 2);

        // A second window with datasets of its own: what it shows has come back from the server
        // and not from the form that did the import.
        auto* again = OpenWindow<TPartnerMainForm>();
        again->OpenForFindBySlug(slug);
        QVERIFY(Settle([&] { return !again->IsLocked() && !again->odsMaster()->IsEmpty(); }));
        QCOMPARE(Emails(*again->odsEmail()), expected);
        Shoot(again, QStringLiteral("import-demo-3-read-again"));
    }
};

VW_UI_TEST_MAIN(TestDataImportDemo)
#include "tst_dataimport_demo.moc"
