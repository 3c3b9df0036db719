#include "Business.DataImport.Engine.h"

#include "Business.DataImport.Consts.h"
#include "Business.DataImport.Mappers.h"
#include "Business.DataImport.Scheme.h"
#include "Business.DataImport.ScriptText.h"
#include "Business.DataImport.ThreadCall.h"
#include "Zo.DataSet.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Dialogs.Exceptions.h"
#include "Zo.Dialogs.h"
#include "Zo.Helpers.h"
#include "Zo.Scripter.h"
#include "Zo.Spreadsheet.Exceptions.h"
#include "Zo.Spreadsheet.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

TDataImportFileChooser& Chooser()
{
    static TDataImportFileChooser chooser;
    return chooser;
}

QString ScriptLabel(int AIndex)
{
    switch (AIndex) {
    case 0:
        return QStringLiteral("Preparation script");
    case 1:
        return QStringLiteral("Execution script");
    default:
        return QStringLiteral("Completion script");
    }
}

// Before a script's log line: the dataset calls queued before it have run (and none failed).
void WaitForQueuedCalls()
{
    if (TDataImportCallQueue* queue = TDataImportCallQueue::Current())
        queue->Drain();
}

// An import allocates megabytes on a new worker thread each time (the sheet, the imported values) and
// frees the sheet at its end. glibc hands a thread arena's freed memory back to the system and maps
// large blocks afresh until blocks freed on that arena have raised its thresholds, so every import paid
// again for page faults and heap growth (a 10,000-row sheet: about 1,700 faults on the worker, next to
// none when the main thread reads it again). The thresholds are fixed at the largest values glibc's own
// adjustment reaches (32 MiB for a block mapped on its own, twice that for giving memory back), once.
void KeepFreedMemoryForReuse()
{
#ifdef __GLIBC__
    static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    Q_UNUSED(done);
#endif
}

void CollectNested(const TDataSet& ADataSet, std::vector<TDataSet*>& AList)
{
    for (TDataSet* nested : NestedDataSetList(ADataSet)) {
        CollectNested(*nested, AList);
        AList.push_back(nested);
    }
}

bool IsBlank(const QStringList& ALines) { return ALines.join(QLatin1Char('\n')).trimmed().isEmpty(); }

// The log of a run: written on the worker, handed to the caller's list on the UI thread.
class TRunLog
{
public:
    TRunLog(QStringList* ATarget, IDataImportEngine::TLogChangedProc AOnChanged)
        : FTarget(ATarget), FOnChanged(std::move(AOnChanged))
    {}

    // The list the script service writes into (on the worker); none without a target.
    QStringList* Lines() { return FTarget ? &FLines : nullptr; }

    void Write(const QString& AText)
    {
        if (!FTarget)
            return;
        FLines << QString() << AText << QString();
        Publish();
    }

    // A script's ClearLog: the caller's list starts again with what follows.
    void Clear()
    {
        FLines.clear();
        FPublished = 0;
        FRestart = true;
    }

    // Hands what changed since the last call to the UI thread.
    void Publish()
    {
        if (!FTarget || (FLines.size() == FPublished && !FRestart))
            return;
        const bool restart = std::exchange(FRestart, false);
        const QStringList lines = FLines.mid(FPublished);
        FPublished = FLines.size();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target = FTarget, guard = FGuard, lines, restart, onChanged = FOnChanged] {
                if (!*guard)
                    return;
                if (restart)
                    target->clear();
                target->append(lines);
                if (onChanged)
                    onChanged(lines, restart);
            },
            Qt::QueuedConnection);
    }

    // On the UI thread, after the worker ended: the caller's list holds the whole log; later posts are
    // dropped.
    void Finish()
    {
        if (!FTarget)
            return;
        *FGuard = false;
        if (*FTarget != FLines) {
            *FTarget = FLines;
            if (FOnChanged)
                FOnChanged(FLines, true);
        }
    }

private:
    QStringList* FTarget;
    IDataImportEngine::TLogChangedProc FOnChanged;
    QStringList FLines;
    qsizetype FPublished = 0;
    bool FRestart = false;
    std::shared_ptr<bool> FGuard = std::make_shared<bool>(true);
};

// Raised on the UI thread at the mark after a cancel: the dataset calls after it are dropped.
struct TImportStopped
{};

