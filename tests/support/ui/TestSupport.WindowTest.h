#pragma once

#include "Base.Form.h"
#include "TestSupport.DialogRecorder.h"
#include "TestSupport.UiEnvironment.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTest>

#include <functional>

// The base of tests that open real windows: windows made through OpenWindow are built by their
// construction sequence, shown and exposed, and destroyed after each test; message dialogs are recorded
// and answered (Dialogs()); exceptions that reached the central procedure are cleared before each test.
class TWindowTestBase : public QObject
{
    Q_OBJECT

public:
    template <typename T, typename... TArgs>
    T* OpenWindow(TArgs&&... AArgs)
    {
        T* form = TBaseForm::Create<T>(std::forward<TArgs>(AArgs)...);
        FWindows.append(form);
        form->show();
        if (form->isWindow())
            (void)QTest::qWaitForWindowExposed(form);
        return form;
    }
    // Tracks a window made elsewhere, so it is destroyed after the test.
    void TrackWindow(QWidget* AWindow) { FWindows.append(AWindow); }

    TDialogRecorder& Dialogs() { return *FRecorder; }

    // Spins the event loop until the condition holds or the time is up; whether it holds.
    static bool WaitUntil(const std::function<bool()>& ACondition, int ATimeoutMs = 5000);

protected slots:
    void init();
    void cleanup();

private:
    QList<QPointer<QWidget>> FWindows;
    std::unique_ptr<TDialogRecorder> FRecorder;
};
