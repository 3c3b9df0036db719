#pragma once

#include "Business.MainDto.SearchRecord.BaseForm.h"

// "Pesquisa de máscara de operações": the generic search of operation masks by title; it pairs with
// TOperationMaskMainForm by name.
class TOperationMaskSearchForm : public TMainDtoSearchRecordBaseForm
{
    Q_OBJECT

public:
    explicit TOperationMaskSearchForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TOperationMaskSearchForm")
};
