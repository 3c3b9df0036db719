/*
 * Points the inherited search at the hour-cost records and declares its columns.
 */
#include "Business.HourCostTable.SearchForm.h"

THourCostTableSearchForm::THourCostTableSearchForm(QWidget* AOwner) : TMainDtoSearchRecordBaseForm(AOwner)
{
    setWindowTitle(QStringLiteral("Pesquisa de custo hora"));
    odsRecords()->SetObjectClass(QStringLiteral("THourCostTableDto"));
    AddGridField(QStringLiteral("Name"), ftString, 50, QStringLiteral("Nome do custo hora"));
    // back() is the Name field just added, so this line has to stay before the next AddGridField.
    odsRecords()->FieldDefs().back().DisplayLabel = QStringLiteral("Nome da tabela de custo de horas");
    AddGridField(QStringLiteral("Current"), ftBoolean, 0, QStringLiteral("Tabela vigente"));
}
