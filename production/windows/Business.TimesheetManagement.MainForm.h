#pragma once

#include "Base.MdiChildForm.h"
#include "Zo.DateTime.h"

#include <QVariant>

#include <functional>

#include <memory>

class IQuerying;
class QAction;
class QComboBox;
class QGroupBox;
class TDateEdit;
class QLineEdit;
class QMenu;
class QSpinBox;
class TDataSet;
class TManagementGrid;
class TObjectDataSet;

// The filters of timesheet management as they stood on the screen when a load began. An empty date is a
// day count that IsEmptyDate calls empty; an id of 0 is "Todos" (no order chosen).
struct TTimesheetManagementFilter
{
    TDateTime StartDate;
    TDateTime EndDate;
    int EmployeeId = 0;
    int JobResourceId = 0;
    int JobTypeId = 0;
    int JobDowntimeId = 0;
    int ProdOrdId = 0;
};

// "Gerenciamento de horas": the timesheets of a period, filtered by employee, job resource, job type,
// downtime reason and order, in one banded read-only grid with a row colour per kind and the total time in
// the footer; a timesheet is corrected or deleted in TTimesheetManagementDialogForm, after which only its
// row is read again (a 404 then removes it without a word).
//
// Rules that are easy to miss:
// - The period opens one calendar month back to today. The start date is checked first, then the end
//   date, then the span: more than 60 whole days is refused (60 passes; reversed dates pass), before any
//   lock or request. The end criterion is on the finish, at the end date's 23:59:59.999.
// - The four filter lists load side by side without an overlay; each begins with "Todos" (Id 0), to which
//   its combo box returns after the load (also after a failure) and when it is left empty.
// - The query carries the criteria only: no sort, no paging, and no "options" parameter.
// - Correcting and deleting are offered only to an employee with ManagesTimeSheet (checked on every show);
//   the server authorises them too.
class TTimesheetManagementMainForm : public TBaseMdiChildForm
{
    Q_OBJECT

public:
    explicit TTimesheetManagementMainForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TTimesheetManagementMainForm")

    // The filters now (UI thread).
    TTimesheetManagementFilter CaptureFilter() const;
    // The query of a filter; raises EDialogException with the period's messages.
    static std::shared_ptr<IQuerying> BuildQuerying(const TTimesheetManagementFilter& AFilter);
    // The footer's total: SecondsToTimeText of the sum, 0 when it is not a number.
    static QString TotalTimeText(const QVariant& ASum);
    // The start date a window opens with, one calendar month before the day (the day clamped to the month).
    static QDate DefaultStartDate(const QDate& AToday);
    // Whether the logged-in employee may correct and delete timesheets.
    static bool ManagesTimesheets();

    TDateEdit* edtStartDate() const { return FStartDate; }
    TDateEdit* edtEndDate() const { return FEndDate; }
    QComboBox* cbxEmployee() const { return FEmployee; }
    QComboBox* cbxJobResource() const { return FJobResource; }
    QComboBox* cbxJobType() const { return FJobType; }
    QComboBox* cbxJobDowntime() const { return FJobDowntime; }
    QSpinBox* edtProdOrdId() const { return FProdOrdId; }
    QLineEdit* edtProdOrdTitle() const { return FProdOrdTitle; }
    TDataSet* cdsTimesheet() const { return FTimesheets; }
    TDataSet* cdsEmployee() const { return FEmployees; }
    TDataSet* cdsJobResource() const { return FJobResources; }
    TDataSet* cdsJobType() const { return FJobTypes; }
    TDataSet* cdsJobDowntime() const { return FJobDowntimes; }
    TObjectDataSet* odsProdOrdFilter() const { return FProdOrdFilter; }
    TManagementGrid* grdRecords() const { return FGrid; }
    QMenu* pmRecords() const { return FPopup; }
    QAction* acLoad() const { return FLoad; }
    QAction* acEdit() const { return FEdit; }

    // The filter lists loaded so far (four once every load has ended, successful or not).
    int FilterLoadsEnded() const { return FFilterLoadsEnded; }

    // Runs the correction dialog of the current row modally and returns its modal result; a test puts a
    // stand-in here (none: the real dialog).
    static std::function<int(QWidget* AOwner, const QString& ATimesheetSlug)> EditDialogRunner;

    void acLoadExecute();
    void acEditExecute();
    // Reads the current row again by its slug (after a correction or a delete).
    void RefreshCurrentTimesheet();
    // A filter combo box left empty returns to "Todos".
    void OnFilterControlExit(QComboBox* ACombo);

protected:
    void FormCreate() override;
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    template <class T>
    void LoadFilter(TDataSet* ADataSet, QComboBox* ACombo, const QString& ATextField);
    void FillCombo(TDataSet* ADataSet, QComboBox* ACombo, const QString& ATextField);
    void DeclareDataSets();
    void BuildLayout();
    QGroupBox* BuildFilters();
    QWidget* BuildLegend();
    void BuildGrid();
    void BuildRowActions();
    void ApplyRights();

    TDateEdit* FStartDate = nullptr;
    TDateEdit* FEndDate = nullptr;
    QComboBox* FEmployee = nullptr;
    QComboBox* FJobResource = nullptr;
    QComboBox* FJobType = nullptr;
    QComboBox* FJobDowntime = nullptr;
    QSpinBox* FProdOrdId = nullptr;
    QLineEdit* FProdOrdTitle = nullptr;
    TDataSet* FTimesheets = nullptr;
    TDataSet* FEmployees = nullptr;
    TDataSet* FJobResources = nullptr;
    TDataSet* FJobTypes = nullptr;
    TDataSet* FJobDowntimes = nullptr;
    TObjectDataSet* FProdOrdFilter = nullptr;
    TManagementGrid* FGrid = nullptr;
    QMenu* FPopup = nullptr;
    QAction* FLoad = nullptr;
    QAction* FEdit = nullptr;
    int FFilterLoadsEnded = 0;
};