// Where the UI thread stands in the import: the worker queues a mark before each script and each sheet
// row, and these run in order with the dataset calls, so they tell which row a failing call belonged to,
// how many records the rows wholly applied brought in, and which datasets the row (or script) put into
// insert or edit.
class TImportMarks
{
public:
    enum TScript { NoScript = -1, Preparation = 0, Execution = 1, Completion = 2 };

    explicit TImportMarks(std::vector<TDataSet*> ADataSets)
        : FDataSets(std::move(ADataSets)), FEditing(FDataSets.size(), false)
    {}

    void BeginScript(int AScript)
    {
        EndRow();
        CheckStop();
        FScript = AScript;
        if (AScript == Execution)
            FPostedBefore = Posted();
        Snapshot();
    }

    void BeginRow(int ARowNumber)
    {
        // The row before is whole: its calls all ran before this mark.
        EndRow();
        CheckStop();
        FRow = ARowNumber;
        Snapshot();
    }

    // After the last row (also when the worker stopped on a cancel): the row before is whole.
    void EndRow()
    {
        if (FRow > 0)
            FRecordsDone = static_cast<int>(std::min<quint64>(Posted() - FPostedBefore, INT_MAX));
        FRow = 0;
    }

    // The user cancelled: the import stops at the next mark.
    void RequestStop() { FStopRequested = true; }

    int Script() const { return FScript; }
    int Row() const { return FRow; }
    // The records the rows wholly applied added or changed in the target and its nested datasets (a
    // header row that the script skips adds none).
    int RecordsDone() const { return FRecordsDone; }

    // Cancels the insert or edit that the sheet row being applied left pending: the datasets that are
    // editing now and were not at its mark, the nested ones first. What the preparation or completion
    // script left is not a row's: it stays as it is (a master put into editing by the rows it posted
    // would take them all with it).
    void CancelPending()
    {
        if (FScript != Execution || FRow <= 0)
            return;
        for (std::size_t i = 0; i < FDataSets.size(); ++i)
            if (!FEditing[i] && FDataSets[i]->Active() && FDataSets[i]->IsEditing())
                FDataSets[i]->Cancel();
    }

private:
    void CheckStop() const
    {
        if (FStopRequested)
            throw TImportStopped();
    }

    quint64 Posted() const
    {
        quint64 posted = 0;
        for (const TDataSet* dataSet : FDataSets)
            posted += dataSet->PostedRows();
        return posted;
    }

    void Snapshot()
    {
        for (std::size_t i = 0; i < FDataSets.size(); ++i)
            FEditing[i] = FDataSets[i]->Active() && FDataSets[i]->IsEditing();
    }

    std::vector<TDataSet*> FDataSets;
    std::vector<bool> FEditing;
    int FScript = NoScript;
    int FRow = 0;
    quint64 FPostedBefore = 0;
    int FRecordsDone = 0;
    bool FStopRequested = false;
};

QString ScriptNameText(int AScript)
{
    switch (AScript) {
    case TImportMarks::Preparation:
        return QString::fromUtf8("script de preparação");
    case TImportMarks::Execution:
        return QString::fromUtf8("script de execução");
    default:
        return QString::fromUtf8("script de finalização");
    }
}

QString RowsText(int ARows)
{
    return ARows == 1 ? QString::fromUtf8("1 linha importada") : QString::fromUtf8("%1 linhas importadas").arg(ARows);
}

