#pragma once

#include "Base.DialogForm.h"

class QLabel;
class QLineEdit;

// "Exportar operações como máscara": asks for the title of a new operation mask made from the operations
// of an order item. A blank title (after trimming) is an error shown at the edit; OK closes the dialog
// only when every edit is valid.
class TProdOrdExportOperationMaskDialogForm : public TBaseDialogForm
{
    Q_OBJECT

public:
    explicit TProdOrdExportOperationMaskDialogForm(const QString& AItemDescription, QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TProdOrdExportOperationMaskDialogForm")

    // Shows the dialog modally for the item; true when it closed with OK and a title that is not blank.
    // The title is the text as typed (untrimmed); it starts empty.
    static bool GetOperationMaskTitle(const QString& AItemDescription, QString& ATitle);

    QLabel* lblHeader() const { return FHeader; }
    QLineEdit* edtTitle() const { return FTitle; }

    void acOkExecute();

private:
    QLabel* FHeader = nullptr;
    QLineEdit* FTitle = nullptr;
};
