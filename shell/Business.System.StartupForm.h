#pragma once

#include "Base.StartupForm.h"

// The system's start-up window: after a login it refreshes the global-data cache in a fixed chain
// (profile, company, hour-cost tables, employee), each step started when the previous one ended, whatever
// its outcome, and closes with OK when the employee refresh has ended. The chain starts from an empty
// cache, so a refresh that fails leaves absent data, never the previous user's. While it runs the window
// stays locked; its steps hold a guard, so nothing runs on a window that is gone.
class TSystemStartupForm : public TBaseStartupForm
{
    Q_OBJECT

public:
    explicit TSystemStartupForm(QWidget* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TSystemStartupForm"); }

protected:
    void DoLoginSuccess() override;

private:
    void DoUpdateUserProfile();
    void DoUpdateEnterprise();
    void DoUpdateHouCostTable();
    void DoUpdateEmployee();
};
