#include "Business.OperationMask.SearchForm.h"

TOperationMaskSearchForm::TOperationMaskSearchForm(QWidget* AOwner) : TMainDtoSearchRecordBaseForm(AOwner)
{
    setObjectName(QStringLiteral("OperationMaskSearchForm"));
    setWindowTitle(QString::fromUtf8("Pesquisa de máscara de operações"));
    odsRecords()->SetObjectClass(QStringLiteral("TOperationMaskDto"));
    // The caption lacks its accent as the users know it.
    AddGridField(QStringLiteral("Title"), ftString, 50, QString::fromUtf8("Titulo da máscara de operações"));
}
