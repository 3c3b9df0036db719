#pragma once

#include "Base.DialogForm.h"

class QLineEdit;
class QPlainTextEdit;

// "Alteração do título do relatório": the title ("Título") and description ("Descrição") of a report
// template. OK closes only with a title that is not blank.
class TReportInfoDialog : public TBaseDialogForm
{
    Q_OBJECT

public:
    explicit TReportInfoDialog(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TReportInfoDialog")

    // Shows the dialog with the texts; on OK both come back trimmed and the answer is true, otherwise they
    // stay as they were.
    static bool Edit(QString& ATitle, QString& ADescription);

    QLineEdit* edTitle() const { return FTitle; }
    QPlainTextEdit* edDescription() const { return FDescription; }

private:
    void Confirm();

    QLineEdit* FTitle = nullptr;
    QPlainTextEdit* FDescription = nullptr;
};
