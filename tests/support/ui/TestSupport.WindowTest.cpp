/*
 * Gives window tests their per-test setup and teardown, and helpers that wait on a condition, read
 * a label as drawn and list a dataset column. Each test starts with a new recorder and no recorded
 * exceptions.
 */
#include "TestSupport.WindowTest.h"

#include "Zo.DataSet.h"

#include <QDeadlineTimer>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

bool TWindowTestBase::WaitUntil(const std::function<bool()>& ACondition, int ATimeoutMs)
{
    QDeadlineTimer deadline(ATimeoutMs);
    while (!ACondition()) {
        // The condition is tested before the deadline, so one already met succeeds even with a
        // zero timeout.
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

QString TWindowTestBase::ShownText(const QLabel* ALabel)
{
    ALabel->ensurePolished();
    QString text = ALabel->text();
    const int room = ALabel->contentsRect().width() - 2 * ALabel->margin() - 2 * std::max(ALabel->indent(), 0);
    const QFontMetrics metrics = ALabel->fontMetrics();
    const bool right = ALabel->alignment() & Qt::AlignRight;
    // With room for three digits, "12345" becomes "345" when right-aligned and "123" otherwise.
    while (!text.isEmpty() && metrics.horizontalAdvance(text) > room)
        text = right ? text.mid(1) : text.chopped(1);
    return text;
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
        // The QPointer is null if the test already destroyed the window.
        if (window) {
            if (auto* form = qobject_cast<TBaseForm*>(window.data()))
                form->UnlockWaitForm();
            delete window.data();
        }
    }
    FWindows.clear();
    // Runs pending deleteLater calls now, while the recorder still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FRecorder.reset();
}
