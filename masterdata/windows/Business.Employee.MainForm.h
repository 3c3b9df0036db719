#pragma once

#include "Base.DataForm.Services.h"
#include "Business.MainDto.MultiRecord.BaseForm.h"

class IQuerying;
class QAction;
class QCheckBox;
class QLineEdit;
class TBaseLoadImageFrame;

// The employee window ("Colaboradores"): names, avatar, e-mail, user name, reading code and the three
// rights, with "Recursos" (the job resources the employee works on) and "Senha" (a new password) offered
// only while a record is browsed, and the printed list of the active employees.
//
// The user name follows the e-mail: when the e-mail is validated while a record is edited, a blank user name
// becomes the part of the address before its first at sign (empty when it holds none); a blank and invalid
// address leaves it alone, and a user name already there is never changed.
class TEmployeeMainForm : public TMainDtoMultiRecordBaseForm
{
    Q_OBJECT

public:
    explicit TEmployeeMainForm(QWidget* AOwner = nullptr);
    ~TEmployeeMainForm() override;
    VW_CLASS_NAME("TEmployeeMainForm")

    // The employee whose Id is 1 is the tenant's built-in administrator record: the printed list leaves it
    // out, as it leaves out inactive employees.
    static constexpr int BuiltInEmployeeId = 1;
    // The text before the first at sign; empty without one.
    static QString UserNameFromEmail(const QString& AEmail);
    // The query of the printed list: Inactive = false AND Id <> 1.
    static std::shared_ptr<IQuerying> NewPrintListQuery();
    // The data of the printed list: the employees of that query (worker thread).
    static TReportData PrintListData();

    QLineEdit* ctFirstName() const { return FFirstName; }
    QLineEdit* ctLastName() const { return FLastName; }
    QLineEdit* ctNickName() const { return FNickName; }
    QLineEdit* ctEmail() const { return FEmail; }
    QLineEdit* ctUsername() const { return FUsername; }
    QLineEdit* ctCode() const { return FCode; }
    QCheckBox* ctManagesTimeSheet() const { return FManagesTimeSheet; }
    QCheckBox* ctExecutesTimeSheet() const { return FExecutesTimeSheet; }
    QCheckBox* ctManagesCosts() const { return FManagesCosts; }
    TBaseLoadImageFrame* frmAvatar() const { return FAvatar; }
    QAction* acJobResources() const { return FJobResources; }
    QAction* acPassword() const { return FPassword; }
    QAction* acPrintList() const { return FPrintList; }

    void acJobResourcesExecute();
    void acPasswordExecute();

protected:
    void FormCreate() override;
    void UpdateActionsState(TDataSetState AState) override;

private:
    void FillUserNameFromEmail();

    QLineEdit* FFirstName = nullptr;
    QLineEdit* FLastName = nullptr;
    QLineEdit* FNickName = nullptr;
    QLineEdit* FEmail = nullptr;
    QLineEdit* FUsername = nullptr;
    QLineEdit* FCode = nullptr;
    QCheckBox* FManagesTimeSheet = nullptr;
    QCheckBox* FExecutesTimeSheet = nullptr;
    QCheckBox* FManagesCosts = nullptr;
    QWidget* FAvatarGroup = nullptr;
    TBaseLoadImageFrame* FAvatar = nullptr;
    QAction* FJobResources = nullptr;
    QAction* FPassword = nullptr;
    QAction* FPrintList = nullptr;
};
