#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IDialogsProgress;
class IScripter;
class TDataSet;

// The import engine of a record window: three scripts run over the first worksheet of a workbook into
// the window's master dataset (and its nested datasets): the preparation script once, the execution
// script once per sheet row (the sheet's current row is the row being imported) and the completion script
// once at the end. The scripts see the sheet as "XLS", the datasets under their component names, the
// functions of TCommonsMethodMapper and the script service's built-ins; one script service serves all
// three, so values stored with AddVar carry from the preparation script through every row to the
// completion script.
//
// Run shows the modal progress dialog, with "Cancelar", and runs the scripts on its worker thread; every
// dataset method a script calls runs on the UI thread. The first error ends the import and is shown by the
// background task's error handler, naming the sheet row, its column or the field and the script; the rows
// before it stay, the insert or edit that the failed row left pending is cancelled, and Run itself returns
// normally. "Cancelar" stops the import at the next row in the same way, without the completion script,
// and tells the user how many records the rows brought in.
class IDataImportEngine
{
public:
    virtual ~IDataImportEngine() = default;

    virtual IDataImportEngine& SetTargetDataSet(TDataSet* ATargetDataSet) = 0;
    virtual IDataImportEngine& SetScripts(const QStringList& APreparationScript, const QStringList& AExecutionScript,
                                          const QStringList& ACompletionScript) = 0;
    // The bytes of each script (a byte-order mark names the encoding, else Windows-1252).
    virtual IDataImportEngine& SetScripts(const QByteArray& APreparationScript, const QByteArray& AExecutionScript,
                                          const QByteArray& ACompletionScript) = 0;
    // The lines of the other Compile, each ended by a line break.
    virtual bool Compile(QString& AOutput) = 0;
    // "Compilation OK!", or one line "Error compiling "<label>": <message>" per failing script; a blank
    // script counts as compiled.
    virtual bool Compile(QStringList& AOutput) = 0;
    // Raises "Arquivo "%s" não encontrado!" for a missing file and "Nenhuma tabela para importação
    // informada!" without a target. ALogs (may be absent) receives the log on the UI thread as it grows.
    // Returns the number of records that the sheet rows wholly imported added or changed in the target and
    // its nested datasets (a header row that the script skips counts none).
    virtual int Run(const QString& AFileName, QStringList* ALogs = nullptr) = 0;

    // Told on the UI thread whenever lines reached ALogs during a run (the scheme editor's log memo): the
    // lines added, or the whole log when a script cleared it (ARestarted).
    using TLogChangedProc = std::function<void(const QStringList& AAddedLines, bool ARestarted)>;
    virtual IDataImportEngine& SetOnLogChanged(TLogChangedProc AOnLogChanged) = 0;
    // The progress dialog to run under (by default a new one of the dialogs container).
    virtual IDataImportEngine& SetProgressDialog(std::shared_ptr<IDialogsProgress> AProgress) = 0;
    // The most rows the scripts of one import may insert, into all of its datasets together
    // (TDataImportConsts::MaxInsertedRows by default); past them the import ends with a message naming the
    // limit.
    virtual IDataImportEngine& SetMaxInsertedRows(qint64 AValue) = 0;
};

class TDataImportEngine
{
public:
    TDataImportEngine() = delete;
    static std::shared_ptr<IDataImportEngine> New();
};

// How the import's file dialogs are answered: by default the platform's open and save dialogs; tests
// install a chooser that answers instead (an empty answer is a cancelled dialog). Returns the previous one.
enum class TDataImportFileDialogKind { OpenSpreadsheet, OpenScheme, SaveScheme };
using TDataImportFileChooser = std::function<QString(TDataImportFileDialogKind AKind, const QString& AFilter)>;
TDataImportFileChooser SetDataImportFileChooser(TDataImportFileChooser AChooser);
// Asks for a file through the chooser; the filter is a "name|pattern;pattern" filter.
QString ChooseDataImportFile(TDataImportFileDialogKind AKind, const QString& AFilter);

// The workbook dialog: true and the chosen file, or false and the empty text.
bool SelectSpreadsheetFile(QString& AFileName);
