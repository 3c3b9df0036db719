/*
 * Runs whole spreadsheet imports through the engine and checks what is left in the datasets, the
 * log, the progress window and the exception handler. A test writes or reuses a workbook, gives
 * the engine a target dataset and three scripts (preparation, execution per sheet row,
 * completion), calls Run and then inspects the results. Errors met during an import are read from
 * TUiTestEnvironment after Run returns, while refusals before the import starts are thrown to the
 * caller. The recording progress class wraps the real window, so its calls can be compared without
 * changing its behaviour. The 25-row workbook written by initTestCase is shared, and the handled
 * exceptions are cleared before each test, so that one test's errors do not count in the next.
 */
#include "Business.DataImport.Engine.h"
#include "TestSupport.DialogRecorder.h"
#include "TestSupport.UiEnvironment.h"
#include "TestSupport.UiTestMain.h"
#include "Zo.Dialogs.Exceptions.h"
#include "Zo.Dialogs.Progress.Impl.h"
#include "Zo.Dialogs.ProgressForm.Impl.h"
#include "Zo.Dialogs.h"
#include "Zo.Framework.Registration.h"
#include "Zo.Workbook.h"
#include "import_fixture.h"

#include <QApplication>
#include <QMutex>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// The real progress dialog, with every call of the task to its window recorded.
class TRecordingProgress : public IDialogsProgress
{
public:
    // Forwards to the real dialog but returns this recorder. Returning the inner dialog would let
    // a chained ShowModal bypass the recording.
    IDialogsProgress& SetOnCancel(std::function<void()> AOnCancel) override
    {
        FReal->SetOnCancel(std::move(AOnCancel));
        return *this;
    }

    // The task gets a TForm in place of the real window's interface, so what it reports passes
    // through Record first. The lambda keeps a plain this pointer, so the recorder has to outlive
    // the modal run.
    void ShowModal(TBackgroundTaskProc ATask) override
    {
        FReal->ShowModal([this, ATask](const std::shared_ptr<IDialogsProgressForm>& AForm) {
            ATask(std::make_shared<TForm>(AForm, *this));
        });
    }

    // Returns a copy made under the lock, so the caller can compare it while holding nothing.
    QStringList Calls() const
    {
        QMutexLocker lock(&FLock);
        return FCalls;
    }

private:
    // Decorator handed to the task: each setter records its arguments, then forwards them and
    // returns itself, so that chained calls are recorded too. It shares ownership of the real form
    // but has just a reference to the recorder, which must therefore live longer.
    class TForm : public IDialogsProgressForm
    {
    public:
        TForm(std::shared_ptr<IDialogsProgressForm> AReal, TRecordingProgress& AOwner)
            : FReal(std::move(AReal)), FOwner(AOwner)
        {}
        IDialogsProgressForm& SetText(const QString& AText) override
        {
            FOwner.Record(QStringLiteral("text ") + AText);
            FReal->SetText(AText);
            return *this;
        }
        IDialogsProgressForm& SetPosition(double APosition, double AMax, const QString& AText) override
        {
            // The doubles are written in their short form, so position 10 of 25 gives "10/25 " and
            // then the text. The text is substituted last, so a percent sign in it is not taken
            // for a placeholder.
            FOwner.Record(QStringLiteral("%1/%2 %3").arg(APosition).arg(AMax).arg(AText));
            FReal->SetPosition(APosition, AMax, AText);
            return *this;
        }
        IDialogsProgressForm& SetMarquee(const QString& AText) override
        {
            // There is no space after the word, unlike in SetText, so a marquee with an empty text
            // is recorded as exactly "marquee", the form that the expected list uses.
            FOwner.Record(QStringLiteral("marquee") + AText);
            FReal->SetMarquee(AText);
            return *this;
        }

    private:
        std::shared_ptr<IDialogsProgressForm> FReal;
        TRecordingProgress& FOwner;
    };

    // Takes the lock because a task may report from a thread other than the one that reads Calls.
    void Record(const QString& ACall)
    {
        QMutexLocker lock(&FLock);
        FCalls << ACall;
    }

    // Each recorder creates its own real dialog, so a run through it still shows a window and can
    // be cancelled like any other.
    std::shared_ptr<IDialogsProgress> FReal = TDialogs::NewProgress();
    // Mutable so that the const Calls can lock it. It guards FCalls.
    mutable QMutex FLock;
    QStringList FCalls;
};

// Makes the line list that SetScripts takes. The text is copied, so a temporary byte array may be
// passed, and UTF-8 decoding keeps accented letters in scripts intact. Blank parts are kept, so
// the line numbers in script errors match the text.
QStringList Lines(const char* AText) { return QString::fromUtf8(AText).split(QLatin1Char('\n')); }

// The log lines that are not blank, without their time stamps.
QStringList Logged(const QStringList& ALog)
{
    // Stamps change from run to run, so they are cut before logs are compared. Blank lines are
    // dropped, so a test that cares about one has to look at the raw log.
    QStringList lines;
    // A stamp is what stands in brackets at the start, followed by one space: in "[10:15] rows 25"
    // the bracket closes at index 6 and the text is taken from index 8, giving "rows 25". A line
    // that does not start with a bracket is kept whole.
    for (const QString& line : ALog)
        if (!line.isEmpty())
            lines << (line.startsWith(QLatin1Char('[')) ? line.mid(line.indexOf(QLatin1Char(']')) + 2) : line);
    return lines;
}

// The progress window shown now, if any.
TDialogsProgressForm* ShownProgressForm()
{
    // The tests have no handle on the window that Run opens, so it is searched for among the
    // application's top-level windows. Hidden forms are passed over, so a window that is still
    // alive but no longer shown is not returned. Null means that no import window is up.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TDialogsProgressForm*>(w); form && form->isVisible())
            return form;
    return nullptr;
}

} // namespace

