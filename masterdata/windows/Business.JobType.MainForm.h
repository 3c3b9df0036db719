#pragma once

#include "Business.MainDto.MultiRecord.BaseForm.h"

class QCheckBox;
class QLineEdit;

// The job types ("Tipo de serviço"): name and whether operations of the type transfer their batch by
// default. The name is required.
class TJobTypeMainForm : public TMainDtoMultiRecordBaseForm
{
    Q_OBJECT

public:
    explicit TJobTypeMainForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TJobTypeMainForm")

    QLineEdit* ctName() const { return FName; }
    QCheckBox* ctUsesBatchTransfer() const { return FUsesBatchTransfer; }

protected:
    void FormCreate() override;

private:
    QLineEdit* FName = nullptr;
    QCheckBox* FUsesBatchTransfer = nullptr;
};
