#pragma once

#include "Base.ReportModule.h"

// The printed employee list: one row of cdsEmployee per employee of the list it is given.
class TEmployeeReportModule : public TBaseReportModule
{
    Q_OBJECT

public:
    explicit TEmployeeReportModule(QObject* AOwner = nullptr);
    VW_CLASS_NAME("TEmployeeReportModule")

    TDataSet* cdsEmployee() const { return FEmployee; }

protected:
    // The data is an owning list of TEmployeeDto.
    void LoadDataObject(const TReportData& ADataObject) override;

private:
    TDataSet* FEmployee = nullptr;
};
