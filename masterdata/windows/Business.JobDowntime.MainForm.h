#pragma once

#include "Business.MainDto.MultiRecord.BaseForm.h"

class QLineEdit;
class QPlainTextEdit;

// The downtime reasons ("Motivos de parada"): title (required) and description; prints the list of the
// active reasons.
class TJobDowntimeMainForm : public TMainDtoMultiRecordBaseForm
{
    Q_OBJECT

public:
    explicit TJobDowntimeMainForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TJobDowntimeMainForm")

    QLineEdit* ctTitle() const { return FTitle; }
    QPlainTextEdit* ctDescription() const { return FDescription; }
    QAction* acPrintList() const { return FPrintList; }

protected:
    void FormCreate() override;

private:
    QLineEdit* FTitle = nullptr;
    QPlainTextEdit* FDescription = nullptr;
    QAction* FPrintList = nullptr;
};
