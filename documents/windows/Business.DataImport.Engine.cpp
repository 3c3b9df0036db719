#include "Business.DataImport.Engine.h"

#include "Business.DataImport.Consts.h"
#include "Business.DataImport.Mappers.h"
#include "Business.DataImport.ScriptText.h"
#include "Business.DataImport.ThreadCall.h"
#include "Zo.DataSet.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Dialogs.Exceptions.h"
#include "Zo.Dialogs.h"
#include "Zo.Helpers.h"
#include "Zo.Scripter.h"
#include "Zo.Spreadsheet.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <atomic>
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
        const std::shared_ptr<ISpreadsheet> noSheet = TSpreadsheet::New(QString());
        for (int i = 0; i < 3; ++i) {
            if (IsBlank(FScripts[i]))
                continue;
            const std::shared_ptr<TScripter> scripter = CreateScripter();
            scripter->AddObject(TDataImportConsts::SpredsheetObjectName(), QStringLiteral("TSpreadsheet"),
                                noSheet->GetInstance());
            scripter->AddSource(FScripts[i]);
            QString message;
            if (!scripter->Compile(message))
                AOutput << QStringLiteral("Error compiling \"%1\": %2").arg(ScriptLabel(i), message);
        }
        if (!AOutput.isEmpty())
            return false;
        AOutput << QStringLiteral("Compilation OK!");
        return true;
    }

    void Run(const QString& AFileName, QStringList* ALogs) override
    {
        if (!QFileInfo(AFileName).isFile())
            throw EDialogException(QStringLiteral("Arquivo \"%1\" não encontrado!").arg(AFileName));
        const std::shared_ptr<TScripter> scripter = CreateScripter();
        KeepFreedMemoryForReuse();

        std::vector<TDataSet*> dataSets = NestedDataSetList(*FTarget);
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
        scripter->AddMethod(QStringLiteral("procedure ClearLog"), [log](TScriptCall&) {
            WaitForQueuedCalls();
            log->Clear();
            return TScriptVariant(0);
        });
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        std::shared_ptr<IDialogsProgress> progress = FProgress ? FProgress : TDialogs::NewProgress();
        progress->SetOnCancel([scripter, cancelled] {
            cancelled->store(true);
            scripter->Cancel();
        });
        progress->ShowModal(
            [this, scripter, log, cancelled, AFileName](const std::shared_ptr<IDialogsProgressForm>& AForm) {
                Import(*scripter, *log, *cancelled, AFileName, *AForm);
            });
        log->Finish();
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
    std::shared_ptr<TScripter> CreateScripter() const
    {
        if (!FTarget)
            throw EDialogException(QStringLiteral("Nenhuma tabela para importação informada!"));
        auto scripter = std::make_shared<TScripter>();
        scripter->AddMapper(TScripterMapperOf<TCommonsMethodMapper>())
            .AddMapper(TScripterMapperOf<TDataSetScripterMapper>())
            .AddMapper(TScripterMapperOf<TClientDataSetScripterMapper>())
            .AddMapper(TScripterMapperOf<TObjectDataSetScripterMapper>())
            .AddMapper(TScripterMapperOf<TSpreadsheetScriptMapper>())
            .AddDataSet(FTarget);
        return scripter;
    }

    // The import task, on the progress dialog's worker thread. The scripts' dataset calls go through one
    // queue to the UI thread; a queued call that failed is the error of the import, whatever stopped the
    // worker after it.
    void Import(TScripter& AScripter, TRunLog& ALog, const std::atomic<bool>& ACancelled, const QString& AFileName,
                IDialogsProgressForm& AForm) const
    {
        TDataImportCallQueue calls(FTarget);
        calls.SetMaxInsertedRows(FMaxInsertedRows);
        try {
            RunScripts(AScripter, ALog, ACancelled, AFileName, AForm, calls);
            calls.Drain();
        } catch (...) {
            if (const std::exception_ptr failure = calls.TakeFailure())
                RethrowQueuedFailure(failure);
            throw;
        }
    }

    static void RethrowQueuedFailure(const std::exception_ptr& AFailure)
    {
        try {
            std::rethrow_exception(AFailure);
        } catch (const EScriptError& e) {
            // As the script service reports a script error.
            throw EScripterException(e.UnitName(), e.PositionText(), e.Message());
        }
    }

    void RunScripts(TScripter& AScripter, TRunLog& ALog, const std::atomic<bool>& ACancelled, const QString& AFileName,
                    IDialogsProgressForm& AForm, TDataImportCallQueue& ACalls) const
    {
        const auto checkCancelled = [&] {
            if (ACancelled.load())
                throw EScripterException(QStringLiteral("Script error: Script cancelled"));
        };
        ALog.Write(QStringLiteral("Importing file..."));
        const std::shared_ptr<ISpreadsheet> sheet = TSpreadsheet::New(AFileName);
        AScripter.AddObject(TDataImportConsts::SpredsheetObjectName(), QStringLiteral("TSpreadsheet"),
                            sheet->GetInstance());

        ALog.Write(QStringLiteral("Running preparation script..."));
        ACalls.QueueWork([&AForm] { AForm.SetMarquee(); });
        AScripter.ClearSource().AddSource(FScripts[0]);
        AScripter.Run(ALog.Lines());
        ACalls.Drain();
        ALog.Publish();

        ALog.Write(QStringLiteral("Running execution script..."));
        AScripter.ClearSource().AddSource(FScripts[1]);
        sheet->First();
        while (!sheet->Eof()) {
            checkCancelled();
            AScripter.Run(ALog.Lines());
            ACalls.CheckFailed();
            ALog.Publish();
            const int recNo = sheet->RecNo();
            const int count = sheet->RecordCount();
            if (recNo == 1 || recNo == count || recNo % 10 == 0)
                ACalls.QueueWork([&AForm, recNo, count] {
                    AForm.SetPosition(recNo, count,
                                      QStringLiteral("Importando %1 linhas(s) de %2...").arg(recNo).arg(count));
                });
            sheet->Next();
        }
        ACalls.Drain();
        checkCancelled();

        ALog.Write(QStringLiteral("Running completion script..."));
        ACalls.QueueWork([&AForm] { AForm.SetMarquee(); });
        AScripter.ClearSource().AddSource(FScripts[2]);
        AScripter.Run(ALog.Lines());
        ACalls.Drain();
        ALog.Publish();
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
