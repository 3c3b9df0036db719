#pragma once

#include "Base.Form.h"
#include "TestSupport.DialogRecorder.h"
#include "TestSupport.UiEnvironment.h"

#include <QApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

class QLabel;
class TDataSet;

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
            (void)QTest::qWaitForWindowExposed(form, WaitDeadlineMs);
        return form;
    }
    // Tracks a window made elsewhere, so it is destroyed after the test.
    void TrackWindow(QWidget* AWindow) { FWindows.append(AWindow); }

    TDialogRecorder& Dialogs() { return *FRecorder; }

    // How long a wait for a state gives it unless told otherwise: far above what a step takes on a loaded
    // machine (two busy cores, sanitizers). A wait ends as soon as its state is there.
    static constexpr int WaitDeadlineMs = 60000;

    // Spins the event loop until the condition holds or the time is up; whether it holds.
    static bool WaitUntil(const std::function<bool()>& ACondition, int ATimeoutMs = WaitDeadlineMs);

    // The first visible top-level window of class T; null when none is shown.
    template <class T>
    static T* FindTopLevel()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<T*>(widget); form && form->isVisible())
                return form;
        return nullptr;
    }

    // Runs AStep on the dialog of class T once it is shown modally (from inside its modal loop).
    template <class T>
    static void WhenShown(std::function<void(T*)> AStep)
    {
        auto* timer = new QTimer(qApp);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, AStep] {
            T* dialog = FindTopLevel<T>();
            if (!dialog || !dialog->IsModalRunning())
                return;
            timer->stop();
            timer->deleteLater();
            AStep(dialog);
        });
        timer->start();
    }

    // What a one-line label shows of its text at its present size: the whole text when it fits its
    // contents, else the characters that its alignment leaves inside (the leading ones cut off for a
    // right-aligned label, the trailing ones for the others).
    static QString ShownText(const QLabel* ALabel);

    // The texts of one field over the dataset's rows, in row order.
    static QStringList Column(TDataSet* ADataSet, const char* AField);

protected slots:
    void init();
    void cleanup();

private:
    QList<QPointer<QWidget>> FWindows;
    std::unique_ptr<TDialogRecorder> FRecorder;
};
