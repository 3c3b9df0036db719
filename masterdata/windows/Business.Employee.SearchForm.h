#pragma once

#include "Business.MainDto.SearchRecord.BaseForm.h"

// The employee search ("Pesquisa de colaboradores"): photo, user name, full name, nickname and whether the
// employee works in production. An employee without a photo shows the empty-user picture.
class TEmployeeSearchForm : public TMainDtoSearchRecordBaseForm
{
    Q_OBJECT

public:
    explicit TEmployeeSearchForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TEmployeeSearchForm")

protected:
    void FormCreate() override;
    TCustomSearchFunc CustomSearch() override;
};
