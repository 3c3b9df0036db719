#pragma once

#include "Zo.Report.Intf.h"

#include <QPointer>

#include <memory>
#include <vector>

// The report service over our engine. Every service has an engine of its own; datasets added are
// bound by the next Build, each once. Template sources are tried in the order file (when it exists),
// stream, blob field, resource; none leaves the report empty. Errors of the engine reach the caller.
class TReport final : public IReport
{
public:
    TReport();
    ~TReport() override;
    static std::shared_ptr<IReport> New();

    TReportEngine& GetInstance() override;
    IReport& SetTemplateFromFile(const QString& AFileName) override;
    IReport& SetTemplateFromStream(QIODevice* AStream) override;
    IReport& SetTemplateFromResource(const QString& AResourceName) override;
    IReport& SetTemplateFromBlobField(TField* ABlobField) override;
    QByteArray GetTemplate() override;
    IReport& AddDataSet(TDataSet* ADataSet, const QString& AAlias) override;
    IReport& AddDataSets(const QMap<QString, TDataSet*>& ADataSets) override;
    IReport& SetOnLoadReportTemplate(TReportTemplateEvent AOnLoadReport) override;
    IReport& SetOnSaveReportTemplate(TReportTemplateEvent AOnSaveReport) override;
    IReport& SetThreadSafe(bool AEnabled) override;
    IReport& Build() override;
    IReport& Prepare() override;
    void Design() override;
    void DesignInPanel(QWidget* AWinControl) override;
    void CloseDesign() override;
    void Show() override;
    bool IsModified() const override;

    // The size of the application's main window (the first visible main window, else the active
    // window); invalid when there is none.
    static QSize MainWindowSize();

private:
    struct TBinding
    {
        QString Alias;
        QString Name;
        TDataSet* DataSet;
    };
    void LoadTemplate();

    std::unique_ptr<TReportEngine> FEngine;
    QString FFileName;
    QPointer<QIODevice> FStream;
    QString FResourceName;
    TField* FBlobField = nullptr;
    std::vector<TBinding> FDataSets;
    bool FThreadSafe = false;
};
