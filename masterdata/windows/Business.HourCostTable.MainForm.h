#pragma once

#include "Business.MainDto.MultiRecord.BaseForm.h"

class QLineEdit;
class TDataSetGrid;

// The hour-cost tables ("Custo hora"): the table's name (required) and the cost per hour of each job type.
// A new table starts with every active job type at cost 0 (acImportJobTypes, which adds the missing
// active job types and never changes or removes a row; a list that arrives after the table was cancelled
// or left is dropped). After a save the cached hour-cost tables are
// fetched again.
class THourCostTableMainForm : public TMainDtoMultiRecordBaseForm
{
    Q_OBJECT

public:
    explicit THourCostTableMainForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("THourCostTableMainForm")

    QLineEdit* ctName() const { return FName; }
    TObjectDataSet* odsItems() const { return FItems; }
    TDataSetGrid* grdItems() const { return FItemsGrid; }
    QAction* acImportJobTypes() const { return FImportJobTypes; }

    // What acImportJobTypes does: lists the active job types (one criterion, no options parameter) and
    // adds each that no row names yet, at cost 0, with the items' lookups and controls off meanwhile.
    void ImportJobTypes();

protected:
    void FormCreate() override;
    void DoAfterNew() override;
    void DoAfterSave() override;

private:
    // The slug of the table shown (a new one's too); empty when none is shown.
    QString CurrentTableSlug() const;

    QLineEdit* FName = nullptr;
    TObjectDataSet* FItems = nullptr;
    TDataSetGrid* FItemsGrid = nullptr;
    QAction* FImportJobTypes = nullptr;
};