// The error of an import for the user: where it stopped (the sheet row, its column or the field, the
// script) and what went wrong; the technical message in the details.
EDialogException ImportError(const std::exception_ptr& AError, const TImportMarks& AMarks, const QString& AField)
{
    QString className = QStringLiteral("Exception");
    QString message;
    QString column;
    int row = AMarks.Row();
    try {
        std::rethrow_exception(AError);
    } catch (const ESpreadsheetConvertError& e) {
        className = e.ClassName();
        message = e.Message();
        column = QString::fromUtf8("coluna %1").arg(e.Column());
        if (e.Row() > 0)
            row = e.Row();
    } catch (const Exception& e) {
        className = e.ClassName();
        message = e.Message();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    if (column.isEmpty() && !AField.isEmpty())
        column = QString::fromUtf8("campo %1").arg(AField);
    QString where;
    if (AMarks.Script() == TImportMarks::NoScript)
        where = QString::fromUtf8("Não foi possível ler a planilha.");
    else if (AMarks.Script() == TImportMarks::Execution && row > 0)
        where = QString::fromUtf8("Erro ao importar a linha %1 da planilha%2, no %3.")
                    .arg(row)
                    .arg(column.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(column), ScriptNameText(1));
    else
        where = QString::fromUtf8("Erro no %1%2.")
                    .arg(ScriptNameText(AMarks.Script()),
                         column.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(column));
    QString content = where + QLatin1Char('\n') + message;
    if (AMarks.Script() >= TImportMarks::Execution)
        content += QLatin1Char('\n') + QString::fromUtf8("Antes do erro: %1.").arg(RowsText(AMarks.RecordsDone()));
    return EDialogException(content, QStringLiteral("%1: %2").arg(className, message));
}

class TDataImportEngineImpl final : public IDataImportEngine
{
public:
    IDataImportEngine& SetTargetDataSet(TDataSet* ATargetDataSet) override
    {
        FTarget = ATargetDataSet;
        return *this;
    }

    IDataImportEngine& SetScripts(const QStringList& APreparationScript, const QStringList& AExecutionScript,
                                  const QStringList& ACompletionScript) override
    {
        FScripts[0] = APreparationScript;
        FScripts[1] = AExecutionScript;
        FScripts[2] = ACompletionScript;
        return *this;
    }

    IDataImportEngine& SetScripts(const QByteArray& APreparationScript, const QByteArray& AExecutionScript,
                                  const QByteArray& ACompletionScript) override
    {
        return SetScripts(TDataImportScriptText::Decode(APreparationScript),
                          TDataImportScriptText::Decode(AExecutionScript),
                          TDataImportScriptText::Decode(ACompletionScript));
    }

    bool Compile(QString& AOutput) override
    {
        QStringList lines;
        const bool ok = Compile(lines);
        AOutput.clear();
        for (const QString& line : lines)
            AOutput += line + QLatin1Char('\n');
        return ok;
    }

    bool Compile(QStringList& AOutput) override
    {
        AOutput.clear();
        for (int i = 0; i < 3; ++i) {
            if (IsBlank(FScripts[i]))
                continue;
            RequireTarget();
            QString message;
            if (!TDataImportScheme::Compile(FTarget, FScripts[i], message))
                AOutput << QStringLiteral("Error compiling \"%1\": %2").arg(ScriptLabel(i), message);
        }
        if (!AOutput.isEmpty())
            return false;
        AOutput << QStringLiteral("Compilation OK!");
        return true;
    }

    int Run(const QString& AFileName, QStringList* ALogs) override
    {
        if (!QFileInfo(AFileName).isFile())
            throw EDialogException(QStringLiteral("Arquivo \"%1\" não encontrado!").arg(AFileName));
        const std::shared_ptr<TScripter> scripter = CreateScripter();
        KeepFreedMemoryForReuse();

        // The target's nested datasets at every level, depth first, then the target: all of them without
        // their controls while the rows go in (a row inserted under a nested master would otherwise have
        // the lists below it told, and their grids laid out, once per row).
        std::vector<TDataSet*> dataSets;
        CollectNested(*FTarget, dataSets);
        dataSets.push_back(FTarget);
        const TDataSetControlsOff controlsOff(dataSets);
        struct TRestore
        {
            std::vector<TDataSet*>& DataSets;
            ~TRestore()
            {
                // Nested datasets first, depth first, then the target: back to the first row unless editing.
                for (TDataSet* d : DataSets)
                    if (d->Active() && !d->IsEditing())
                        d->First();
            }
        } restore{dataSets};

        auto log = std::make_shared<TRunLog>(ALogs, FOnLogChanged);
        scripter->SetBeforeLog(WaitForQueuedCalls);
        scripter->AddMethod(QStringLiteral("procedure ClearLog"), [log, self = scripter.get()](TScriptCall&) {
            WaitForQueuedCalls();
            log->Clear();
            self->LogCleared();
            return TScriptVariant(0);
        });
        auto marks = std::make_shared<TImportMarks>(dataSets);
        auto state = std::make_shared<TWorkerState>();
        std::shared_ptr<IDialogsProgress> progress = FProgress ? FProgress : TDialogs::NewProgress();
        progress->SetOnCancel([scripter, marks, state] {
            marks->RequestStop();
            state->Cancelled.store(true);
            // Before the rows nothing is imported yet: a long preparation script stops where it is.
            if (state->InPreparation.load())
                scripter->Cancel();
        });
        progress->ShowModal(
            [this, scripter, log, marks, state, AFileName](const std::shared_ptr<IDialogsProgressForm>& AForm) {
                Import(*scripter, *log, marks, *state, AFileName, *AForm);
            });
        log->Finish();
        const TOutcome outcome = state->Outcome.load();
        if (outcome != TOutcome::Completed)
            marks->CancelPending();
        if (outcome == TOutcome::Cancelled)
            TDialogs::NewInfo()
                ->SetContent(QString::fromUtf8("Importação cancelada: %1.").arg(RowsText(marks->RecordsDone())))
                .ShowModal();
        return marks->RecordsDone();
    }

    IDataImportEngine& SetOnLogChanged(TLogChangedProc AOnLogChanged) override
    {
        FOnLogChanged = std::move(AOnLogChanged);
        return *this;
    }

    IDataImportEngine& SetProgressDialog(std::shared_ptr<IDialogsProgress> AProgress) override
    {
        FProgress = std::move(AProgress);
        return *this;
    }

    IDataImportEngine& SetMaxInsertedRows(qint64 AValue) override
    {
        FMaxInsertedRows = AValue;
        return *this;
    }

private:
    void RequireTarget() const
    {
        if (!FTarget)
            throw EDialogException(QStringLiteral("Nenhuma tabela para importação informada!"));
    }

    std::shared_ptr<TScripter> CreateScripter() const
    {
        RequireTarget();
        return TDataImportScheme::NewScripter(FTarget);
    }

    enum class TOutcome { Completed, Cancelled, Failed };

    // What the worker and the cancel button share.
    struct TWorkerState
    {
        std::atomic<bool> Cancelled{false};
        std::atomic<bool> InPreparation{false};
        std::atomic<TOutcome> Outcome{TOutcome::Failed};
    };

    // The import task, on the progress dialog's worker thread. The scripts' dataset calls go through one
    // queue to the UI thread; a queued call that failed is the error of the import, whatever stopped the
    // worker after it. A cancel ends it as a success would, at the next row.
    void Import(TScripter& AScripter, TRunLog& ALog, const std::shared_ptr<TImportMarks>& AMarks, TWorkerState& AState,
                const QString& AFileName, IDialogsProgressForm& AForm) const
    {
        TDataImportCallQueue calls(FTarget);
        calls.SetMaxInsertedRows(FMaxInsertedRows);
        try {
            const bool cancelled = RunScripts(AScripter, ALog, AMarks, AState, AFileName, AForm, calls);
            calls.Drain();
            AState.Outcome = cancelled ? TOutcome::Cancelled : TOutcome::Completed;
            return;
        } catch (...) {
            std::exception_ptr failure = std::current_exception();
            QString field;
            if (std::exception_ptr queued = calls.TakeFailure()) {
                field = calls.FailedName();
                failure = queued;
            }
            if (IsStop(failure) || AState.Cancelled.load()) {
                AState.Outcome = TOutcome::Cancelled;
                return;
            }
            AState.Outcome = TOutcome::Failed;
            throw ImportError(ScriptFailure(failure), *AMarks, field);
        }
    }

    static bool IsStop(const std::exception_ptr& AFailure)
    {
        try {
            std::rethrow_exception(AFailure);
        } catch (const TImportStopped&) {
            return true;
        } catch (...) {
            return false;
        }
    }

    // A queued call's script error as the script service reports one.
    static std::exception_ptr ScriptFailure(const std::exception_ptr& AFailure)
    {
        try {
            std::rethrow_exception(AFailure);
        } catch (const EScriptError& e) {
            return std::make_exception_ptr(EScripterException(e.UnitName(), e.PositionText(), e.Message()));
        } catch (...) {
            return AFailure;
        }
    }

    // True when a cancel stopped it before the end of the rows.
    bool RunScripts(TScripter& AScripter, TRunLog& ALog, const std::shared_ptr<TImportMarks>& AMarks,
                    TWorkerState& AState, const QString& AFileName, IDialogsProgressForm& AForm,
                    TDataImportCallQueue& ACalls) const
    {
        ALog.Write(QStringLiteral("Importing file..."));
        const std::shared_ptr<ISpreadsheet> sheet = TSpreadsheet::New(AFileName);
        AScripter.AddObject(TDataImportConsts::SpredsheetObjectName(), QStringLiteral("TSpreadsheet"),
                            sheet->GetInstance());

        ALog.Write(QStringLiteral("Running preparation script..."));
        ACalls.QueueWork([&AForm] { AForm.SetMarquee(); });
        QueueMark(ACalls, AMarks, [](TImportMarks& AMarks) { AMarks.BeginScript(TImportMarks::Preparation); });
        AScripter.ClearSource().AddSource(FScripts[0]);
        AState.InPreparation = true;
        AScripter.Run(ALog.Lines());
        AState.InPreparation = false;
        ACalls.Drain();
        ALog.Publish();

        ALog.Write(QStringLiteral("Running execution script..."));
        QueueMark(ACalls, AMarks, [](TImportMarks& AMarks) { AMarks.BeginScript(TImportMarks::Execution); });
        AScripter.ClearSource().AddSource(FScripts[1]);
        sheet->First();
        bool cancelled = false;
        while (!sheet->Eof()) {
            if (AState.Cancelled.load()) {
                cancelled = true;
                break;
            }
            const int recNo = sheet->RecNo();
            QueueMark(ACalls, AMarks, [recNo](TImportMarks& AMarks) { AMarks.BeginRow(recNo); });
            AScripter.Run(ALog.Lines());
            ACalls.CheckFailed();
            ALog.Publish();
            const int count = sheet->RecordCount();
            if (recNo == 1 || recNo == count || recNo % 10 == 0)
                ACalls.QueueWork([&AForm, recNo, count] {
                    AForm.SetPosition(recNo, count,
                                      QStringLiteral("Importando %1 linhas(s) de %2...").arg(recNo).arg(count));
                });
            sheet->Next();
        }
        QueueMark(ACalls, AMarks, [](TImportMarks& AMarks) { AMarks.EndRow(); });
        ACalls.Drain();
        if (cancelled)
            return true;

        ALog.Write(QStringLiteral("Running completion script..."));
        ACalls.QueueWork([&AForm] { AForm.SetMarquee(); });
        QueueMark(ACalls, AMarks, [](TImportMarks& AMarks) { AMarks.BeginScript(TImportMarks::Completion); });
        AScripter.ClearSource().AddSource(FScripts[2]);
        AScripter.Run(ALog.Lines());
        ACalls.Drain();
        ALog.Publish();
        return false;
    }

    // A mark runs on the UI thread in its place among the dataset calls.
    template <typename F>
    static void QueueMark(TDataImportCallQueue& ACalls, const std::shared_ptr<TImportMarks>& AMarks, F AMark)
    {
        ACalls.QueueWork([AMarks, AMark] { AMark(*AMarks); });
    }

    TDataSet* FTarget = nullptr;
    QStringList FScripts[3];
    TLogChangedProc FOnLogChanged;
    std::shared_ptr<IDialogsProgress> FProgress;
    qint64 FMaxInsertedRows = TDataImportConsts::MaxInsertedRows;
};

} // namespace

std::shared_ptr<IDataImportEngine> TDataImportEngine::New() { return std::make_shared<TDataImportEngineImpl>(); }

TDataImportFileChooser SetDataImportFileChooser(TDataImportFileChooser AChooser)
{
    return std::exchange(Chooser(), std::move(AChooser));
}

QString ChooseDataImportFile(TDataImportFileDialogKind AKind, const QString& AFilter)
{
    if (Chooser())
        return Chooser()(AKind, AFilter);
    const QString filter = TDataImportConsts::DialogFilter(AFilter);
    QWidget* parent = QApplication::activeWindow();
    if (AKind == TDataImportFileDialogKind::SaveScheme) {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(filter);
        dialog.setDefaultSuffix(TDataImportConsts::SourceFileExt());
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    }
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

bool SelectSpreadsheetFile(QString& AFileName)
{
    AFileName =
        ChooseDataImportFile(TDataImportFileDialogKind::OpenSpreadsheet, TDataImportConsts::SpreadsheetFilter());
    return !AFileName.isEmpty();
}
