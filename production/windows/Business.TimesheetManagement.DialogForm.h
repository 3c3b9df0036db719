#pragma once

#include "Base.DialogForm.h"
#include "Business.TimesheetManagement.Edit.Dto.h"

#include <QList>

#include <memory>

class QAction;
class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataSet;
class TDateEdit;
class TFieldLink;
class TTimeEdit;

// "Edição manual de apontamentos de horas": one timesheet, loaded by its slug as the dialog opens, whose
// start and finish (date and time of day) may be corrected, or which may be deleted after a question.
// Closes with OK after a successful save or delete; after a failure it stays open. The dialog checks
// nothing of the period itself: the server accepts or refuses the correction.
//
// Rules that are easy to miss:
// - Until the timesheet has arrived the editors, OK and "Apagar apontamento" stay disabled, and they stay
//   so after a failed load (the error dialog explains; there is no record to correct).
// - "Motivo de parada" shows only for a downtime; a timesheet of a finished operation cannot be deleted
//   (it can still be corrected).
// - The correction carries the date part of the date editor and the time part of the time editor; the
//   time travels to the second.
class TTimesheetManagementDialogForm : public TBaseDialogForm
{
    Q_OBJECT

public:
    TTimesheetManagementDialogForm(QWidget* AOwner, const QString& ATimesheetSlug);
    VW_CLASS_NAME("TTimesheetManagementDialogForm")

    QString TimesheetSlug() const { return FTimesheetSlug; }
    // Whether the load has ended, and whether a record arrived.
    bool IsLoadEnded() const { return FLoadEnded; }
    bool IsLoaded() const { return FLoaded; }

    // The correction from the current row (the dialog's slug; the empty finish of a running timesheet
    // gives 1899-12-30 00:00:00).
    std::unique_ptr<TTimesheetManagementEditDto> GetEditDto() const;

    void acOkExecute();
    void acDeleteExecute();

    TDataSet* cdsTimesheet() const { return FTimesheet; }
    QAction* acDelete() const { return FDelete; }
    QPushButton* btDelete() const { return FDeleteButton; }
    TDateEdit* edtStartDate() const { return FStartDate; }
    TTimeEdit* edtStartTime() const { return FStartTime; }
    TDateEdit* edtFinishDate() const { return FFinishDate; }
    TTimeEdit* edtFinishTime() const { return FFinishTime; }
    // Whether the row "Motivo de parada" is shown.
    bool IsJobDowntimeShown() const;
    QLineEdit* edtJobDowntimeTitle() const { return FDowntime; }
    QLabel* lblKindPicture() const { return FKindPicture; }
    QLabel* lblKindText() const { return FKindText; }
    QCheckBox* chkOperationFinished() const { return FFinished; }

protected:
    void FormCreate() override;

private:
    void LoadTimesheet();
    void SaveTimesheet();
    void DeleteTimesheet();
    void SetEditing(bool AEnabled, bool ACanDelete);

    QString FTimesheetSlug;
    TDataSet* FTimesheet = nullptr;
    QAction* FDelete = nullptr;
    QPushButton* FDeleteButton = nullptr;
    TDateEdit* FStartDate = nullptr;
    TTimeEdit* FStartTime = nullptr;
    TDateEdit* FFinishDate = nullptr;
    TTimeEdit* FFinishTime = nullptr;
    QFormLayout* FForm = nullptr;
    QList<TFieldLink*> FEditLinks;
    QLineEdit* FDowntime = nullptr;
    QLabel* FKindPicture = nullptr;
    QLabel* FKindText = nullptr;
    QCheckBox* FFinished = nullptr;
    bool FLoadEnded = false;
    bool FLoaded = false;
};
