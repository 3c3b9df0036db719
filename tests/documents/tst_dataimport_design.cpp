/*
 * Exercises the import scheme editor against a test server: reading, validating, saving,
 * test-running, exporting and importing the three scripts of a scheme, and finally the service
 * through which record windows run one. A test first seeds a scheme or scripts a server answer,
 * then calls Open(), which creates the dialog on the fixture's master dataset and waits for its
 * read, and then triggers the dialog's actions. Outcomes are read from the server's request log
 * and records, the dialog's ModalResult and the list of handled exceptions. The server and the
 * temporary directory are shared by all tests, while datasets, dialog and schemes are renewed
 * around each one.
 */
#include "Business.DataImport.Design.Dialog.h"
#include "Business.DataImport.Design.ScriptFrame.h"
#include "Business.DataImport.Engine.h"
#include "Business.DataImport.ScriptText.h"
#include "Controller.DataImport.h"
#include "Base.DataForm.Services.h"
#include "Documents.Model.Registration.h"
#include "Documents.Windows.Registration.h"
#include "TestSupport.DialogRecorder.h"
#include "TestSupport.DomainClient.h"
#include "TestSupport.UiEnvironment.h"
#include "TestSupport.UiTestMain.h"
#include "Zo.Dialogs.Progress.Impl.h"
#include "Zo.Dialogs.ProgressForm.Impl.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Widgets.ProgressBar.h"
#include "Zo.Json.Utils.h"
#include "import_fixture.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QScreen>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

// How long a wait for a state gives it: far above what a loaded machine (two busy cores, sanitizers)
// takes; a wait ends as soon as its state is there.
constexpr int WaitMs = 60000;

namespace {

// The key a scheme is stored under: it ends the path of the editor's GET and fills the Identifier
// of seeded records. No window of this class is opened here; the name alone matters.
const QString Identifier = QStringLiteral("TImportBatchMainForm");

// The rows of the master dataset as records (with their nested lines), in order.
QStringList Records(TObjectDataSet& ADataSet)
{
    // JSON text makes two states comparable with a plain QCOMPARE, down to ids and nested lines.
    // The walk moves the dataset's cursor and leaves it at the end.
    QStringList records;
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
        records << TJsonUtils::SaveObjectToString(ADataSet.GetObject().get());
    return records;
}

// Answers the file dialogs of the editor with the files given, in order.
struct TFileAnswers
{
    // The installed chooser captures this, so the object has to stay where it was built for as
    // long as it is in force. Each call is recorded before it is answered, also when the files
    // have run out and an empty name is returned.
    explicit TFileAnswers(QStringList AFiles) : Files(std::move(AFiles))
    {
        Previous = SetDataImportFileChooser([this](TDataImportFileDialogKind AKind, const QString& AFilter) {
            Kinds << AKind;
            Filters << AFilter;
            return Files.isEmpty() ? QString() : Files.takeFirst();
        });
    }
    // Puts the former chooser back at the end of the scope, also when a failed check returns
    // early; a second TFileAnswers in the same test therefore belongs in a scope that starts after
    // this one has ended.
    ~TFileAnswers() { SetDataImportFileChooser(Previous); }
    // The answers still to come; each call takes one off the front.
    QStringList Files;
    // One entry for each dialog asked for, so an empty list shows that the editor never asked for
    // a file.
    QList<TDataImportFileDialogKind> Kinds;
    QStringList Filters;
    TDataImportFileChooser Previous;
};

} // namespace

