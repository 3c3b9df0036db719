#pragma once

#include "Business.MainDto.MultiRecord.BaseForm.h"

class QLineEdit;
class QTableView;
class QToolButton;
class TDataSetGrid;
class TDataSetTableModel;
class TGridFooter;
class TPickListDelegate;

// "Máscara de operações": the record window of operation masks: the title and the grid of operations
// (nested in Items), with the job-type and job-resource pick lists.
//
// Rules that are easy to miss:
// - The pick lists offer active rows only while the mask is being edited; while browsing their filter is
//   off, so that the names of inactive job types and resources still show.
// - A new row (not one being loaded) gets the next sequence: 10, then the next multiple of 10 above the
//   largest.
// - The resource cell is editable only on a row with a job type, offers the resources of that job type,
//   and is cleared when the job type changes. Rows with an inactive job type or resource are struck out.
// - The footer sums the setup and unitary seconds of the mask's rows as time texts (a sum beyond the
//   32-bit range shows as 0).
class TOperationMaskMainForm : public TMainDtoMultiRecordBaseForm
{
    Q_OBJECT

public:
    explicit TOperationMaskMainForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TOperationMaskMainForm")

    TObjectDataSet* odsItems() const { return FItems; }
    TDataSet* cdsJobTypes() const { return FJobTypes; }
    TDataSet* cdsJobResources() const { return FJobResources; }
    QLineEdit* edtTitle() const { return FTitle; }
    QTableView* grdOperations() const;
    TDataSetTableModel* OperationsModel() const;
    TGridFooter* OperationsFooter() const;
    QToolButton* btInsertOperation() const { return FInsertOperation; }
    QToolButton* btDeleteOperation() const { return FDeleteOperation; }
    TPickListDelegate* JobTypeDelegate() const { return FJobTypeDelegate; }
    TPickListDelegate* JobResourceDelegate() const { return FJobResourceDelegate; }

    // The grid's columns.
    enum TOperationColumn {
        colSequence,
        colJobType,
        colSetupTime,
        colUnitaryTime,
        colCommentary,
        colJobResource,
    };

    // The footer's two sums as they show.
    QString SetupTimeSumText() const;
    QString UnitaryTimeSumText() const;

protected:
    void FormCreate() override;
    void LoadLookupRecords() override;
    void UpdateActionsState(TDataSetState AState) override;

private:
    void DeclareItems();
    void BuildLayout();
    void UpdateDeleteState();
    void InsertOperation();
    void DeleteOperation();
    // The job types and the job resources (every resource with each job type it executes).
    void FillPickLists();

    TObjectDataSet* FItems = nullptr;
    TDataSet* FJobTypes = nullptr;
    TDataSet* FJobResources = nullptr;
    QLineEdit* FTitle = nullptr;
    TDataSetGrid* FGrid = nullptr;
    QToolButton* FInsertOperation = nullptr;
    QToolButton* FDeleteOperation = nullptr;
    TPickListDelegate* FJobTypeDelegate = nullptr;
    TPickListDelegate* FJobResourceDelegate = nullptr;
};
