/*
 * Wraps event delivery in a catch-all and keeps one process-wide termination flag, which is only
 * stored and read here; acting on it is left to the callers.
 */
#include "Frontend.Application.h"

#include "Handlers.ExceptionHandler.h"

#include <atomic>

namespace {

std::atomic<bool> GTerminateRequested{false};

} // namespace

bool TFrontendApplication::notify(QObject* AReceiver, QEvent* AEvent)
{
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (...) {
        TExceptionHandler::OnHandleException(AReceiver, std::current_exception());
        // Reports the event as not handled, since its handler did not finish.
        return false;
    }
}

void TFrontendApplication::RequestTerminate() { GTerminateRequested = true; }

bool TFrontendApplication::TerminateRequested() { return GTerminateRequested; }

void TFrontendApplication::ResetTerminateRequest() { GTerminateRequested = false; }
