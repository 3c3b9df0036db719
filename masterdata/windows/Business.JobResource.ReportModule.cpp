/*
 * Supplies the printed resource list from a single in-memory dataset. The constructor declares the
 * columns, picture included, and creates the dataset before LoadDataObject appends the received
 * resources.
 */
#include "Business.JobResource.ReportModule.h"

#include "Business.JobResource.Dto.h"
#include "Zo.DataSet.h"
#include "Zo.Helpers.h"

TJobResourceReportModule::TJobResourceReportModule(QObject* AOwner) : TBaseReportModule(AOwner)
{
    FJobResource = NewDataSet(QStringLiteral("cdsJobResource"));
    FJobResource->AddFieldDef(QStringLiteral("Id"), ftInteger);
    FJobResource->AddFieldDef(QStringLiteral("Slug"), ftString, 33);
    FJobResource->AddFieldDef(QStringLiteral("Version"), ftInteger);
    FJobResource->AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
    FJobResource->AddFieldDef(QStringLiteral("Code"), ftString, 150);
    FJobResource->AddFieldDef(QStringLiteral("Name"), ftString, 50);
    FJobResource->AddFieldDef(QStringLiteral("Picture"), ftBlob);
    FJobResource->CreateDataSet();
}

void TJobResourceReportModule::LoadDataObject(const TReportData& ADataObject)
{
    // The data object has to carry TJobResourceDto elements, the type the main form's print action
    // is built with.
    AppendFromList(*FJobResource, DataList<TJobResourceDto>(ADataObject));
}
