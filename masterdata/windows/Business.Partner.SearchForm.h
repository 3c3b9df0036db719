#pragma once

#include "Business.MainDto.SearchRecord.BaseForm.h"

// The partner search ("Pesquisa de parceiros de negócio"): the default search over the partners, with
// their name, type ("Cliente" or "Fornecedor") and document number.
class TPartnerSearchForm : public TMainDtoSearchRecordBaseForm
{
    Q_OBJECT

public:
    explicit TPartnerSearchForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TPartnerSearchForm")

protected:
    void FormCreate() override;
};
