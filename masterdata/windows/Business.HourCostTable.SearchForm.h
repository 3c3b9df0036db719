#pragma once

#include "Business.MainDto.SearchRecord.BaseForm.h"

// The search of hour-cost tables ("Pesquisa de custo hora"): name and whether the table is the current one.
class THourCostTableSearchForm : public TMainDtoSearchRecordBaseForm
{
    Q_OBJECT

public:
    explicit THourCostTableSearchForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("THourCostTableSearchForm")
};
