#pragma once

#include "Business.MainDto.SearchRecord.BaseForm.h"

// The search of job types ("Pesquisa de tipos de serviço").
class TJobTypeSearchForm : public TMainDtoSearchRecordBaseForm
{
    Q_OBJECT

public:
    explicit TJobTypeSearchForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TJobTypeSearchForm")
};
