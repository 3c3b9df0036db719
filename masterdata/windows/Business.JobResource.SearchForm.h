#pragma once

#include "Business.MainDto.SearchRecord.BaseForm.h"

// The search of job resources ("Pesquisa de recursos de trabalho") over their summaries
// (GET "/jobresources/summary"): picture, name and main job type. A resource without a picture shows the
// empty job-resource picture.
class TJobResourceSearchForm : public TMainDtoSearchRecordBaseForm
{
    Q_OBJECT

public:
    explicit TJobResourceSearchForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TJobResourceSearchForm")

protected:
    void FormCreate() override;
    TCustomSearchFunc CustomSearch() override;
};
