#pragma once

#include "Base.ReportModule.h"

// The printed list of downtime reasons: cdsJobDowntime with each reason's computed code ("JDT012").
class TJobDowntimeReportModule : public TBaseReportModule
{
    Q_OBJECT

public:
    explicit TJobDowntimeReportModule(QObject* AOwner = nullptr);
    VW_CLASS_NAME("TJobDowntimeReportModule")

    TDataSet* cdsJobDowntime() const { return FJobDowntime; }

protected:
    // The data is a list of TJobDowntimeDto.
    void LoadDataObject(const TReportData& ADataObject) override;

private:
    TDataSet* FJobDowntime = nullptr;
};