// Qt Test calls init() and cleanup() around each test and, for the ones with a _data slot, around
// each row, so rows share no dialog, dataset or scheme.
class TestDataImportDesign : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RegisterFrameworkClasses();
        RegisterDocumentsModelClasses();
        RegisterImportFixture();
        TDialogsProgress::SetLingerTime(0);
        FClient.Start();
        QVERIFY(FDir.isValid());
        FWorkbook = FDir.filePath(QStringLiteral("lotes.xlsx"));
        // Three data rows without a heading. Two share the title Lote A, so a script that looks up
        // column A meets both a known and a new title, and XLS.RecNo is 3 on the last row.
        QVERIFY(WriteWorkbook(FWorkbook, {{QStringLiteral("Lote A"), QStringLiteral("L1"), QStringLiteral("2")},
                                          {QStringLiteral("Lote A"), QStringLiteral("L2"), QStringLiteral("3")},
                                          {QStringLiteral("Lote B"), QStringLiteral("L3"), QStringLiteral("4")}}));
    }
    void cleanupTestCase() { FClient.Stop(); }

    void init()
    {
        TUiTestEnvironment::ClearHandledExceptions();
        FClient.Server().ClearRequests();
        FClient.Server().ClearScripts();
        // Replaces, and thereby destroys, the datasets of the previous test; cleanup() has deleted
        // the dialog that pointed to them by then.
        FDataSets = std::make_unique<TImportDataSets>();
    }

    void cleanup()
    {
        // Deletes the dialog while its dataset still exists. The QPointer then turns null, and for
        // a test that opened no dialog it is null already, which delete accepts.
        delete FDialog.data();
        // Each test starts without schemes.
        for (const QJsonObject& scheme : FClient.Records(QStringLiteral("TDataImportDto"))) {
            // The slug, not the identifier, addresses a record for deletion, as it does for an
            // update.
            const QString slug = scheme.value(QStringLiteral("Slug")).toString();
            TDataImportController::DeleteDataImport(slug);
        }
    }

    // A window without a scheme: empty editors, the insert save; saving posts a new scheme and closes.
    void withoutSchemeSavingPosts()
    {
        Open();
        QVERIFY(FDialog->acSaveInsert()->isVisible());
        // Visible and enabled are checked separately for both actions, since exactly one of insert
        // and update may be available after a read.
        QVERIFY(FDialog->acSaveInsert()->isEnabled());
        QVERIFY(!FDialog->acSaveUpdate()->isVisible());
        QVERIFY(!FDialog->acSaveUpdate()->isEnabled());
        QVERIFY(FDialog->btSave()->isEnabled());
        QVERIFY(!FDialog->btOk()->isVisible());
        QVERIFY(Frame()->IsEmpty());
        // The read by identifier found nothing, and that answer is what put the editor into insert
        // mode.
        QCOMPARE(FClient.Server().LastRequest().Path, QStringLiteral("/dataimports/") + Identifier);

        Frame()->Editor(1)->setText(QString::fromUtf8("begin\n  Log('ação');\nend."));
        FDialog->btSave()->click();
        // The save finishes through the event loop, so the result is waited for instead of being
        // compared right after the click.
        QTRY_COMPARE_WITH_TIMEOUT(FDialog->ModalResult(), int(mrOk), WaitMs);
        const TReceivedRequest sent = FClient.Server().LastRequest();
        QCOMPARE(sent.Method, QStringLiteral("POST"));
        QCOMPARE(sent.Path, QStringLiteral("/dataimports/"));
        const QList<QJsonObject> stored = FClient.Records(QStringLiteral("TDataImportDto"));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value(QStringLiteral("Identifier")).toString(), Identifier);
        // New text is written as UTF-8 with its mark.
        QCOMPARE(QByteArray::fromBase64(stored.first().value(QStringLiteral("ExecutionScript")).toString().toLatin1()),
                 QByteArray("\xef\xbb\xbf"
                            "begin\r\n  Log('a\xc3\xa7\xc3\xa3o');\r\nend.\r\n"));
        // A script left empty is stored as an empty string, without even the byte-order mark.
        QCOMPARE(stored.first().value(QStringLiteral("PreparationScript")).toString(), QString());
        QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty());
    }

    // A stored scheme: update mode, its scripts in the editors (opened on the execution tab when the
    // preparation script is blank), and a save puts it back by slug with its bytes unchanged.
    void storedSchemeSavingPuts()
    {
        const QByteArray execution("begin\r\n  Log('a\xe7\xe3o');\r\nend.\r\n"); // Windows-1252, no mark
        const QByteArray completion("\xef\xbb\xbf"
                                    "begin Log('fim'); end.\r\n");
        // The preparation script is three bytes long but blank, a space and a line end, so the
        // test tells blank from empty when the opening tab is chosen.
        const QJsonObject seeded = SeedScheme(QByteArray(" \r\n"), execution, completion);
        Open();
        QVERIFY(FDialog->acSaveUpdate()->isVisible());
        QVERIFY(FDialog->acSaveUpdate()->isEnabled());
        QVERIFY(!FDialog->acSaveInsert()->isVisible());
        QCOMPARE(FDialog->SchemeSlug(), seeded.value(QStringLiteral("Slug")).toString());
        QCOMPARE(FDialog->SchemeVersion(), 1);
        QCOMPARE(Frame()->Tabs()->currentIndex(), 1);
        // The text on screen differs from the stored bytes: decoded from Windows-1252, with LF
        // line ends and without the final one. The save below must therefore send the kept bytes
        // and not this text.
        QCOMPARE(Frame()->Editor(1)->text(), QString::fromUtf8("begin\n  Log('ação');\nend."));

        FDialog->btSave()->click();
        QTRY_COMPARE_WITH_TIMEOUT(FDialog->ModalResult(), int(mrOk), WaitMs);
        const TReceivedRequest sent = FClient.Server().LastRequest();
        QCOMPARE(sent.Method, QStringLiteral("PUT"));
        // Read by identifier, written by slug: the two requests address the same scheme in
        // different ways.
        QCOMPARE(sent.Path, QStringLiteral("/dataimports/") + FDialog->SchemeSlug());
        const QJsonObject body = QJsonDocument::fromJson(sent.Body).object();
        QCOMPARE(body.value(QStringLiteral("Id")).toInt(), seeded.value(QStringLiteral("Id")).toInt());
        // The version goes back as it was read, together with the Id, so the server can tell which
        // state of the record was edited.
        QCOMPARE(body.value(QStringLiteral("Version")).toInt(), 1);
        // Single bytes e7 and e3 again: an unedited script is not converted to UTF-8 on its way
        // through the editor.
        QCOMPARE(QByteArray::fromBase64(body.value(QStringLiteral("ExecutionScript")).toString().toLatin1()),
                 execution);
        QCOMPARE(QByteArray::fromBase64(body.value(QStringLiteral("CompletionScript")).toString().toLatin1()),
                 completion);
        QCOMPARE(FClient.Records(QStringLiteral("TDataImportDto")).size(), 1);
    }

    void schemeWithPreparationOpensOnItsTab()
    {
        // With a preparation script that has text the first tab stays in front, the counterpart of
        // the blank one above.
        SeedScheme(QByteArray("begin end.\r\n"), QByteArray(), QByteArray());
        Open();
        QCOMPARE(Frame()->Tabs()->currentIndex(), 0);
    }

    void savingRefusesWhatCannotRun_data()
    {
        QTest::addColumn<QString>("execution");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("red");
        // With no script at all there is nothing to compile, so the message comes without red
        // compiler output.
        QTest::newRow("nothing") << QString() << QStringLiteral("Necessário informar ao menos um script válido!")
                                 << false;
        // Nada is declared nowhere in the script, which makes the compilation fail; red says that
        // the compiler's message is expected in the output pane.
        QTest::newRow("broken") << QStringLiteral("begin\n  Nada;\nend.")
                                << QStringLiteral("Foram encontrados erros nos scripts, por favor verifique!") << true;
    }

    void savingRefusesWhatCannotRun()
    {
        QFETCH(QString, execution);
        QFETCH(QString, message);
        QFETCH(bool, red);
        Open();
        Frame()->Editor(1)->setText(execution);
        // Drops the read made by Open(), so that the empty request list further down proves that
        // the refused save sent nothing.
        FClient.Server().ClearRequests();
        FDialog->btSave()->click();
        // Compared without waiting: the refusal happens inside click(), before any request is
        // made.
        QCOMPARE(TUiTestEnvironment::HandledExceptions(), QStringList{QStringLiteral("EDialogException: ") + message});
        QCOMPARE(FDialog->ModalResult(), int(mrNone));
        QVERIFY(FClient.Server().Requests().isEmpty());
        if (red) {
            // Just the beginning is compared; what follows is the compiler's own wording.
            QVERIFY(
                Frame()->Output()->toPlainText().startsWith(QStringLiteral("Error compiling \"Execution script\": ")));
            QCOMPARE(Frame()->Output()->palette().color(QPalette::Text), QColor(Qt::red));
        } else {
            QCOMPARE(Frame()->Output()->toPlainText(), QString());
        }
        // A valid script then compiles in the window-text colour.
        Frame()->Editor(1)->setText(QStringLiteral("begin end."));
        // Checks that the red of an earlier failure does not stick to the output pane.
        FDialog->acValidate()->trigger();
        QCOMPARE(Frame()->Output()->toPlainText(), QStringLiteral("Compilation OK!"));
        QCOMPARE(Frame()->Output()->palette().color(QPalette::Text),
                 QApplication::palette().color(QPalette::WindowText));
    }

    // After a failed read that is not a 404 nothing can be saved: the window may have a scheme.
    void failedReadBlocksSaving()
    {
        // Has to be scripted before Open(), because opening the dialog is what sends the GET.
        FClient.Server().ScriptNext(QStringLiteral("GET"), QStringLiteral("/dataimports/.*"),
                                    TScriptedAnswer::Error(503));
        Open();
        // Open() returns here as well, since IsRead() turns true after a failed read too; the
        // failure shows as one handled exception.
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);
        QVERIFY(!FDialog->acSaveInsert()->isEnabled());
        QVERIFY(!FDialog->acSaveUpdate()->isEnabled());
        QVERIFY(!FDialog->btSave()->isEnabled());
        // A valid script, so that a missing or broken one cannot be the reason why nothing is
        // saved.
        Frame()->Editor(1)->setText(QStringLiteral("begin end."));
        FClient.Server().ClearRequests();
        // Qt ignores a click on a disabled button and a trigger of a disabled action. Both ways
        // are tried because the button and the action could be out of step.
        FDialog->btSave()->click();
        FDialog->acSaveInsert()->trigger();
        QCOMPARE(FDialog->ModalResult(), int(mrNone));
        QVERIFY(FClient.Server().Requests().isEmpty());
    }

    void zoomStaysBetween8And48()
    {
        Open();
        // The editor starts at the lower limit, so the first zoom out must change nothing.
        QCOMPARE(Frame()->FontSize(), 8);
        FDialog->acZoomOut()->trigger();
        QCOMPARE(Frame()->FontSize(), 8);
        for (int i = 0; i < 40; ++i)
            FDialog->acZoomIn()->trigger();
        QCOMPARE(Frame()->FontSize(), 48);
        FDialog->acZoomOut()->trigger();
        // One step back from 48 gives 47 in all three editors. A lexer keeps a font for each
        // style, so the new size has to be applied without losing the bold of keywords, the italic
        // of comments or the colours.
        for (int i = 0; i < 3; ++i) {
            QsciLexer* lexer = Frame()->Editor(i)->lexer();
            QCOMPARE(lexer->font(QsciLexerPascal::Keyword).pointSize(), 47);
            QVERIFY(lexer->font(QsciLexerPascal::Keyword).bold());
            QVERIFY(lexer->font(QsciLexerPascal::Comment).italic());
            QCOMPARE(lexer->color(QsciLexerPascal::SingleQuotedString), QColor(0, 0, 128));
        }
    }

    // A test run imports into the live window's datasets, shows its log, then leaves every record as it was.
    void testRunLeavesTheRecordsAsTheyWere()
    {
        TImportBatchFixtureDto batch;
        batch.SetId(7);
        batch.SetSlug(QStringLiteral("lote7"));
        batch.FTitle = QStringLiteral("Lote A");
        TImportLineFixtureDto* line = batch.Lines()->Add();
        // Ids and slugs make the batch and its line look like records that came from the server,
        // not new ones.
        line->SetId(70);
        line->SetSlug(QStringLiteral("linha70"));
        line->FBatchId = 7;
        line->FCode = QStringLiteral("L0");
        FDataSets->Master.SetObject(&batch);
        // Empties the change log, so the batch counts as unchanged; with changes pending the test
        // run would refuse to start.
        FDataSets->Master.MergeChangeLog();
        const QStringList before = Records(FDataSets->Master);

        Open();
        // Rows 1 and 2 find Lote A and set its Priority to 9, row 3 inserts Lote B, and each row
        // inserts a line that the script never posts. The run thus leaves behind an edited record,
        // a new one and a pending line, all of which have to be undone.
        Frame()->Editor(1)->setText(
            QStringLiteral("begin\n"
                           "  if not odsMaster.Locate('Title', XLS.GetValueAsString('A')) then begin\n"
                           "    odsMaster.Insert;\n    odsMaster.SetFieldValue('Title', XLS.GetValueAsString('A'));\n  "
                           "  odsMaster.Post;\n"
                           "  end else begin\n    odsMaster.Edit;\n    odsMaster.SetFieldValue('Priority', 9);\n    "
                           "odsMaster.Post;\n  end;\n"
                           "  odsLines.Insert;\n  odsLines.SetFieldValue('Code', XLS.GetValueAsString('B'));\n"
                           "  Log('linha ' + XLS.GetValueAsString('B'));\n"
                           "  if XLS.RecNo = 3 then odsLines.SetFieldValue('Quantity', 1);\n"
                           "end."));
        TFileAnswers answers({FWorkbook});
        FDialog->acDebug()->trigger();

        QCOMPARE(answers.Kinds, QList<TDataImportFileDialogKind>{TDataImportFileDialogKind::OpenSpreadsheet});
        QCOMPARE(answers.Filters, QStringList{QStringLiteral("Planilha eletrônica|*.xls;*.xlsx")});
        QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty());
        // The log's tab is brought to the front. The cast gives both sides of QCOMPARE the same
        // type.
        QCOMPARE(Frame()->Tabs()->currentWidget(), static_cast<QWidget*>(Frame()->DebugLog()));
        const QString log = Frame()->DebugLog()->toPlainText();
        // The bracket belongs to the prefix of a log line, so the text is matched where the
        // script's own message begins. L3 comes from the last row, which shows that the run got to
        // the end of the workbook.
        QVERIFY2(log.contains(QStringLiteral("] linha L3")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("Running completion script...")));
        // Both datasets have to leave insert and edit state too: restored records alone would
        // still leave the window in the middle of an edit.
        QCOMPARE(FDataSets->Master.State(), dsBrowse);
        QCOMPARE(FDataSets->Lines.State(), dsBrowse);
        QCOMPARE(FDataSets->Master.ChangeCount(), 0);
        QCOMPARE(Records(FDataSets->Master), before);
        // A DisableControls() without its counterpart would leave the window's controls cut off
        // from the data after the run.
        QVERIFY(!FDataSets->Master.ControlsDisabled());
        QVERIFY(!FDataSets->Lines.ControlsDisabled());
    }

    // Unsaved changes of the window would be lost by putting the records back: the test run refuses.
    void testRunRefusedWithUnsavedChanges()
    {
        // Posted but not merged, so the change log holds one entry, unlike the batch of the
        // previous test.
        FDataSets->Master.Insert();
        FDataSets->Master.FieldByName(QStringLiteral("Title")).SetAsString(QStringLiteral("novo"));
        FDataSets->Master.Post();
        Open();
        Frame()->Editor(0)->setText(QStringLiteral("begin end."));
        TFileAnswers answers({FWorkbook});
        FDialog->acDebug()->trigger();
        // Refused before a file is asked for. The workbook was on offer all the same, so a call
        // would have been recorded.
        QVERIFY(answers.Kinds.isEmpty());
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);
        QVERIFY(TUiTestEnvironment::HandledExceptions().first().startsWith(QStringLiteral("EDialogException: ")));
        QCOMPARE(FDataSets->Master.RecordCount(), 1);
        QCOMPARE(FDataSets->Master.ChangeCount(), 1);
    }

    // Exported and imported again, the scripts come back byte for byte, whatever identifier the file holds.
    void exportThenImportGivesTheScriptsBack()
    {
        // The bytes 80, e7 and e3 stand for €, ç and ã in Windows-1252 and are not valid UTF-8
        // here, so any detour through UTF-8 text would alter them.
        const QByteArray preparation("begin\r\n  AddVar('t', '\x80 a\xe7\xe3o');\r\nend.\r\n");
        const QByteArray completion("\xef\xbb\xbf"
                                    "begin Log('\xc3\xa7'); end.\r\n");
        Open();
        Frame()->SetScripts(preparation, QByteArray(), completion);
        // Typed text goes through the encoder while the other two scripts keep the bytes they were
        // given, so both kinds pass through the file.
        Frame()->Editor(1)->setText(QStringLiteral("begin end."));
        QByteArray p0, e0, c0;
        // Taken before the export as the reference for the scripts that come back.
        Frame()->GetScripts(p0, e0, c0);
        QCOMPARE(p0, preparation);
        QCOMPARE(c0, completion);

        const QString file = FDir.filePath(QStringLiteral("esquema.src"));
        {
            TFileAnswers answers({file});
            FDialog->acExport()->trigger();
            QCOMPARE(answers.Kinds, QList<TDataImportFileDialogKind>{TDataImportFileDialogKind::SaveScheme});
            QCOMPARE(answers.Filters, QStringList{QStringLiteral("Esquema de importação|*.src")});
        }
        QFile stored(file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QJsonObject json = QJsonDocument::fromJson(stored.readAll()).object();
        stored.close();
        // The exported file carries no Id, Slug or Version, which ties it to no record on the
        // server.
        QCOMPARE(json.value(QStringLiteral("Id")).toInt(), 0);
        QCOMPARE(json.value(QStringLiteral("Slug")).toString(), QString());
        QCOMPARE(json.value(QStringLiteral("Version")).toInt(), 0);
        QCOMPARE(json.value(QStringLiteral("Identifier")).toString(), Identifier);
        // Changed on purpose: the identifier of another window and a slug must neither stop the
        // import nor reach the dialog.
        json.insert(QStringLiteral("Identifier"), QStringLiteral("TOutraJanela"));
        json.insert(QStringLiteral("Slug"), QStringLiteral("abc"));
        QVERIFY(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stored.write(QJsonDocument(json).toJson());
        stored.close();

        // Open() overwrites the pointer without deleting the old dialog, so that is done here; a
        // fresh dialog also holds none of the scripts from before.
        delete FDialog.data();
        Open();
        const QString notAScheme = FDir.filePath(QStringLiteral("lixo.src"));
        QFile junk(notAScheme);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("{\"PreparationScript\": 12");
        junk.close();
        Frame()->Editor(2)->setText(QStringLiteral("begin end."));
        // The broken file is handed out for the first import, the good one for the second, in the
        // same dialog.
        TFileAnswers answers({notAScheme, file});
        FDialog->acImport()->trigger();
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);
        // The failed import must not clear or partly fill the editors.
        QCOMPARE(Frame()->Editor(2)->text(), QStringLiteral("begin end."));
        FDialog->acImport()->trigger();
        QByteArray p1, e1, c1;
        Frame()->GetScripts(p1, e1, c1);
        QCOMPARE(p1, p0);
        QCOMPARE(e1, e0);
        QCOMPARE(c1, c0);
        QCOMPARE(FDialog->SchemeSlug(), QString()); // nothing of the file but its scripts
    }

    // The editor opens where the main window is and as large, else at most of the screen, and always
    // inside the screen's available area (its frame too).
    void editorOpensOverTheMainWindowInsideTheScreen_data()
    {
        QTest::addColumn<QRect>("main"); // relative to the available area; null: no main window
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("placement"); // over the main window, in the area's bottom right corner, anywhere
        const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
        QTest::newRow("over the main window") << QRect(20, 10, 500, 400) << QSize(500, 400) << "main";
        // The main window sticks out by 200 pixels to the right (400 - 200) and by 200 below (300
        // - 100). The dialog keeps its size and is moved back until its frame meets the corner of
        // the area.
        QTest::newRow("main window partly off the screen")
            << QRect(area.width() - 200, area.height() - 100, 400, 300) << QSize(400, 300) << "corner";
        QTest::newRow("no main window") << QRect() << area * 0.9 << "anywhere";
    }
    void editorOpensOverTheMainWindowInsideTheScreen()
    {
        QFETCH(QRect, main);
        QFETCH(QSize, size);
        QFETCH(QString, placement);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Never shown, it just lends its geometry. Declared outside the branch because the
        // application keeps a pointer to it while the dialog opens.
        QWidget stand;
        if (!main.isNull()) {
            // The rows are relative to the available area, which need not begin at 0,0, for
            // example below a panel.
            stand.setGeometry(main.translated(area.topLeft()));
            TBaseForm::SetApplicationMainWindow(&stand);
        }
        Open();
        // Reset before the first comparison, because a failed one returns at once and would leave
        // the application pointing to a destroyed widget.
        TBaseForm::SetApplicationMainWindow(nullptr);
        QCOMPARE(FDialog->size(), size);
        // size() leaves out the title bar and borders, frameGeometry() includes them, and it is
        // the latter that has to fit the screen.
        const QRect frame = FDialog->frameGeometry();
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2").arg(frame.x()).arg(frame.y())));
        if (placement == "main")
            QCOMPARE(FDialog->geometry(), stand.geometry());
        else if (placement == "corner")
            QCOMPARE(frame.bottomRight(), area.bottomRight());
    }

    // A scheme file as another program may write it, with or without a UTF-8 byte-order mark in front:
    // its scripts replace the editors' texts.
    void importReadsTheSchemeOfAFile_data()
    {
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("plain JSON") << QByteArray();
        QTest::newRow("after a byte-order mark") << QByteArray("\xef\xbb\xbf");
    }
    void importReadsTheSchemeOfAFile()
    {
        QFETCH(QByteArray, mark);
        const QByteArray preparation("begin\r\n  AddVar('t', 'a\xe7\xe3o');\r\nend.\r\n");
        const QByteArray execution("\xef\xbb\xbf"
                                   "begin Log('\xc3\xa7'); end.\r\n");
        // No Id, Slug or Version and a foreign identifier: the scripts are all that an import
        // needs from the file.
        const QJsonObject record{{"Identifier", "TOutraJanela"},
                                 {"PreparationScript", QString::fromLatin1(preparation.toBase64())},
                                 {"ExecutionScript", QString::fromLatin1(execution.toBase64())},
                                 {"CompletionScript", QString()}};
        const QString fileName = FDir.filePath(QStringLiteral("recebido.src"));
        {
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // This mark stands in front of the JSON; the one in the execution script lies inside
            // its Base64 text and belongs to the script.
            file.write(mark + QJsonDocument(record).toJson());
        }
        Open();
        TFileAnswers answers({fileName});
        FDialog->acImport()->trigger();
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), QString());
        // The script's mark is not shown in the editor, yet the bytes compared below still have
        // it.
        QCOMPARE(Frame()->Editor(1)->text(), QString::fromUtf8("begin Log('\xc3\xa7'); end."));
        QByteArray p, e, c;
        Frame()->GetScripts(p, e, c);
        QCOMPARE(p, preparation);
        QCOMPARE(e, execution);
        QCOMPARE(c, QByteArray());
    }

    // A file that is not a scheme is named as such, and the editors keep what they held.
    void importOfAFileThatIsNotASchemeSaysSo_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no such file
        QTest::addColumn<QString>("message");
        const QString notAScheme = QString::fromUtf8("O arquivo \"outro.src\" não é um esquema de importação.");
        QTest::newRow("truncated JSON") << QByteArray("{\"PreparationScript\": 12") << notAScheme;
        // The list holds an object with a proper script key, so the outermost value itself has to
        // be checked for being an object.
        QTest::newRow("a JSON list") << QByteArray("[{\"ExecutionScript\": \"\"}]") << notAScheme;
        // Valid JSON and an object, but with none of the three script keys.
        QTest::newRow("a report template") << QByteArray("{\"Name\": \"Ordem\", \"Bands\": []}") << notAScheme;
        QTest::newRow("script of the wrong type") << QByteArray("{\"ExecutionScript\": 12}") << notAScheme;
        // The start of a ZIP container, which is what an xlsx file is. The length is given because
        // the array would otherwise end at the first zero byte.
        QTest::newRow("a workbook") << QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) << notAScheme;
        QTest::newRow("no such file") << QByteArray()
                                      << QString::fromUtf8("Não foi possível abrir o arquivo \"outro.src\".");
    }
    void importOfAFileThatIsNotASchemeSaysSo()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString fileName = FDir.filePath(QStringLiteral("outro.src"));
        // The directory is shared by all rows, so the file of the previous row would still be
        // there for the row that expects none.
        QFile::remove(fileName);
        if (!content.isEmpty()) {
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        Open();
        Frame()->Editor(1)->setText(QStringLiteral("begin end."));
        TFileAnswers answers({fileName});
        FDialog->acImport()->trigger();
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);
        const QString handled = TUiTestEnvironment::HandledExceptions().first();
        // Compared from the start only, so the dialog may add details after the message.
        QVERIFY2(handled.startsWith(QStringLiteral("EDialogException: ") + message), qPrintable(handled));
        QCOMPARE(Frame()->Editor(1)->text(), QStringLiteral("begin end."));
    }

    // Cancelar (and the window's close) asks before edited scripts are thrown away.
    void cancelAsksBeforeLosingEditedScripts_data()
    {
        QTest::addColumn<bool>("stored");    // the scheme exists on the server
        QTest::addColumn<bool>("edit");      // a script is changed before Cancelar
        QTest::addColumn<QString>("answer"); // to the question; empty: none expected
        QTest::addColumn<bool>("closes");
        // Opening a dialog and loading a scheme into it must not count as an edit.
        QTest::newRow("new scheme, nothing typed") << false << false << "" << true;
        QTest::newRow("stored scheme as read") << true << false << "" << true;
        // The answers are button captions, with the ampersand of their keyboard shortcut.
        QTest::newRow("edited, kept") << true << true << "&Não" << false;
        QTest::newRow("edited, discarded") << true << true << "&Sim" << true;
        QTest::newRow("typed into a new scheme, kept") << false << true << "&Não" << false;
    }
    void cancelAsksBeforeLosingEditedScripts()
    {
        QFETCH(bool, stored);
        QFETCH(bool, edit);
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        if (stored)
            SeedScheme("begin Log('a'); end.", "begin Log('b'); end.", QByteArray());
        Open();
        if (edit)
            Frame()->Editor(1)->setText(QStringLiteral("begin Log('c'); end."));
        TDialogRecorder recorder;
        // The answer is queued first, because the question appears and is answered while trigger()
        // is still running.
        if (!answer.isEmpty())
            recorder.AnswerNext(answer);
        FDialog->acCancel()->trigger();
        QCOMPARE(recorder.Count(), answer.isEmpty() ? 0 : 1);
        if (!answer.isEmpty()) {
            QCOMPARE(recorder.Last().Kind, TDialogsKindEnum::Question);
            QCOMPARE(recorder.Last().Content,
                     QString::fromUtf8("Os scripts foram alterados e as alterações não foram salvas. "
                                       "Deseja descartá-las?"));
        }
        // Refused, the dialog keeps mrNone and stays open with the edited text.
        QCOMPARE(FDialog->ModalResult(), closes ? int(mrCancel) : int(mrNone));
        QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty());
        if (closes)
            return;
        // The window's close asks the same; refused, the window stays with the text.
        recorder.AnswerNext(QStringLiteral("&Não"));
        // QWidget::close() returns false when the close event is not accepted, which is how a
        // refused question shows here.
        QVERIFY(!FDialog->close());
        QCOMPARE(recorder.Count(), 2);
        QCOMPARE(Frame()->Editor(1)->text(), QStringLiteral("begin Log('c'); end."));
        // Saved, nothing is lost: no question.
        FDialog->btSave()->click();
        QTRY_COMPARE_WITH_TIMEOUT(FDialog->ModalResult(), int(mrOk), WaitMs);
        QVERIFY(FDialog->close());
        // Still two: one question from Cancelar and one from the refused close. Saving made the
        // edited text the stored one.
        QCOMPARE(recorder.Count(), 2);
    }

    // The record windows' import menu: the scheme read by the window's class name (none for a 404) and
    // run into the window's master dataset.
    void importServiceOfTheRecordWindows()
    {
        RegisterDocumentsWindowsClasses();
        const std::shared_ptr<IDataImportService> service = TDataFormServices::DataImport();
        QVERIFY(service);
        // A missing scheme is a normal result, a null pointer and no exception, unlike the server
        // error at the end of this test.
        QVERIFY(!service->ReadScheme(Identifier));
        SeedScheme(
            QByteArray(),
            QByteArray(
                "begin\r\n  odsMaster.Insert;\r\n  odsMaster.SetFieldValue('Title', "
                "XLS.GetValueAsString('A') + ' ' + XLS.GetValueAsString('B'));\r\n  odsMaster.Post;\r\nend.\r\n"),
            QByteArray());
        const std::unique_ptr<TDataImportScripts> scripts = service->ReadScheme(Identifier);
        QVERIFY(scripts);
        QCOMPARE(FClient.Server().LastRequest().Path, QStringLiteral("/dataimports/") + Identifier);
        // Returns after the import has ended, so the records can be counted at once. Unlike a test
        // run it leaves them in the dataset.
        service->Run(FDataSets->Master, *scripts, FWorkbook);
        QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty());
        QCOMPARE(FDataSets->Master.RecordCount(), 3);
        // The rows became Lote A L1, Lote A L2 and Lote B L3; the search in lower case relies on
        // loCaseInsensitive.
        QVERIFY(FDataSets->Master.Locate(QStringLiteral("Title"), QStringLiteral("lote b l3"), loCaseInsensitive));
        FClient.Server().ScriptNext(QStringLiteral("GET"), QStringLiteral("/dataimports/.*"),
                                    TScriptedAnswer::Error(500));
        // Any other failure must reach the caller: taken for a missing scheme, it would hide that
        // the window may have one.
        QVERIFY_THROWS_EXCEPTION(ERestClientRequestException, service->ReadScheme(Identifier));
    }

    // Pictures of the editor and of a test run in progress, for review.
    void renderScreenshots()
    {
        QDir().mkpath(QStringLiteral(VW_SCREENSHOT_DIR));
        const QByteArray preparation(
            "{ Preparação: uma variável para todas as linhas }\r\nbegin\r\n  AddVar('Lote', '');\r\nend.\r\n");
        SeedScheme(
            preparation,
            QByteArray(
                "begin\r\n  // uma linha da planilha por registro\r\n  if not XLS.IsEmptyValue('A') then begin\r\n"
                "    odsMaster.Insert;\r\n    odsMaster.SetFieldValue('Title', XLS.GetValueAsString('A'));\r\n"
                "    odsMaster.SetFieldValue('Priority', XLS.RecNo * 10);\r\n    odsMaster.Post;\r\n"
                "    Log('Lote ' + XLS.GetValueAsString('A'));\r\n  end;\r\nend.\r\n"),
            QByteArray("begin\r\n  Log('Fim da importação');\r\nend.\r\n"));
        Open();
        // A fixed size, so that the picture does not depend on the screen it is made on.
        FDialog->resize(1000, 640);
        Frame()->Tabs()->setCurrentIndex(1);
        FDialog->acValidate()->trigger();
        QVERIFY(FDialog->grab().save(QStringLiteral(VW_SCREENSHOT_DIR "/dataimport_design.png")));

        QList<QStringList> rows;
        // Many rows, so that the run lasts long enough for the timer to catch the progress window.
        for (int r = 1; r <= 400; ++r)
            rows << QStringList{QStringLiteral("Lote %1").arg(r)};
        const QString big = FDir.filePath(QStringLiteral("grande.xlsx"));
        QVERIFY(WriteWorkbook(big, rows));
        Frame()->Editor(1)->setText(Frame()->Editor(1)->text()
                                    + QStringLiteral("\n// 400 rows; the picture is taken while they run"));
        bool grabbed = false;
        QTimer poll;
        poll.setInterval(5);
        // The test run blocks the test in trigger() but lets events through, so a timer started
        // beforehand is the way to look at it meanwhile. A bar in marquee mode shows no share of
        // the work yet, and the picture waits for one that does. The flag takes the result of
        // save(), so after a failed save the next tick tries again.
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* form = qobject_cast<TDialogsProgressForm*>(w);
                if (!grabbed && form && form->isVisible() && !form->ProgressBar()->IsMarquee()) {
                    grabbed = form->grab().save(QStringLiteral(VW_SCREENSHOT_DIR "/dataimport_progress.png"));
                    FDialog->grab().save(QStringLiteral(VW_SCREENSHOT_DIR "/dataimport_design_debug.png"));
                }
            }
        });
        poll.start();
        TFileAnswers answers({big});
        FDialog->acDebug()->trigger();
        poll.stop();
        QVERIFY(TUiTestEnvironment::HandledExceptions().isEmpty());
        // Whether the timer hits the progress window depends on the speed of the machine, so a
        // miss is skipped and not counted as a failure.
        if (!grabbed)
            QSKIP("the import ended before a picture of it could be taken");
    }

