#include "TestSupport.WindowTest.h"

#include "Zo.DataSet.h"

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

QStringList TWindowTestBase::Column(TDataSet* ADataSet, const char* AField)
{
    QStringList values;
    for (int i = 0; i < ADataSet->RecordCount(); ++i)
        values.append(ADataSet->RowAt(i).AsString(QLatin1String(AField)));
    return values;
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
