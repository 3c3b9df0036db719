#pragma once

#include "Zo.Report.Document.h"
#include "Zo.Report.Expression.h"
#include "Zo.Report.Template.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>

class QIODevice;
class QPrinter;
class QWidget;
class TReportDesigner;

// Bounds of one preparation. Templates are downloaded content: each limit ends the preparation with a
// clear error rather than exhausting memory or time.
struct TReportLimits
{
    int MaxPages = 5000;
    qint64 MaxPictureBytes = qint64(16) << 20; // bytes of one picture (embedded or from a field)
    int MaxImageSide = 10000;                  // pixels of a decoded picture's width or height
    qint64 MaxImagePixels = 40'000'000;        // pixels of one decoded picture
    qint64 MaxExpressionSteps = 100'000;       // steps of one expression evaluation
    // Steps of all expression evaluations of one preparation; a routine's string arguments and result cost
    // a step per ExpressionCharactersPerStep characters, so that few expressions over long texts count too.
    qint64 MaxExpressionWork = 5'000'000;
    qint64 ExpressionCharactersPerStep = 64;
    qint64 MaxDecodedPictureBytes = qint64(512) << 20; // bytes of all pictures decoded for one preparation
    int MaxItemsPerPage = 20000;                       // drawn items of one page
    qint64 MaxItems = 500'000;                         // drawn items of all pages
    double MinBandHeight = 1.0;                        // mm a band with objects takes at least on its page
    int MaxTextLength = 1'000'000;                     // characters of one text object's value
    qint64 MaxTextCharacters = 50'000'000;             // characters of all the texts the pages hold
    TReportTemplateLimits Template;
};

// What the PDF export writes into the document's information.
struct TReportDocumentInfo
{
    QString Title;
    QString Author;
    QString Creator;
    QString Subject;
};

// One report: its template model, the datasets it may read, the prepared pages and every output
// (preview, print, PDF, PNG, XLSX) and the designer that edits the template model in place. Errors
// come back as exceptions (EReportError for the engine's own); the engine shows no message box of
// its own. A report sees only the datasets given to it.
class TReportEngine : public QObject
{
    Q_OBJECT

public:
    explicit TReportEngine(QObject* AParent = nullptr);
    ~TReportEngine() override;

    TReportTemplate& Template() { return FTemplate; }
    const TReportTemplate& Template() const { return FTemplate; }
    TReportLimits& Limits() { return FLimits; }
    TReportDocumentInfo& DocumentInfo() { return FInfo; }

    // Empties the template and the prepared pages.
    void Clear();
    void LoadFromBytes(const QByteArray& AData);
    void LoadFromStream(QIODevice& AStream); // from its current position
    void LoadFromFile(const QString& AFileName);
    QByteArray SaveToBytes() const;
    void SaveToFile(const QString& AFileName) const;

    // Datasets under the names templates use. Two under one name: the first wins.
    void ClearDataSets() { FDataSets.clear(); }
    void AddDataSet(const QString& AAlias, TDataSet* ADataSet, const QString& AName = {});
    const std::vector<TReportDataSource>& DataSets() const { return FDataSets; }

    // Prepares the pages (clearing earlier ones). Bound datasets are back on their rows afterwards.
    void PrepareReport();
    // Told while a preparation runs (on its thread): the pages made so far, at each new page, after
    // every 100 bands and after expression work of some thousand steps; a hook that raises ends the preparation with its error (that is how it is
    // cancelled). OnPrepareEnd runs once afterwards, whether the preparation ended well or not.
    std::function<void(int APages)> OnPrepareProgress;
    std::function<void()> OnPrepareEnd;
    const TReportDocument& Document() const { return FDocument; }

    // Outputs of the prepared pages.
    void ExportToPdf(const QString& AFileName) const;
    // One PNG per page: the file name itself for one page, "<name>_<n>.png" for several. Returns the files.
    QStringList ExportToPng(const QString& AFileName, double ADpi = 150.0) const;
    void ExportToXlsx(const QString& AFileName) const;
    void Print(QPrinter& APrinter) const;

    // Prepares and shows the preview modally, sized to ASize when it is valid.
    void ShowPreview(QWidget* AParent, QSize ASize);

    // The designer over the template model, inside AParent (filling it); CloseDesign tears it down.
    TReportDesigner* DesignInPanel(QWidget* AParent);
    void CloseDesign();
    TReportDesigner* Designer() const;
    // The designer in a modal dialog of its own.
    int DesignModal(QWidget* AParent, QSize ASize);
    bool IsModified() const;

    // The designer's open and save actions call these hooks (they load into or save from this engine).
    // Without a hook the designer asks for a file itself, with TemplateFileFilter.
    std::function<bool(TReportEngine&)> OnLoadTemplate;
    std::function<bool(TReportEngine&)> OnSaveTemplate;
    QString TemplateFileFilter;    // Qt file-dialog filter
    QString TemplateFileExtension; // without the dot

    // Test and embedding hook: runs a modal dialog (the preview, the design dialog) instead of exec().
    static std::function<int(QWidget&)>& ModalRunner();
    // Sizes a modal dialog (when ASize is valid) and centres it on its parent inside the available area
    // of the parent's screen.
    static void PlaceDialog(QWidget& ADialog, QWidget* AParent, QSize ASize);

signals:
    // A template was loaded while the designer is open.
    void TemplateLoaded();

private:
    TReportTemplate FTemplate;
    TReportLimits FLimits;
    TReportDocumentInfo FInfo;
    std::vector<TReportDataSource> FDataSets;
    TReportDocument FDocument;
    QPointer<QWidget> FDesigner; // a TReportDesigner
};

// Qt's own dialogs (print, page set-up, file) in the language the engine is given ("Brazil":
// Brazilian Portuguese, from Qt's translations). Installed once per process; false when the
// translation is not found.
class TReportLocalization
{
public:
    static bool Apply(const QString& ALanguage);
};
