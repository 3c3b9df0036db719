#pragma once

#include "Business.MainDto.SearchRecord.BaseForm.h"

// The shift search ("Pesquisa de turnos de produção"): title and efficiency ("92 %").
class TShiftSearchForm : public TMainDtoSearchRecordBaseForm
{
    Q_OBJECT

public:
    explicit TShiftSearchForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TShiftSearchForm")

protected:
    void FormCreate() override;
};
