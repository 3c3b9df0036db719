#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TDataSet;
class TJsonObject;
class TObjectListBase;

// What the record windows reach in the layers above them: the report dialog (print menu), the data-import
// engine and scheme editor (import menu) and the attachments window. The documents windows install them
// at start-up; until a service is installed the record windows hide the entries that need it. Every
// service is called on the UI thread unless its comment says otherwise.

// The data to print: a record or a list of records (one of the two).
struct TReportData
{
    std::unique_ptr<TJsonObject> Record;
    std::unique_ptr<TObjectListBase> List;
};
// Loads the data to print. Runs on a worker thread: it must not touch widgets or datasets.
using TReportDataFunc = std::function<TReportData()>;

class IReportDialogService
{
public:
    virtual ~IReportDialogService() = default;
    // Shows the report dialog of a report module (by its class name) modally, with the function that
    // loads its data; the dialog frees what the function returns.
    virtual void Show(const QString& AReportModuleClassName, TReportDataFunc ALoadData) = 0;
};

// The three scripts of an import scheme, as the server stores them.
struct TDataImportScripts
{
    QByteArray PreparationScript;
    QByteArray ExecutionScript;
    QByteArray CompletionScript;
};

class IDataImportService
{
public:
    virtual ~IDataImportService() = default;
    // The open dialog for a spreadsheet file; false (and an empty name) when the user chose none.
    virtual bool SelectSpreadsheetFile(QString& AFileName) = 0;
    // The import scheme of a record window (by the window's class name); none when the server has none.
    // Runs on a worker thread.
    virtual std::unique_ptr<TDataImportScripts> ReadScheme(const QString& AIdentifier) = 0;
    // Runs a scheme's scripts on the file into the target dataset (no log list); the number of records the
    // rows added or changed.
    virtual int Run(TDataSet& ATargetDataSet, const TDataImportScripts& AScripts, const QString& AFileName) = 0;
    // The scheme editor of a record window, modal.
    virtual void Design(const QString& AIdentifier, TDataSet& ATargetDataSet) = 0;
};

class IAttachmentWindowService
{
public:
    virtual ~IAttachmentWindowService() = default;
    // The attachments window of one record, owned by AOwner, shown modally and freed.
    virtual void Show(QWidget* AOwner, const QString& AParentSlug, const QString& ACaption) = 0;
};

// Where the services are installed (process-wide, UI thread only). Installing null removes one.
class TDataFormServices
{
public:
    TDataFormServices() = delete;

    static void SetReportDialog(std::shared_ptr<IReportDialogService> AService);
    static std::shared_ptr<IReportDialogService> ReportDialog();
    static void SetDataImport(std::shared_ptr<IDataImportService> AService);
    static std::shared_ptr<IDataImportService> DataImport();
    static void SetAttachmentWindow(std::shared_ptr<IAttachmentWindowService> AService);
    static std::shared_ptr<IAttachmentWindowService> AttachmentWindow();
};
