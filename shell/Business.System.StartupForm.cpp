/*
 * Chains the data refreshes that follow a successful login. DoLoginSuccess starts with the
 * profile, and the first three DoUpdate methods hand UpdateGlobalData a callback that calls the
 * next one, so the order lives in those callbacks and a new step has to be spliced between two of
 * them.
 */
#include "Business.System.StartupForm.h"

#include "Business.Employee.Utils.h"
#include "Business.Enterprise.Utils.h"
#include "Business.GlobalData.h"
#include "Business.HourCostTable.Utils.h"
#include "Business.UserProfile.Utils.h"

#include <QPointer>

TSystemStartupForm::TSystemStartupForm(QWidget* AOwner) : TBaseStartupForm(AOwner)
{
    setObjectName(QStringLiteral("SystemStartupForm"));
}

void TSystemStartupForm::DoLoginSuccess()
{
    LockForLogin(true);
    ClearGlobalData();
    DoUpdateUserProfile();
}

void TSystemStartupForm::DoUpdateUserProfile()
{
    // QPointer turns null when the window is destroyed, so a late callback ends the chain here.
    QPointer<TSystemStartupForm> self(this);
    TUserProfileUtils::UpdateGlobalData([self] {
        if (self)
            self->DoUpdateEnterprise();
    });
}

void TSystemStartupForm::DoUpdateEnterprise()
{
    QPointer<TSystemStartupForm> self(this);
    TEnterpriseUtils::UpdateGlobalData([self] {
        if (self)
            self->DoUpdateHouCostTable();
    });
}

void TSystemStartupForm::DoUpdateHouCostTable()
{
    QPointer<TSystemStartupForm> self(this);
    THourCostTableUtils::UpdateGlobalData([self] {
        if (self)
            self->DoUpdateEmployee();
    });
}

void TSystemStartupForm::DoUpdateEmployee()
{
    QPointer<TSystemStartupForm> self(this);
    TEmployeeUtils::UpdateGlobalData([self] {
        if (!self)
            return;
        self->LockForLogin(false);
        self->SetModalResult(mrOk);
    });
}
