/*
 * Sets up the inherited search for job types with the name as its one added column.
 */
#include "Business.JobType.SearchForm.h"

TJobTypeSearchForm::TJobTypeSearchForm(QWidget* AOwner) : TMainDtoSearchRecordBaseForm(AOwner)
{
    setWindowTitle(QString::fromUtf8("Pesquisa de tipos de serviço"));
    odsRecords()->SetObjectClass(QStringLiteral("TJobTypeDto"));
    AddGridField(QStringLiteral("Name"), ftString, 50, QString::fromUtf8("Tipo de serviço"));
}
