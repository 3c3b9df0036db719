#include "TestSupport.WindowTest.h"

#include <QDeadlineTimer>

bool TWindowTestBase::WaitUntil(const std::function<bool()>& ACondition, int ATimeoutMs)
{
    QDeadlineTimer deadline(ATimeoutMs);
    while (!ACondition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

void TWindowTestBase::init()
{
    FRecorder = std::make_unique<TDialogRecorder>();
    TUiTestEnvironment::ClearHandledExceptions();
}

void TWindowTestBase::cleanup()
{
    for (const QPointer<QWidget>& window : FWindows) {
        if (window) {
            if (auto* form = qobject_cast<TBaseForm*>(window.data()))
                form->UnlockWaitForm();
            delete window.data();
        }
    }
    FWindows.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FRecorder.reset();
}
