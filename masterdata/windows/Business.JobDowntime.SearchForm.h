#pragma once

#include "Business.MainDto.SearchRecord.BaseForm.h"

// The search of downtime reasons ("Pesquisa de motivos de parada").
class TJobDowntimeSearchForm : public TMainDtoSearchRecordBaseForm
{
    Q_OBJECT

public:
    explicit TJobDowntimeSearchForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TJobDowntimeSearchForm")
};
