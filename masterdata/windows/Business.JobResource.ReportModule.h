#pragma once

#include "Base.ReportModule.h"

// The printed list of job resources: cdsJobResource with code, name and picture of each resource.
class TJobResourceReportModule : public TBaseReportModule
{
    Q_OBJECT

public:
    explicit TJobResourceReportModule(QObject* AOwner = nullptr);
    VW_CLASS_NAME("TJobResourceReportModule")

    TDataSet* cdsJobResource() const { return FJobResource; }

protected:
    // The data is a list of TJobResourceDto.
    void LoadDataObject(const TReportData& ADataObject) override;

private:
    TDataSet* FJobResource = nullptr;
};