private:
    // Puts a scheme straight into the server's store, without the editor or a request of its own.
    // Scripts are passed as raw bytes and stored as Base64, which keeps any encoding intact. The
    // returned record also has the Id and Slug it was given there, for tests that compare them
    // later.
    QJsonObject SeedScheme(const QByteArray& APreparation, const QByteArray& AExecution, const QByteArray& ACompletion)
    {
        QJsonObject record;
        record.insert(QStringLiteral("Identifier"), Identifier);
        record.insert(QStringLiteral("PreparationScript"), QString::fromLatin1(APreparation.toBase64()));
        record.insert(QStringLiteral("ExecutionScript"), QString::fromLatin1(AExecution.toBase64()));
        record.insert(QStringLiteral("CompletionScript"), QString::fromLatin1(ACompletion.toBase64()));
        return FClient.Server().Seed(QLatin1String(TDomainClientFixture::Tenant), QStringLiteral("TDataImportDto"),
                                     record);
    }

    // Whatever the read should find, a seeded scheme or a scripted answer, must be in place before
    // this call. The dialog is shown and not executed modally, so the test keeps control; it is
    // returned unlocked with its read finished. A failed check ends Open() but not the test that
    // called it.
    void Open()
    {
        FDialog = TBaseForm::Create<TDataImportDesignDialog>(Identifier, &FDataSets->Master);
        FDialog->show();
        QTRY_VERIFY_WITH_TIMEOUT(FDialog->IsRead(), WaitMs);
        QVERIFY(!FDialog->IsLocked());
    }

    // Follows the current dialog, so it may be used only between Open() and the deletion of that
    // dialog.
    TDataImportDesignScriptFrame* Frame() const { return FDialog->ScriptFrame(); }

    TDomainClientFixture FClient;
    QTemporaryDir FDir;
    QString FWorkbook;
    // Owned here, while the dialog works on a plain pointer to Master; it therefore has to outlive
    // the dialog.
    std::unique_ptr<TImportDataSets> FDataSets;
    // Does not own the dialog but turns null once it is deleted, whoever deletes it.
    QPointer<TDataImportDesignDialog> FDialog;
};

VW_UI_TEST_MAIN(TestDataImportDesign)
#include "tst_dataimport_design.moc"
