/*
 * Configures the inherited search for downtime reasons; the field names given here have to match
 * those of the TJobDowntimeDto records shown.
 */
#include "Business.JobDowntime.SearchForm.h"

TJobDowntimeSearchForm::TJobDowntimeSearchForm(QWidget* AOwner) : TMainDtoSearchRecordBaseForm(AOwner)
{
    setWindowTitle(QStringLiteral("Pesquisa de motivos de parada"));
    odsRecords()->SetObjectClass(QStringLiteral("TJobDowntimeDto"));
    AddGridField(QStringLiteral("Title"), ftString, 100, QStringLiteral("Motivo de parada"));
    AddGridField(QStringLiteral("Description"), ftString, 500, QString::fromUtf8("Descrição"));
}
