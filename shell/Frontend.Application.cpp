#include "Frontend.Application.h"

#include "Handlers.ExceptionHandler.h"

bool TFrontendApplication::notify(QObject* AReceiver, QEvent* AEvent)
{
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (...) {
        TExceptionHandler::OnHandleException(AReceiver, std::current_exception());
        return false;
    }
}
