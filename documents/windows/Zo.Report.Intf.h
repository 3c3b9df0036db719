#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>

class QIODevice;
class QWidget;
class TDataSet;
class TField;
class TReportEngine;

// The designer's open and save hooks: they load into (or save from) the engine they are given.
using TReportTemplateEvent = std::function<bool(TReportEngine& AReport)>;

// The report service: one report engine, where its template comes from, the datasets it may read,
// building, preview and design (modal or inside a panel). Fluent operations return the service.
class IReport
{
public:
    virtual ~IReport() = default;

    virtual TReportEngine& GetInstance() = 0;
    virtual IReport& SetTemplateFromFile(const QString& AFileName) = 0;
    // Not owned; read from its current position.
    virtual IReport& SetTemplateFromStream(QIODevice* AStream) = 0;
    // A Qt resource path (":/..." or a name under ":/").
    virtual IReport& SetTemplateFromResource(const QString& AResourceName) = 0;
    // Not owned; its bytes are read when the template is loaded.
    virtual IReport& SetTemplateFromBlobField(TField* ABlobField) = 0;
    // The engine's current template (with whatever the designer changed), in the template format.
    virtual QByteArray GetTemplate() = 0;
    // Refuses a closed dataset with "Dataset '<alias>' is not active!".
    virtual IReport& AddDataSet(TDataSet* ADataSet, const QString& AAlias) = 0;
    virtual IReport& AddDataSets(const QMap<QString, TDataSet*>& ADataSets) = 0;
    virtual IReport& SetOnLoadReportTemplate(TReportTemplateEvent AOnLoadReport) = 0;
    virtual IReport& SetOnSaveReportTemplate(TReportTemplateEvent AOnSaveReport) = 0;
    // Kept for callers that prepare on a worker; the engine itself belongs to one thread either way.
    virtual IReport& SetThreadSafe(bool AEnabled) = 0;
    // Clears the engine, registers every dataset added (once each) and loads the template.
    virtual IReport& Build() = 0;
    // Prepares the pages (clearing earlier ones); shows and prints nothing.
    virtual IReport& Prepare() = 0;
    // Clears the engine, loads the template and opens the designer modally.
    virtual void Design() = 0;
    // Clears the engine, loads the template and opens the designer inside the given widget.
    virtual void DesignInPanel(QWidget* AWinControl) = 0;
    virtual void CloseDesign() = 0;
    // Prepares the pages and shows the preview, sized to the main window.
    virtual void Show() = 0;
    // The designer reports unsaved changes.
    virtual bool IsModified() const = 0;
};
