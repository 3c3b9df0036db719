/*
 * Turns a list of downtime reasons into rows of one in-memory dataset. The constructor fixes the
 * columns and creates the dataset, so LoadDataObject can append straight away.
 */
#include "Business.JobDowntime.ReportModule.h"

#include "Business.JobDowntime.Dto.h"
#include "Zo.DataSet.h"
#include "Zo.Helpers.h"

TJobDowntimeReportModule::TJobDowntimeReportModule(QObject* AOwner) : TBaseReportModule(AOwner)
{
    FJobDowntime = NewDataSet(QStringLiteral("cdsJobDowntime"));
    FJobDowntime->AddFieldDef(QStringLiteral("Id"), ftInteger);
    FJobDowntime->AddFieldDef(QStringLiteral("Slug"), ftString, 33);
    FJobDowntime->AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
    FJobDowntime->AddFieldDef(QStringLiteral("Code"), ftString, 150);
    FJobDowntime->AddFieldDef(QStringLiteral("Title"), ftString, 100);
    FJobDowntime->AddFieldDef(QStringLiteral("Description"), ftString, 500);
    FJobDowntime->CreateDataSet();
}

void TJobDowntimeReportModule::LoadDataObject(const TReportData& ADataObject)
{
    // The element type has to match the list that the main form's print action supplies.
    AppendFromList(*FJobDowntime, DataList<TJobDowntimeDto>(ADataObject));
}
