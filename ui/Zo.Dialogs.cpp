/*
 * Gives the program one entry point for its dialogs and for errors that nobody else caught. Build
 * stores the configuration and the exception procedure in the container singleton; each New
 * function reads the configuration from there and passes it to the matching factory. Errors from
 * Protect and from dataset controls meet in HandleException, which calls the stored procedure or
 * writes to the log.
 */
#include "Zo.Dialogs.h"

#include "Zo.Dialogs.Message.Impl.h"
#include "Zo.Dialogs.Progress.Impl.h"
#include "Zo.Dialogs.Snackbar.Impl.h"
#include "Zo.Dialogs.Wait.Impl.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Functions.h"

#include <QCoreApplication>

#include <QtDebug>

namespace {

TDialogsConfig Config() { return TDialogsContainerSingleton::GetInstance()->GetConfig(); }

// A dataset's controls that raised when turned on again at the end of a scope: the error dialog shows once
// the work at hand is back in the event loop, not from inside the scope's end.
void PostControlsError(const std::exception_ptr& AError)
{
    // Without an application object there is no event loop to post to, so the error is handled at
    // once.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        TDialogs::HandleException(AError);
        return;
    }
    // The lambda's copy of the pointer keeps the exception alive until the queued call runs, in
    // the application object's thread.
    QMetaObject::invokeMethod(
        app, [AError] { TDialogs::HandleException(AError); }, Qt::QueuedConnection);
}

} // namespace

std::shared_ptr<IDialogsContainer> TDialogsBuilder::Build(const TDialogsConfig& ADialogsConfig,
                                                          TDialogsExceptionProc AOnExceptionHandle)
{
    TDataSetControlsOff::SetErrorHandler(&PostControlsError);
    return TDialogsContainerSingleton::CreateInstance(ADialogsConfig, std::move(AOnExceptionHandle));
}

std::shared_ptr<IDialogsMessage> TDialogs::NewInfo()
{
    return TDialogsMessageFactory::New(Config(), TDialogsKindEnum::Information);
}

std::shared_ptr<IDialogsMessage> TDialogs::NewError()
{
    return TDialogsMessageFactory::New(Config(), TDialogsKindEnum::Error);
}

std::shared_ptr<IDialogsMessage> TDialogs::NewWarning()
{
    return TDialogsMessageFactory::New(Config(), TDialogsKindEnum::Warning);
}

std::shared_ptr<IDialogsMessage> TDialogs::NewQuestion()
{
    return TDialogsMessageFactory::New(Config(), TDialogsKindEnum::Question);
}

std::shared_ptr<IDialogsProgress> TDialogs::NewProgress() { return TDialogsProgressFactory::New(Config()); }

std::shared_ptr<IDialogsSnackbar> TDialogs::NewSnackbar() { return TDialogsSnackbarFactory::New(Config()); }

std::shared_ptr<IDialogsWait> TDialogs::NewWait(QWidget* AOwner) { return TDialogsWaitFactory::New(AOwner, Config()); }

void TDialogs::HandleException(const std::exception_ptr& AException)
{
    if (!AException)
        return;
    TDialogsExceptionProc handler;
    // Asked first so that an error raised before Build still reaches the log.
    if (TDialogsContainerSingleton::Instantiated())
        handler = TDialogsContainerSingleton::GetInstance()->GetOnExceptionHandle();
    if (handler) {
        try {
            handler(AException);
            return;
        } catch (...) {
            // A failure of the handler is logged here and does not leave the function; control
            // then goes on to log the original exception too.
            qCritical("The exception handler raised: %s", qUtf8Printable(DescribeException(std::current_exception())));
        }
    }
    qCritical("Unhandled exception: %s", qUtf8Printable(DescribeException(AException)));
}

// Runs the work and turns any exception into a false result after handling it, so callers learn of
// a failure only from the return value. An empty function counts as success.
bool TDialogs::Protect(const std::function<void()>& AWork)
{
    try {
        if (AWork)
            AWork();
        return true;
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}
