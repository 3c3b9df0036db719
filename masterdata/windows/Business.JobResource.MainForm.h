#pragma once

#include "Business.MainDto.MultiRecord.BaseForm.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QVBoxLayout;
class TBaseLoadImageFrame;
class TDataSet;
class TDataSetGrid;
class TDropDownListDelegate;

// The job resources ("Recursos de trabalho"): name (required), picture, the job types it executes (one
// of them its main type) and the shifts it works, the reading code of its timesheets and whether the
// timesheet shows its operations queue; prints the list of the active resources.
//
// The two grids name their job types and shifts through drop-downs over pick-list datasets that hold
// every record, inactive ones included; a drop-down offers active records only while it is open, so the
// name of a linked inactive record still shows (struck out). Choosing a name runs the lookup by that
// name, which fills the link's id and inactive flag.
class TJobResourceMainForm : public TMainDtoMultiRecordBaseForm
{
    Q_OBJECT

public:
    explicit TJobResourceMainForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TJobResourceMainForm")

    QLineEdit* ctName() const { return FName; }
    QLineEdit* ctCode() const { return FCode; }
    QCheckBox* ctDisplayOperationsQueue() const { return FDisplayOperationsQueue; }
    TObjectDataSet* odsJobTypes() const { return FJobTypes; }
    TObjectDataSet* odsShifts() const { return FShifts; }
    TDataSet* cdsJobTypeList() const { return FJobTypeList; }
    TDataSet* cdsShiftList() const { return FShiftList; }
    TDataSetGrid* grdJobTypes() const { return FJobTypesGrid; }
    TDataSetGrid* grdShifts() const { return FShiftsGrid; }
    TDropDownListDelegate* JobTypeDropDown() const { return FJobTypeDropDown; }
    TDropDownListDelegate* ShiftDropDown() const { return FShiftDropDown; }
    TBaseLoadImageFrame* PictureFrame() const { return FPictureFrame; }
    QAction* acPrintList() const { return FPrintList; }

protected:
    void FormCreate() override;
    void LoadLookupRecords() override;

private:
    void DeclareDataSets();
    void BuildNameAndPicture(QVBoxLayout* AContent);
    void BuildLinkGrids(QVBoxLayout* AContent);
    void BuildTimesheetGroup(QVBoxLayout* AContent);

    QLineEdit* FName = nullptr;
    QLineEdit* FCode = nullptr;
    QCheckBox* FDisplayOperationsQueue = nullptr;
    QGroupBox* FPictureGroup = nullptr;
    TBaseLoadImageFrame* FPictureFrame = nullptr;
    TObjectDataSet* FJobTypes = nullptr;
    TObjectDataSet* FShifts = nullptr;
    TDataSet* FJobTypeList = nullptr;
    TDataSet* FShiftList = nullptr;
    TDataSetGrid* FJobTypesGrid = nullptr;
    TDataSetGrid* FShiftsGrid = nullptr;
    TDropDownListDelegate* FJobTypeDropDown = nullptr;
    TDropDownListDelegate* FShiftDropDown = nullptr;
    QAction* FPrintList = nullptr;
};
