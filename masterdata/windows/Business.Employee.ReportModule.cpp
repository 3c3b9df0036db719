/*
 * Supplies the rows of the printed employee list. The constructor defines the data set's columns
 * and creates it; LoadDataObject() later copies the given employees into it and returns to the
 * first row.
 */
#include "Business.Employee.ReportModule.h"

#include "Business.Employee.Dto.h"
#include "Zo.DataSet.h"
#include "Zo.Helpers.h"

TEmployeeReportModule::TEmployeeReportModule(QObject* AOwner) : TBaseReportModule(AOwner)
{
    FEmployee = NewDataSet(QStringLiteral("cdsEmployee"));
    // AppendFromList() receives only the data set and the list, with no mapping between them, so
    // these names have to be the ones the employee record uses.
    FEmployee->AddFieldDef(QStringLiteral("Id"), ftInteger);
    FEmployee->AddFieldDef(QStringLiteral("Slug"), ftString, 33);
    FEmployee->AddFieldDef(QStringLiteral("Version"), ftInteger);
    FEmployee->AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
    FEmployee->AddFieldDef(QStringLiteral("Code"), ftString, 150);
    FEmployee->AddFieldDef(QStringLiteral("Email"), ftString, 100);
    FEmployee->AddFieldDef(QStringLiteral("Username"), ftString, 255);
    FEmployee->AddFieldDef(QStringLiteral("FirstName"), ftString, 100);
    FEmployee->AddFieldDef(QStringLiteral("LastName"), ftString, 100);
    FEmployee->AddFieldDef(QStringLiteral("NickName"), ftString, 100);
    FEmployee->AddFieldDef(QStringLiteral("Avatar"), ftBlob);
    FEmployee->AddFieldDef(QStringLiteral("ManagesTimeSheet"), ftBoolean);
    FEmployee->AddFieldDef(QStringLiteral("ExecutesTimeSheet"), ftBoolean);
    // The columns must all be defined before this call, which creates the data set from them.
    FEmployee->CreateDataSet();
}

void TEmployeeReportModule::LoadDataObject(const TReportData& ADataObject)
{
    AppendFromList(*FEmployee, DataList<TEmployeeDto>(ADataObject));
    // Goes back to the top, so that reading starts at the first employee whichever row the
    // appending left current.
    FEmployee->First();
}
