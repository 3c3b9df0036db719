/*
 * Runs a task on a worker while a modal window holds the caller. ShowModal starts the task, enters
 * the window's loop and leaves it when the termination step calls Finish; only then is the window
 * deleted and a held failure handed on.
 */
#include "Zo.Dialogs.Progress.Impl.h"

#include "Zo.Async.h"
#include "Zo.Dialogs.ProgressForm.Impl.h"
#include "Zo.Widgets.Types.h"

#include <QPointer>
#include <QThread>

#include <atomic>

namespace {

std::atomic<int> GLingerTime{1000};

} // namespace

// A negative value gives 1000 again, while 0 is kept and means no wait: -1 gives 1000, 50 gives
// 50.
void TDialogsProgress::SetLingerTime(int AMilliseconds) { GLingerTime = AMilliseconds < 0 ? 1000 : AMilliseconds; }

int TDialogsProgress::LingerTime() { return GLingerTime; }

IDialogsProgress& TDialogsProgress::SetOnCancel(std::function<void()> AOnCancel)
{
    FOnCancel = std::move(AOnCancel);
    return *this;
}

void TDialogsProgress::ShowModal(TBackgroundTaskProc ABackgroudTask)
{
    auto* form = new TDialogsProgressForm(FConfig);
    if (FOnCancel)
        form->SetOnCancel(FOnCancel);
    QPointer<TDialogsProgressForm> guard(form);
    std::shared_ptr<IDialogsProgressForm> setters = form->Setters();
    // Read once, so a later SetLingerTime doesn't affect this run.
    const int linger = GLingerTime;
    // A failure is held until the window is gone, then handed to the tasks' default error handler.
    auto failure = std::make_shared<std::exception_ptr>();

    TAsync::New()
        ->SetOnExecute([task = std::move(ABackgroudTask), setters, linger] {
            if (task)
                task(setters);
            // Reached only when the task returns normally; an exception skips the wait and the
            // window can close sooner.
            QThread::msleep(static_cast<unsigned long>(linger));
        })
        ->SetOnTerminate([guard](bool) {
            if (guard)
                guard->Finish(mrOk);
        })
        ->SetOnInterceptExceptionHandle([failure](const std::exception_ptr& AException, bool& AContinue) {
            *failure = AException;
            AContinue = false;
        })
        ->Execute();

    // Returns at once when Finish has already been called.
    form->RunModal();
    // The window has no parent, so it is deleted here. Deleting through the guard does nothing if
    // it is already gone.
    delete guard.data();

    if (*failure) {
        const TAsyncExceptionHandleProc handler = TAsyncContainerSingleton::GetInstance()->GetOnExceptionHandle();
        if (handler)
            handler(*failure);
    }
}

std::shared_ptr<IDialogsProgress> TDialogsProgressFactory::New(const TDialogsConfig& AConfig)
{
    return std::make_shared<TDialogsProgress>(AConfig);
}
