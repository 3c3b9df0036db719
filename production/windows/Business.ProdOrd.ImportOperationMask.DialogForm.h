#pragma once

#include "Base.DialogForm.h"

class QLabel;
class QTableView;
class TDataSetGrid;
class TObjectDataSet;

// "Importar operações da máscara": lists the active operation masks (read in a background task when the
// dialog is made; without their operations) for the user to choose the one whose operations replace
// those of an order item. The list is sorted by title. OK, or a double click on a row, closes the dialog
// only when the list has a row.
class TProdOrdImportOperationMaskDialogForm : public TBaseDialogForm
{
    Q_OBJECT

public:
    explicit TProdOrdImportOperationMaskDialogForm(const QString& AItemDescription, QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TProdOrdImportOperationMaskDialogForm")

    // Shows the dialog modally for the item; true when it closed with OK on a mask whose slug is not
    // blank (the slug starts empty).
    static bool GetOperationMaskSlug(const QString& AItemDescription, QString& ASlug);

    QLabel* lblHeader() const { return FHeader; }
    QLabel* lblWarning() const { return FWarning; }
    TObjectDataSet* cdsMasks() const { return FMasks; }
    QTableView* grdMasks() const;
    // The list has been read (successfully or not).
    bool IsLoaded() const { return FLoaded; }

    void acOkExecute();

private:
    void LoadMasks();

    QLabel* FHeader = nullptr;
    QLabel* FWarning = nullptr;
    TObjectDataSet* FMasks = nullptr;
    TDataSetGrid* FGrid = nullptr;
    bool FLoaded = false;
};