// The tests share the folder and the 25-row workbook and treat that workbook as read-only. Tests
// that need other cells write a file of their own name into the same folder. Datasets and engines
// are local to each test, so no rows carry over.
class TestDataImportEngine : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. The registrations come first because the fixtures and datasets
    // of the tests are built on them, and a failure here makes Qt Test skip the whole class.
    void initTestCase()
    {
        RegisterFrameworkClasses();
        RegisterImportFixture();
        TDialogsProgress::SetLingerTime(0);
        QVERIFY(FDir.isValid());
        QList<QStringList> rows;
        // Integer division groups the rows in fives: row 1 gives (1 + 4) / 5 = 1, row 5 gives 9 /
        // 5 = 1, row 6 gives 10 / 5 = 2 and row 25 gives 29 / 5 = 5. Column B is the unique code
        // C1 to C25 and column C the row number times 1.5. The expected values in the tests follow
        // from these formulas, so a change here has to be carried over to them.
        for (int r = 1; r <= 25; ++r)
            rows << QStringList{QStringLiteral("Lote %1").arg((r + 4) / 5), QStringLiteral("C%1").arg(r),
                                QString::number(r * 1.5)};
        FWorkbook = FDir.filePath(QStringLiteral("lotes.xlsx"));
        QVERIFY(WriteWorkbook(FWorkbook, rows));
    }

    // Qt Test calls this before each data row as well as before each plain test, so a data row
    // that expects an error does not leave it for the next one.
    void init() { TUiTestEnvironment::ClearHandledExceptions(); }

    // The output column holds the start of each expected line, not the whole line, because the
    // script engine's own wording follows the label.
    void compileReportsEachBrokenScript_data()
    {
        QTest::addColumn<QString>("preparation");
        QTest::addColumn<QString>("execution");
        QTest::addColumn<QString>("completion");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("output");

        // A script that is empty or just white space counts as compiled, so an import may leave
        // out the scripts it does not need.
        QTest::newRow("blank scripts") << QString() << QStringLiteral("  \n ") << QString() << true
                                       << QStringList{QStringLiteral("Compilation OK!")};
        // These scripts are compiled but not run, so it is enough that the names and argument
        // types resolve. No row, cell or variable has to exist.
        QTest::newRow("every object and mapper")
            << QStringLiteral("begin AddVar('n', RawRound(2.349)); end.")
            << QStringLiteral("begin\n  odsMaster.Insert;\n  odsLines.SetFieldValue("
                              "'Code', XLS.GetValueAsString('B'));\n  if "
                              "odsLines.Locate('Code', 'x') then Log(IntToStr("
                              "HoursToSeconds(1.5)));\nend.")
            << QStringLiteral("begin Log(VarToStr(GetVar('n'))); end.") << true
            << QStringList{QStringLiteral("Compilation OK!")};
        // A single broken script gives a single line. The scripts that compile add nothing, and
        // the success line is left out as soon as one fails.
        QTest::newRow("execution broken")
            << QStringLiteral("begin end.") << QStringLiteral("begin\n  Nothing;\nend.") << QString() << false
            << QStringList{QStringLiteral("Error compiling \"Execution script\": ")};
        // Compilation goes on after a failure, so the user sees the errors of all three scripts at
        // once, in the order in which the scripts would run.
        QTest::newRow("all broken, in order") << QStringLiteral("begin x end.") << QStringLiteral("begin y end.")
                                              << QStringLiteral("begin XLS.Nope; end.") << false
                                              << QStringList{QStringLiteral("Error compiling \"Preparation script\": "),
                                                             QStringLiteral("Error compiling \"Execution script\": "),
                                                             QStringLiteral("Error compiling \"Completion script\": ")};
    }

    void compileReportsEachBrokenScript()
    {
        QFETCH(QString, preparation);
        QFETCH(QString, execution);
        QFETCH(QString, completion);
        QFETCH(bool, ok);
        QFETCH(QStringList, output);
        TImportDataSets ds;
        auto engine = TDataImportEngine::New();
        engine->SetTargetDataSet(&ds.Master)
            .SetScripts(preparation.split(QLatin1Char('\n')), execution.split(QLatin1Char('\n')),
                        completion.split(QLatin1Char('\n')));
        QStringList lines;
        // Compile needs a target dataset but no workbook, so no file is involved here.
        QCOMPARE(engine->Compile(lines), ok);
        QCOMPARE(lines.size(), output.size());
        // The sizes were compared first, which keeps output[i] in range. In the failing cases the
        // line must also be longer than its label, so an empty error message does not pass.
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY2(lines[i].startsWith(output[i]), qPrintable(lines[i]));
            if (!ok)
                QVERIFY2(lines[i].size() > output[i].size(), "the engine's message follows the label");
        }
        // The text overload has to agree with the list overload and end its last line with a line
        // break too: the blank scripts give "Compilation OK!" plus one line break.
        QString joined;
        QCOMPARE(engine->Compile(joined), ok);
        QCOMPARE(joined, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }

    // Three scripts over a 25-row sheet into the master dataset and its nested dataset: a batch per five
    // rows, a line per row, a value stored in the preparation script read on every row and at the end.
    void importsIntoNestedDataSets()
    {
        TImportDataSets ds;
        QList<bool> onUiThread;
        // Dataset events may touch widgets, so both handlers note whether they run on the UI
        // thread. The list is judged after the run, because a failed check inside a handler would
        // return from the handler alone.
        ds.Master.OnFieldValueChange = [&](TField&) { onUiThread << (QThread::currentThread() == qApp->thread()); };
        ds.Lines.AfterPost = [&](TDataSet&) { onUiThread << (QThread::currentThread() == qApp->thread()); };

        auto progress = std::make_shared<TRecordingProgress>();
        auto engine = TDataImportEngine::New();
        // Factor and Rows are stored by the preparation script and read by the other two, which
        // proves that variables outlive a single script. The execution script looks the batch up
        // first and inserts a master row just when the title is new, so rows 2 to 5 add lines to
        // the batch made by row 1.
        engine->SetTargetDataSet(&ds.Master)
            .SetProgressDialog(progress)
            .SetScripts(
                Lines("begin\n  AddVar('Factor', 2);\n  AddVar('Rows', 0);\nend."),
                Lines("begin\n"
                      "  if not odsMaster.Locate('Title', XLS.GetValueAsString('A')) then begin\n"
                      "    odsMaster.Insert;\n"
                      "    odsMaster.SetFieldValue('Title', XLS.GetValueAsString('A'));\n"
                      "    odsMaster.SetFieldValue('Priority', GetVar('Factor') * XLS.RecNo);\n"
                      "    odsMaster.Post;\n"
                      "  end;\n"
                      "  odsLines.Insert;\n"
                      "  odsLines.SetFieldValue('Code', XLS.GetValueAsString('B'));\n"
                      "  odsLines.SetFieldValue('Quantity', XLS.GetValueAsFloat('C') * GetVar('Factor'));\n"
                      "  odsLines.Post;\n"
                      "  AddVar('Rows', GetVar('Rows') + 1);\n"
                      "end."),
                Lines("begin Log('rows ' + VarToStr(GetVar('Rows')) + ' factor ' + VarToStr(GetVar('Factor'))); "
                      "end."));
        QStringList log;
        int logChanges = 0;
        // Rebuilt from the notifications alone and compared with the final log, which shows that a
        // listener can follow the log without reading it again.
        QStringList shown; // what a memo fed by the notifications would show
        engine->SetOnLogChanged([&](const QStringList& AAdded, bool ARestarted) {
            // A failed check in this lambda leaves the lambda, not the test. Qt Test still records
            // the failure.
            QCOMPARE(QThread::currentThread(), qApp->thread());
            // The clearing comes before the append because the lines that come with a restart
            // already belong to the new log.
            if (ARestarted)
                shown.clear();
            shown << AAdded;
            ++logChanges;
        });
        engine->Run(FWorkbook, &log);

        // Joining the list into one text and comparing it with an empty one makes a failure print
        // the unexpected messages themselves, not just their number.
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char(0x0a)), QString());
        // The completion script's line proves both variables: Rows was raised once per sheet row,
        // up to 25, and Factor still holds the 2 from the preparation.
        QCOMPARE(Logged(log),
                 (QStringList{QStringLiteral("Importing file..."), QStringLiteral("Running preparation script..."),
                              QStringLiteral("Running execution script..."),
                              QStringLiteral("Running completion script..."), QStringLiteral("rows 25 factor 2")}));
        // The log opens with a blank line, which Logged drops, so it is checked on the raw list.
        QCOMPARE(log.first(), QString());
        QVERIFY(logChanges > 0);
        QCOMPARE(shown, log);
        // The position is expected at the first row, at rows 10 and 20 and at the last row, not at
        // all 25, with a marquee before the rows and another after them. The list is exact, so a
        // change in how often the engine reports shows up here.
        QCOMPARE(progress->Calls(),
                 (QStringList{QStringLiteral("marquee"), QStringLiteral("1/25 Importando 1 linhas(s) de 25..."),
                              QStringLiteral("10/25 Importando 10 linhas(s) de 25..."),
                              QStringLiteral("20/25 Importando 20 linhas(s) de 25..."),
                              QStringLiteral("25/25 Importando 25 linhas(s) de 25..."), QStringLiteral("marquee")}));

        QCOMPARE(ds.Master.RecordCount(), 5);
        QVERIFY(!ds.Master.ControlsDisabled());
        QVERIFY(!ds.Lines.ControlsDisabled());
        QCOMPARE(ds.Master.RecNo(), 1); // rewound
        // Insert puts a row before the current one, as the scripts expect: the batches are looked up.
        for (int batch = 1; batch <= 5; ++batch) {
            // Locate also makes the batch current in the master, which decides the rows that the
            // nested dataset shows in the checks below.
            QVERIFY(ds.Master.Locate(QStringLiteral("Title"), QStringLiteral("Lote %1").arg(batch)));
            // Sheet row that opened the batch: for batch 3 it is 2 * 5 + 1 = 11. The script stored
            // Factor times that row as the priority, so 22 is expected, and the codes of the batch
            // run from C11 to C15.
            const int first = (batch - 1) * 5 + 1;
            QCOMPARE(ds.Master.FieldByName(QStringLiteral("Priority")).AsInteger(), 2 * first);
            QCOMPARE(ds.Lines.RecordCount(), 5);
            QStringList codes;
            for (ds.Lines.First(); !ds.Lines.Eof(); ds.Lines.Next()) {
                codes << ds.Lines.FieldByName(QStringLiteral("Code")).AsString();
                // The script does not set BatchId. The nested dataset has to fill it from the
                // master row, or the lines would belong to no batch.
                QCOMPARE(ds.Lines.FieldByName(QStringLiteral("BatchId")).AsInteger(),
                         ds.Master.FieldByName(QStringLiteral("Id")).AsInteger());
                // The code gives back the sheet row, whatever the order of the lines: C12 gives
                // 12, and its quantity is 12 * 1.5 from the sheet times the factor 2, which is 36.
                const int row = ds.Lines.FieldByName(QStringLiteral("Code")).AsString().mid(1).toInt();
                QCOMPARE(ds.Lines.FieldByName(QStringLiteral("Quantity")).AsFloat(), row * 1.5 * 2);
            }
            codes.sort();
            QCOMPARE(codes.size(), 5);
            QVERIFY(codes.contains(QStringLiteral("C%1").arg(first + 4)));
        }
        // Without this check the next one would also pass if neither handler had been called.
        QVERIFY(!onUiThread.isEmpty());
        QVERIFY(!onUiThread.contains(false));
    }

    // Field names that the script builds afresh on every row, two of them of one length, in an order that
    // changes from row to row: every value reaches the field the script named (the calls are handed to the
    // UI thread in batches, with each name's text kept once).
    void fieldNamesBuiltByTheScript()
    {
        TImportDataSets ds;
        // Nested lines need a master row to belong to, and this script does not insert one.
        ds.Master.Insert();
        ds.Master.Post();
        auto engine = TDataImportEngine::New();
        // The names come out as "code" and "Slug", both four characters long, and their order
        // flips between even and odd rows. A name cache keyed by length, by position or by the
        // address of the text would swap the two values. The lower-case "code" and "quantity" also
        // need field lookup to ignore case.
        engine->SetTargetDataSet(&ds.Master)
            .SetScripts(QStringList(),
                        Lines("var code, slug: string;\n"
                              "begin\n"
                              "  code := LowerCase('CO') + 'de';\n"
                              "  slug := UpperCase('s') + 'lug';\n"
                              "  odsLines.Insert;\n"
                              "  if XLS.RecNo mod 2 = 0 then begin\n"
                              "    odsLines.SetFieldValue(code, XLS.GetValueAsString('B'));\n"
                              "    odsLines.SetFieldValue(slug, 'S' + XLS.GetValueAsString('B'));\n"
                              "  end else begin\n"
                              "    odsLines.SetFieldValue(slug, 'S' + XLS.GetValueAsString('B'));\n"
                              "    odsLines.SetFieldValue(code, XLS.GetValueAsString('B'));\n"
                              "  end;\n"
                              "  odsLines.SetFieldValue(LowerCase('QUANTITY'), XLS.RecNo);\n"
                              "  odsLines.Post;\n"
                              "end."),
                        QStringList());
        // The log argument is optional; here the import runs without one.
        engine->Run(FWorkbook);

        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char(0x0a)), QString());
        QCOMPARE(ds.Lines.RecordCount(), 25);
        QSet<int> rows;
        for (ds.Lines.First(); !ds.Lines.Eof(); ds.Lines.Next()) {
            // Quantity holds the sheet row number, so it says which code and slug belong together
            // independently of the two fields under test: row 7 must have C7 and SC7.
            const int row = qRound(ds.Lines.FieldByName(QStringLiteral("Quantity")).AsFloat());
            rows << row;
            QCOMPARE(ds.Lines.FieldByName(QStringLiteral("Code")).AsString(), QStringLiteral("C%1").arg(row));
            QCOMPARE(ds.Lines.FieldByName(QStringLiteral("Slug")).AsString(), QStringLiteral("SC%1").arg(row));
        }
        // Together with the record count this rules out a row imported twice in place of another.
        QCOMPARE(rows.size(), 25);
    }

    // The first error ends the import: the rows before it stay, the failing row's pending insert is
    // cancelled, no completion script runs; the error reaches the tasks' handler, naming the sheet row and
    // the script, and Run returns. A dataset call that
    // fails ends the script there even when its error is found later (the calls are handed to the UI
    // thread in batches): nothing the script does after it is logged or caught by the script itself,
    // while a call inside a try block fails at once, for the block to see.
    void firstErrorEndsTheImport_data()
    {
        // Each failure text is put into an execution script that runs it on sheet row 7 alone. The
        // cases differ in where the error arises and in whether the script had a chance to see it.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("handled");
        QTest::addColumn<QStringList>("logged"); // by the failing statement
        // The field the message names: a queued call's (inside a try block the call runs at once, and its
        // error travels through the script like any other; its own text names the field).
        QTest::addColumn<QString>("field");
        const QString notFound = QStringLiteral("Field 'Nope' not found");
        QTest::newRow("run-time error with its position")
            << QStringLiteral("odsLines.SetFieldValue('Quantity', 1 div (XLS.RecNo - 7));")
            << QStringLiteral("Script error: Division by zero (line 5, column 5)") << QStringList() << QString();
        QTest::newRow("error raised by the script")
            << QStringLiteral("raise Exception.Create('Linha ' + IntToStr(XLS.RecNo) + ' inválida');")
            << QStringLiteral("Script error: Linha 7 inválida") << QStringList() << QString();
        QTest::newRow("dataset error") << QStringLiteral("odsLines.SetFieldValue('Nope', 1);") << notFound
                                       << QStringList() << QStringLiteral("Nope");
        // The failed call is still queued when the script goes on to Log, yet the line must not
        // appear, as if the call had failed on the spot.
        QTest::newRow("dataset error, then a log line")
            << QStringLiteral("odsLines.SetFieldValue('Nope', 1); Log('after');") << notFound << QStringList()
            << QStringLiteral("Nope");
        // The failing call stands before the try block. Although the read inside the block follows
        // it, the error must not be taken for one of that block, so neither branch logs.
        QTest::newRow("dataset error, then a read in a try block")
            << QStringLiteral("odsLines.SetFieldValue('Nope', 1);\n"
                              "    try if odsLines.RecordCount > 0 then Log('after'); except Log('caught'); end;")
            << notFound << QStringList() << QStringLiteral("Nope");
        // Two errors arise and the earlier one is reported. The later exception is a consequence
        // of going on after a call that had already failed.
        QTest::newRow("dataset error, then a script error")
            << QStringLiteral("odsLines.SetFieldValue('Nope', 1); raise Exception.Create('later');") << notFound
            << QStringList() << QStringLiteral("Nope");
        // Inside a try block the call runs at once, so the finally part does run and its line is
        // kept in the log. The message then has no field in brackets.
        QTest::newRow("dataset error in a try-finally block")
            << QStringLiteral("try odsLines.SetFieldValue('Nope', 1); finally Log('finally'); end;") << notFound
            << QStringList{QStringLiteral("finally")} << QString();
        // Raising again keeps the original text, so the user reads the dataset's message after the
        // script has logged its own line.
        QTest::newRow("dataset error re-raised by an except block")
            << QStringLiteral("try odsLines.SetFieldValue('Nope', 1); except Log('caught'); raise; end;") << notFound
            << QStringList{QStringLiteral("caught")} << QString();
    }

    void firstErrorEndsTheImport()
    {
        QFETCH(QString, failure);
        QFETCH(QString, handled);
        QFETCH(QStringList, logged);
        QFETCH(QString, field);
        TImportDataSets ds;
        // The master row is posted before the import, so that its state afterwards tells what the
        // import did to it.
        ds.Master.Insert();
        ds.Master.FieldByName(QStringLiteral("Title")).SetAsString(QStringLiteral("Lote"));
        ds.Master.Post();
        auto engine = TDataImportEngine::New();
        // Rows 1 to 6 pass the condition and post a line. Row 7 has an open insert with its code
        // already filled when the failure strikes, which is the state that has to be undone. The
        // completion script logs a word that the log must not contain.
        engine->SetTargetDataSet(&ds.Master)
            .SetScripts(QStringList(),
                        Lines("begin\n"
                              "  odsLines.Insert;\n"
                              "  odsLines.SetFieldValue('Code', XLS.GetValueAsString('B'));\n"
                              "  if XLS.RecNo = 7 then begin\n"
                              "    "
                              + failure.toUtf8()
                              + "\n"
                                "  end;\n"
                                "  odsLines.Post;\n"
                                "end."),
                        Lines("begin Log('completed'); end."));
        QStringList log;
        // The result counts the lines that stayed, rows 1 to 6, although the import failed.
        QCOMPARE(engine->Run(FWorkbook, &log), 6);

        // Comparing the whole list also proves that the error was reported just once. Both values
        // are filled in by one arg call, so a placeholder-like text inside the script's message
        // would stay as it is.
        QCOMPARE(
            TUiTestEnvironment::HandledExceptions(),
            QStringList{QString::fromUtf8("EDialogException: Erro ao importar a linha 7 da planilha%1, no script "
                                          "de execução.\n%2\nAntes do erro: 6 linhas importadas.")
                            .arg(field.isEmpty() ? QString() : QStringLiteral(" (campo %1)").arg(field), handled)});
        // The exact list shows that the completion script was not even announced, and that the
        // failing statement logged no more than its case allows.
        QCOMPARE(Logged(log),
                 QStringList({QStringLiteral("Importing file..."), QStringLiteral("Running preparation script..."),
                              QStringLiteral("Running execution script...")})
                     + logged);
        // Browse state means that the insert of row 7 is no longer pending. Left open, it could be
        // posted by the next move in the dataset.
        QCOMPARE(ds.Lines.State(), dsBrowse);
        QCOMPARE(ds.Lines.RecordCount(), 6);
        QStringList codes;
        for (ds.Lines.First(); !ds.Lines.Eof(); ds.Lines.Next())
            codes << ds.Lines.FieldByName(QStringLiteral("Code")).AsString();
        QCOMPARE(codes.size(), 6);
        QVERIFY(!codes.contains(QStringLiteral("C7")));
        QCOMPARE(ds.Master.State(), dsEdit); // the rows before wait for the user to save them
        QVERIFY(!ds.Master.ControlsDisabled());
    }

    // A cell that does not convert, read by the row script or handed to a field: the error names the sheet
    // row, the column or the field and the script, the technical message goes to the details, and the
    // failed row leaves nothing half-filled to be posted later.
    void badCellNamesItsRow_data()
    {
        // Content is the full text shown to the user. Its second line is the technical message,
        // which the test later looks for in the details as well.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("content");
        QTest::newRow("read as a number")
            << QStringLiteral("odsLines.SetFieldValue('Quantity', XLS.GetValueAsFloat('B'));")
            << QString::fromUtf8("Erro ao importar a linha 8 da planilha (coluna B), no script de execução.\n"
                                 "'abc' is not a valid floating point value\nAntes do erro: 7 linhas importadas.");
        // The script names the column in lower case and the message shows it as C, as the sheet
        // does.
        QTest::newRow("read as a date")
            << QStringLiteral("odsLines.SetFieldValue('Code', XLS.GetValueAsDateTime('c'));")
            << QString::fromUtf8("Erro ao importar a linha 8 da planilha (coluna C), no script de execução.\n"
                                 "'abc' is not a valid date and time\nAntes do erro: 7 linhas importadas.");
        // Reading the cell as text succeeds; the conversion fails later, in the field. At that
        // point the column is no longer known, so the message names the field instead.
        QTest::newRow("handed to a number field")
            << QStringLiteral("odsLines.SetFieldValue('Quantity', XLS.GetValueAsString('B'));")
            << QString::fromUtf8("Erro ao importar a linha 8 da planilha (campo Quantity), no script de execução.\n"
                                 "'abc' is not a valid floating point value for field 'Quantity'\n"
                                 "Antes do erro: 7 linhas importadas.");
    }

    void badCellNamesItsRow()
    {
        QFETCH(QString, statement);
        QFETCH(QString, content);
        QList<QStringList> rows;
        // Twelve rows with a code, a number and a date, where row 8 has "abc" in both the number
        // and the date column. The other dates are written in the format of the current locale, so
        // they convert and row 8 is the first to fail in all three cases.
        for (int r = 1; r <= 12; ++r)
            rows << QStringList{QStringLiteral("C%1").arg(r), r == 8 ? QStringLiteral("abc") : QString::number(r),
                                r == 8 ? QStringLiteral("abc")
                                       : QLocale().toString(QDate(2024, 3, r), TWorkbookText::DateFormat(QLocale()))};
        const QString workbook = FDir.filePath(QStringLiteral("abc.xlsx"));
        QVERIFY(WriteWorkbook(workbook, rows));
        TImportDataSets ds;
        ds.Master.Insert();
        ds.Master.Post();
        auto engine = TDataImportEngine::New();
        // The statement under test goes after the code has been set and before the post, so a
        // failure leaves a half-filled line open.
        engine->SetTargetDataSet(&ds.Master)
            .SetScripts(QStringList(),
                        Lines(QStringLiteral("begin\n"
                                             "  odsLines.Insert;\n"
                                             "  odsLines.SetFieldValue('Code', XLS.GetValueAsString('A'));\n"
                                             "  %1\n"
                                             "  odsLines.Post;\n"
                                             "end.")
                                  .arg(statement)
                                  .toUtf8()
                                  .constData()),
                        Lines("begin Log('completed'); end."));
        QStringList log;
        QCOMPARE(engine->Run(workbook, &log), 7);

        // The size is checked before the first element is taken, which would not be valid on an
        // empty list.
        QCOMPARE(TUiTestEnvironment::HandledExceptionPointers().size(), 1);
        // The stored exception is thrown again to get at its type, message and details separately;
        // the handler's text list does not give them apart.
        try {
            std::rethrow_exception(TUiTestEnvironment::HandledExceptionPointers().first());
        } catch (const EDialogException& e) {
            QCOMPARE(e.Message(), content);
            // Section 1 of the content, counted from zero, is its second line, the conversion
            // message. The details may have more in front of it, so just their end is compared.
            QVERIFY2(e.Details().endsWith(content.section(u'\n', 1, 1)), qPrintable(e.Details()));
        } catch (...) {
            QFAIL("not a message for the user");
        }
        QVERIFY(!Logged(log).contains(QStringLiteral("completed")));
        QCOMPARE(ds.Lines.State(), dsBrowse);
        QCOMPARE(ds.Lines.RecordCount(), 7);
        // Row 8 had already set its code to C8 when it failed, so finding C8 would mean that the
        // unfinished line had been posted.
        for (ds.Lines.First(); !ds.Lines.Eof(); ds.Lines.Next())
            QVERIFY(ds.Lines.FieldByName(QStringLiteral("Code")).AsString() != QStringLiteral("C8"));
    }

    // A dataset error inside a try block reaches the script's except part, and the import goes on with the
    // calls around it in their order.
    void datasetErrorCaughtByTheScript()
    {
        TImportDataSets ds;
        auto engine = TDataImportEngine::New();
        // The master starts empty and is filled by the first row alone, because RecordCount is 1
        // from then on. The unknown field fails inside the try block, the except part sets the
        // code on the same open insert, and the post follows. The read at the end must see that
        // value: if it overtook the waiting writes, the script would raise its own error and the
        // import would stop.
        engine->SetTargetDataSet(&ds.Master)
            .SetScripts(QStringList(),
                        Lines("begin\n"
                              "  if odsMaster.RecordCount = 0 then begin\n"
                              "    odsMaster.Insert; odsMaster.SetFieldValue('Title', 'Lote'); odsMaster.Post;\n"
                              "  end;\n"
                              "  odsLines.Insert;\n"
                              "  try\n"
                              "    odsLines.SetFieldValue('Nope', 1);\n"
                              "  except\n"
                              "    odsLines.SetFieldValue('Code', 'caught ' + XLS.GetValueAsString('B'));\n"
                              "  end;\n"
                              "  odsLines.Post;\n"
                              "  if odsLines.GetFieldValue('Code') <> 'caught ' + XLS.GetValueAsString('B') then\n"
                              "    raise Exception.Create('not seen');\n"
                              "end."),
                        QStringList());
        QStringList log;
        engine->Run(FWorkbook, &log);
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char(0x0a)), QString());
        // One line per sheet row: the caught errors neither stopped the import nor lost the insert
        // they happened in.
        QCOMPARE(ds.Lines.RecordCount(), 25);
        QStringList codes;
        for (ds.Lines.First(); !ds.Lines.Eof(); ds.Lines.Next())
            codes << ds.Lines.FieldByName(QStringLiteral("Code")).AsString();
        QCOMPARE(codes.size(), 25);
        QVERIFY(codes.contains(QStringLiteral("caught C1")));
        QVERIFY(codes.contains(QStringLiteral("caught C25")));
    }

    // "Cancelar" clicked while the fifth row is applied: the import stops at the next row, the five rows
    // stay, no completion script runs, and the user is told how many rows were imported.
    void cancelStopsAtTheNextRow()
    {
        TImportDataSets ds;
        ds.Master.Insert();
        ds.Master.Post();
        // Records the dialogs shown from here on, so the message after the cancel can be read once
        // Run has returned.
        TDialogRecorder dialogs;
        int posted = 0;
        ds.Lines.AfterPost = [&](TDataSet&) {
            // Other posts pass through, so the button is clicked once. The handler runs inside
            // Run, while the window is still open.
            if (++posted != 5)
                return;
            TDialogsProgressForm* form = ShownProgressForm();
            // A failure here leaves just this handler, before the click. The import would then go
            // on past row 5 and the result check after Run would fail too.
            QVERIFY(form && form->CancelButton()->isVisible());
            // The window is ended by its button only: no minimise, maximise or close buttons.
            QVERIFY(form->windowFlags().testFlag(Qt::CustomizeWindowHint));
            QVERIFY(!(form->windowFlags()
                      & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
        };
        auto engine = TDataImportEngine::New();
        // The completion script inserts a line of its own, so if it ran after the cancel, the
        // count and the codes would give it away.
        engine->SetTargetDataSet(&ds.Master)
            .SetScripts(QStringList(),
                        Lines("begin\n"
                              "  odsLines.Insert;\n"
                              "  odsLines.SetFieldValue('Code', XLS.GetValueAsString('B'));\n"
                              "  odsLines.Post;\n"
                              "end."),
                        Lines("begin odsLines.Insert; odsLines.SetFieldValue('Code', 'end'); odsLines.Post; end."));
        // The click comes during row 5, whose post has already happened, so row 5 counts and row 6
        // is not started.
        QCOMPARE(engine->Run(FWorkbook), 5);

        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char(0x0a)), QString());
        QCOMPARE(ds.Lines.RecordCount(), 5);
        QCOMPARE(ds.Lines.State(), dsBrowse);
        QStringList codes;
        for (ds.Lines.First(); !ds.Lines.Eof(); ds.Lines.Next())
            codes << ds.Lines.FieldByName(QStringLiteral("Code")).AsString();
        // Insert places a line before the current one, so the dataset order is not the sheet
        // order. Sorting makes the exact comparison possible.
        codes.sort();
        QCOMPARE(codes, (QStringList{"C1", "C2", "C3", "C4", "C5"}));
        // A cancel is not an error: no exception is handled, and the user gets a single dialog
        // with the count.
        QCOMPARE(dialogs.Count(), 1);
        QCOMPARE(dialogs.Last().Content, QString::fromUtf8("Importação cancelada: 5 linhas importadas."));
        QVERIFY(!ds.Master.ControlsDisabled());
    }

    // The import's own messages and its result count the records the rows brought into the target, not
    // sheet rows: a header row that the script skips adds nothing.
    void messagesCountTheRecordsAdded_data()
    {
        QTest::addColumn<QString>("read");    // what the row script stores as the quantity
        QTest::addColumn<int>("cancelAfter"); // "Cancelar" clicked after this many posts; 0: never
        QTest::addColumn<int>("records");     // what Run returns
        QTest::addColumn<QString>("message"); // the error shown, or the information after a cancel
        QTest::newRow("all rows") << "XLS.GetValueAsFloat('B')" << 0 << 12 << QString();
        // Sheet row 9 fails after the header and rows 2 to 8, so the message names row 9 but
        // counts 7 records. An engine that counted sheet rows would say 8.
        QTest::newRow("a bad row")
            << "XLS.GetValueAsFloat('C')" << 0 << 7
            << QString::fromUtf8("EDialogException: Erro ao importar a linha 9 da planilha (coluna C), no script de "
                                 "execução.\n'abc' is not a valid floating point value\nAntes do erro: 7 linhas "
                                 "importadas.");
        QTest::newRow("a cancel") << "XLS.GetValueAsFloat('B')" << 5 << 5
                                  << QString::fromUtf8("Importação cancelada: 5 linhas importadas.");
    }

    void messagesCountTheRecordsAdded()
    {
        QFETCH(QString, read);
        QFETCH(int, cancelAfter);
        QFETCH(int, records);
        QFETCH(QString, message);
        // The header is sheet row 1 and the loop starts at 2, so r is the sheet row and the code
        // carries it. Just column C has the bad cell, in row 9; the cases that read column B get
        // through.
        QList<QStringList> rows{{QString::fromUtf8("Código"), QStringLiteral("Quantidade"), QStringLiteral("Outra")}};
        for (int r = 2; r <= 13; ++r)
            rows << QStringList{QStringLiteral("C%1").arg(r), QString::number(r), r == 9 ? "abc" : QString::number(r)};
        const QString workbook = FDir.filePath(QStringLiteral("cabecalho.xlsx"));
        QVERIFY(WriteWorkbook(workbook, rows));
        TImportDataSets ds;
        ds.Master.Insert();
        ds.Master.Post();
        TDialogRecorder dialogs;
        int posted = 0;
        ds.Lines.AfterPost = [&](TDataSet&) {
            // The counter is raised first, so the lowest value compared is 1 and a cancelAfter of
            // 0 does not match.
            if (++posted == cancelAfter)
                if (TDialogsProgressForm* form = ShownProgressForm())
                    QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
        };
        auto engine = TDataImportEngine::New();
        // The row number test skips the header without an insert, so the header is read as a row
        // but brings no record.
        engine->SetTargetDataSet(&ds.Master)
            .SetScripts(QStringList(),
                        Lines(QStringLiteral("begin\n"
                                             "  if XLS.RecNo > 1 then begin\n"
                                             "    odsLines.Insert;\n"
                                             "    odsLines.SetFieldValue('Code', XLS.GetValueAsString('A'));\n"
                                             "    odsLines.SetFieldValue('Quantity', %1);\n"
                                             "    odsLines.Post;\n"
                                             "  end;\n"
                                             "end.")
                                  .arg(read)
                                  .toUtf8()
                                  .constData()),
                        QStringList());
        QCOMPARE(engine->Run(workbook), records);

        QCOMPARE(ds.Lines.RecordCount(), records);
        // A cancel tells the user through a dialog, an error through the exception handler. For
        // the case that imports all rows the expected message is empty, so the second branch also
        // proves that nothing was handled.
        if (cancelAfter > 0) {
            QCOMPARE(dialogs.Count(), 1);
            QCOMPARE(dialogs.Last().Content, message);
        } else {
            QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char('\n')), message);
        }
    }

    // A script that logs big texts: its log holds no more than the limit of a log, and the import stops
    // there with the limit's message; a script that empties its log as it goes is not stopped.
    void theLogOfARunIsBounded_data()
    {
        QTest::addColumn<QByteArray>("afterEachLine");
        QTest::addColumn<bool>("stopped");
        // Twenty doublings of one character make 1,048,576, so four such lines alone already come
        // to 4,194,304, the limit in the message. Sixty would be about 63 million.
        QTest::newRow("60 lines of a million characters") << QByteArray() << true;
        // The same amount of text passes through, but one big line at a time, so the bound applies
        // to what the log holds and not to what was ever written to it.
        QTest::newRow("each line cleared after it") << QByteArray("ClearLog;") << false;
    }

    void theLogOfARunIsBounded()
    {
        QFETCH(QByteArray, afterEachLine);
        QFETCH(bool, stopped);
        TImportDataSets ds;
        auto engine = TDataImportEngine::New();
        // The loop is in the preparation script, so the row script can stay empty. The word logged
        // by the completion script shows whether the import went on to its end.
        engine->SetTargetDataSet(&ds.Master)
            .SetScripts(Lines("var s: string; i: integer;\n"
                              "begin\n"
                              "  s := 'x';\n"
                              "  for i := 1 to 20 do s := s + s;\n"
                              "  for i := 1 to 60 do begin Log(s); "
                              + afterEachLine
                              + " end;\n"
                                "end."),
                        QStringList(), Lines("begin Log('completed'); end."));
        QStringList log;
        engine->Run(FWorkbook, &log);

        qint64 characters = 0;
        for (const QString& line : log)
            characters += line.size();
        // The limit plus a margin of 1000 characters, so that a few short lines beside the
        // script's own text do not fail the check.
        QVERIFY2(characters <= 4 * 1024 * 1024 + 1000, qPrintable(QString::number(characters)));
        const QStringList handled = TUiTestEnvironment::HandledExceptions();
        if (stopped) {
            QCOMPARE(handled.size(), 1);
            // Both parts are looked for separately because other text may stand between them. The
            // failure output is cut to 400 characters, as the message could be long.
            QVERIFY2(handled[0].contains(QString::fromUtf8("Erro no script de preparação."))
                         && handled[0].contains(QString::fromUtf8(
                             "O log passaria de 4.194.304 caracteres, o limite do que um log guarda.")),
                     qPrintable(handled[0].left(400)));
            QVERIFY(!Logged(log).contains(QStringLiteral("completed")));
        } else {
            QCOMPARE(handled, QStringList());
            QVERIFY(Logged(log).contains(QStringLiteral("completed")));
        }
    }

    // Rows imported under a nested master do not tell the lists below it row by row: every nested dataset,
    // at every level, has its controls off for the import and is told once at its end.
    void listsBelowTheImportedRowsAreToldOnce()
    {
        TImportDataSets ds;
        // A third level below the lines. Being declared after ds, it is destroyed before it, while
        // the field it is attached to still exists.
        TObjectDataSet marks;
        marks.setObjectName(QStringLiteral("odsMarks"));
        marks.SetObjectClass(QStringLiteral("TImportLineFixtureDto"));
        marks.SetMasterField(QStringLiteral("BatchId"));
        // The dataset is closed and created again because a field is added to its structure. Marks
        // can be attached afterwards, once the new field is there to be looked up, and its own
        // fields are defined before it is created.
        ds.Lines.Close();
        ds.Lines.AddFieldDef(QStringLiteral("Marks"), ftDataSet);
        ds.Lines.CreateDataSet();
        TImportDataSets::AddMainFields(marks);
        marks.AddFieldDef(QStringLiteral("BatchId"), ftInteger);
        marks.AddFieldDef(QStringLiteral("Code"), ftString, 20);
        marks.SetDataSetField(&ds.Lines.FieldByName(QStringLiteral("Marks")));
        marks.CreateDataSet();
        ds.Master.Insert();
        ds.Master.Post();
        int told = 0;
        // Connected after the setup has inserted and posted the master row, so the count covers
        // the import alone.
        connect(&marks, &TDataSet::DataSetChanged, this, [&] { ++told; });
        auto engine = TDataImportEngine::New();
        engine->SetTargetDataSet(&ds.Master)
            .SetScripts(QStringList(),
                        Lines("begin\n"
                              "  odsLines.Insert;\n"
                              "  odsLines.SetFieldValue('Code', XLS.GetValueAsString('B'));\n"
                              "  odsLines.Post;\n"
                              "end."),
                        QStringList());
        QCOMPARE(engine->Run(FWorkbook), 25);
        QCOMPARE(TUiTestEnvironment::HandledExceptions(), QStringList());
        QCOMPARE(ds.Lines.RecordCount(), 25);
        // A notice per imported row would give 25 or more. The bound of 2 leaves room for one more
        // notice than the single one at the end and still catches that.
        QVERIFY2(told <= 2, qPrintable(QString::number(told)));
        QVERIFY(!marks.ControlsDisabled());
    }

    // What the scripts of one import may make is bounded: the rows they insert and what they store with
    // AddVar. Past a bound the import stops at once with one message naming the limit, which the script's
    // own try/except does not swallow, and the completion script does not run.
    void anImportStopsAtItsBounds_data()
    {
        // Both scripts loop without an end, so the test comes back just because the engine stops
        // them. Each wraps the offending call in a try block, whose except part must not get to
        // run.
        QTest::addColumn<QByteArray>("preparation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("lines"); // rows the target holds afterwards
        // The test sets the limit to 50 inserts for the whole import. The master row takes the
        // first, which leaves 49 lines; the next insert would be the 51st and is refused.
        QTest::newRow("an endless insert loop")
            << QByteArray("begin\n"
                          "  odsMaster.Insert; odsMaster.SetFieldValue('Title', 'Lote'); odsMaster.Post;\n"
                          "  while True do\n"
                          "    try odsLines.Insert; odsLines.SetFieldValue('Code', 'x'); odsLines.Post;\n"
                          "    except Log('caught'); end;\n"
                          "end.")
            << QString::fromUtf8("os scripts inseriram mais de 50 registros, o limite de uma importação") << 49;
        // Twenty-four doublings make values of 16,777,216 characters, and two of them already
        // reach the 33,554,432 in the message. New names are used each time because storing under
        // the same name would replace the value, not add to it.
        QTest::newRow("values piled up with AddVar")
            << QByteArray("var s: string; i: Integer;\n"
                          "begin\n"
                          "  s := 'x';\n"
                          "  for i := 1 to 24 do s := s + s;\n"
                          "  i := 0;\n"
                          "  while True do begin\n"
                          "    try AddVar('v' + IntToStr(i), s); except Log('caught'); end;\n"
                          "    i := i + 1;\n"
                          "  end;\n"
                          "end.")
            << QString::fromUtf8("passariam de 33.554.432 caracteres") << 0;
    }
    void anImportStopsAtItsBounds()
    {
        QFETCH(QByteArray, preparation);
        QFETCH(QString, message);
        QFETCH(int, lines);
        TImportDataSets ds;
        auto engine = TDataImportEngine::New();
        engine->SetTargetDataSet(&ds.Master)
            .SetMaxInsertedRows(50)
            .SetScripts(Lines(preparation.constData()), QStringList(), Lines("begin Log('completed'); end."));
        QStringList log;
        engine->Run(FWorkbook, &log);
        const QStringList handled = TUiTestEnvironment::HandledExceptions();
        // One message in all, although the script could have gone on to fail again on each turn of
        // its loop.
        QCOMPARE(handled.size(), 1);
        QVERIFY2(handled.first().contains(message), qPrintable(handled.first()));
        QVERIFY(!Logged(log).contains(QStringLiteral("caught")));
        QVERIFY(!Logged(log).contains(QStringLiteral("completed")));
        // A line may still be open when the script is stopped. It is cancelled so that the count
        // covers posted lines alone.
        if (ds.Lines.State() != dsBrowse)
            ds.Lines.Cancel();
        QCOMPARE(ds.Lines.RecordCount(), lines);
        QVERIFY(!ds.Master.ControlsDisabled());
    }

    // A row script that never lets the sheet reach its end runs until "Cancelar".
    void cancelEndsARunawayImport()
    {
        TImportDataSets ds;
        TDialogRecorder dialogs;
        auto engine = TDataImportEngine::New();
        // Prior takes back the step to the next row, so the same part of the sheet comes round
        // again. GetVar is used in a sum before the name has been stored for the first time, which
        // must not be an error, as no handled exception is expected.
        engine->SetTargetDataSet(&ds.Master)
            .SetScripts(QStringList(), Lines("begin\n  AddVar('n', GetVar('n') + 1);\n  XLS.Prior;\nend."),
                        Lines("begin Log('completed'); end."));
        int clicks = 0;
        // Run does not return by itself here and the script posts nothing that a dataset event
        // could hook into. The timer fires from the event loop that the modal window keeps going,
        // looks for the button and presses it.
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            TDialogsProgressForm* form = ShownProgressForm();
            // A timeout can also come before the window is shown or after the click. Testing for a
            // visible and enabled button keeps the count at one if the cancel takes a while to be
            // obeyed.
            if (form && form->CancelButton()->isVisible() && form->CancelButton()->isEnabled()) {
                ++clicks;
                QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
            }
        });
        poll.start();
        QStringList log;
        engine->Run(FWorkbook, &log);
        poll.stop();

        QCOMPARE(clicks, 1);
        QCOMPARE(TUiTestEnvironment::HandledExceptions().join(QLatin1Char(0x0a)), QString());
        QCOMPARE(dialogs.Count(), 1);
        // Just the start is compared, which leaves open how the message words the count.
        QVERIFY2(dialogs.Last().Content.startsWith(QString::fromUtf8("Importação cancelada: ")),
                 qPrintable(dialogs.Last().Content));
        QVERIFY(!Logged(log).contains(QStringLiteral("completed")));
        QVERIFY(!ds.Master.ControlsDisabled());
    }

    void runRefusesWhatItCannotImport()
    {
        TImportDataSets ds;
        // Turns a refusal into its message and a normal return into an empty text, so an import
        // that is not refused fails the comparison. The exception reaches the caller here because
        // these conditions are tested before the import starts, not inside its task.
        const auto failure = [](IDataImportEngine& AEngine, const QString& AFile) {
            try {
                AEngine.Run(AFile);
            } catch (const EDialogException& e) {
                return e.Message();
            }
            return QString();
        };
        auto engine = TDataImportEngine::New();
        engine->SetScripts(QStringList(), Lines("begin end."), QStringList());
        const QString missing = FDir.filePath(QStringLiteral("nenhum.xlsx"));
        // Both the file and the target are missing at this point, and the file is the one
        // reported, so it is checked first.
        QCOMPARE(failure(*engine, missing), QStringLiteral("Arquivo \"%1\" não encontrado!").arg(missing));
        QCOMPARE(failure(*engine, FWorkbook), QStringLiteral("Nenhuma tabela para importação informada!"));
        QStringList output;
        // Compile needs the target as well, even though it reads no workbook, and throws instead
        // of returning false.
        QVERIFY_THROWS_EXCEPTION(EDialogException, engine->Compile(output));
        engine->SetTargetDataSet(&ds.Master);
        QCOMPARE(failure(*engine, missing), QStringLiteral("Arquivo \"%1\" não encontrado!").arg(missing));
        // A refused run must not leave the dataset with its controls switched off.
        QVERIFY(!ds.Master.ControlsDisabled());
    }

    // An unreadable workbook ends the import before any script runs.
    void unreadableWorkbookIsReported()
    {
        TImportDataSets ds;
        const QString broken = FDir.filePath(QStringLiteral("quebrada.xlsx"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content starts as a zip container does, which is what an xlsx file is, and goes on
        // with plain text, so the file exists and passes a first look but cannot be opened. It is
        // closed before Run so that the bytes are on disk.
        file.write("PK\x03\x04 not really a workbook");
        file.close();
        auto engine = TDataImportEngine::New();
        // The preparation script logs a word, so the log would show if it had run.
        engine->SetTargetDataSet(&ds.Master)
            .SetScripts(Lines("begin Log('prepared'); end."), QStringList(), QStringList());
        QStringList log;
        engine->Run(broken, &log);
        QCOMPARE(TUiTestEnvironment::HandledExceptions().size(), 1);
        // The reader's own explanation follows the first line, so just the start of the text is
        // fixed.
        QVERIFY2(TUiTestEnvironment::HandledExceptions().first().startsWith(
                     QString::fromUtf8("EDialogException: Não foi possível ler a planilha.\n")),
                 qPrintable(TUiTestEnvironment::HandledExceptions().first()));
        // The workbook is opened before the preparation script is announced, so the log ends after
        // the first step.
        QCOMPARE(Logged(log), QStringList{QStringLiteral("Importing file...")});
    }

private:
    // Removes the folder and the workbooks in it when the test object is destroyed.
    QTemporaryDir FDir;
    // Full path of the shared workbook, set once by initTestCase before the tests read it.
    QString FWorkbook;
};

// Supplies the program's entry point. The moc include after it is needed because the class with
// Q_OBJECT is defined in a source file; without it the test's meta-object code would be missing at
// link time.
VW_UI_TEST_MAIN(TestDataImportEngine)
#include "tst_dataimport_engine.moc"
