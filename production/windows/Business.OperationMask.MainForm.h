#pragma once

#include "Business.MainDto.MultiRecord.BaseForm.h"

#include <QStyle>

class QHBoxLayout;
class QLineEdit;
class QTableView;
class QToolButton;
class QVBoxLayout;
class TDataSetGrid;
class TDataSetTableModel;
class TGridFooter;
class TOperationRows;
class TPickListDelegate;

// "Máscara de operações": the record window of operation masks: the title and the grid of operations
// (nested in Items), with the job-type and job-resource pick lists. The rows, their pick lists and their
// rules are operation rows (Business.OperationRows, shared with the order editor), which also says where the
// mask's differ from the order's: the pick lists offer active rows only while the mask is being edited.
//
// Rules that are easy to miss:
// - The footer sums the setup and unitary seconds of the mask's rows as time texts (a sum beyond the
//   32-bit range shows as 0).
class TOperationMaskMainForm : public TMainDtoMultiRecordBaseForm
{
    Q_OBJECT

public:
    explicit TOperationMaskMainForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TOperationMaskMainForm")

    TObjectDataSet* odsItems() const { return FItems; }
    TDataSet* cdsJobTypes() const;
    TDataSet* cdsJobResources() const;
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
    void BuildTitle(QVBoxLayout* AContent);
    QHBoxLayout* NewOperationButtons(QWidget* AParent);
    QToolButton* NewOperationButton(QWidget* AParent, const char* AName, const QString& AText,
                                    QStyle::StandardPixmap AIcon, void (TOperationMaskMainForm::*AProc)());
    TDataSetGrid* NewOperationsGrid(QWidget* AParent);
    void UpdateDeleteState();
    void InsertOperation();
    void DeleteOperation();

    TObjectDataSet* FItems = nullptr;
    TOperationRows* FRows = nullptr;
    QLineEdit* FTitle = nullptr;
    TDataSetGrid* FGrid = nullptr;
    QToolButton* FInsertOperation = nullptr;
    QToolButton* FDeleteOperation = nullptr;
    TPickListDelegate* FJobTypeDelegate = nullptr;
    TPickListDelegate* FJobResourceDelegate = nullptr;
};
