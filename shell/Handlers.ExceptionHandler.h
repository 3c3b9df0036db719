#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QObject;

// Receives the content and details texts of a classified exception.
using TOnHandleExceptionProc = std::function<void(const QString& AContent, const QString& ADetails)>;

// The central exception handler: classifies an exception and shows one error dialog with its content
// and technical details ("Detalhes técnicos"). Classification, the first that matches:
// 1. ERestClientRequestException: business ("EBusinessException") and data-layer ("eorm...") errors show
//    the server's messages (one alone, several as a list under a heading) with the error code and the
//    request id as details; other server errors show the unexpected-error text with
//    "<ErrorClass>: <ErrorDetails>";
// 2. EDialogException: its message and details;
// 3. a connection failure (the HTTP layer's transport exception, or a name or message that tells of a
//    time-out or a refused connection): the connection text, the message as details; an answer stopped
//    at the HTTP layer's size limit shows the invalid-response text instead;
// 4. anything else: the unexpected-error text, the message as details.
// Server texts are shown as plain text.
class TExceptionHandler
{
public:
    // Classifies the exception and calls the procedure once with content and details.
    TExceptionHandler(const std::exception_ptr& AException, const TOnHandleExceptionProc& AHandleProc);

    static std::shared_ptr<TExceptionHandler> New(const std::exception_ptr& AException,
                                                  const TOnHandleExceptionProc& AHandleProc);

    // The application's exception event.
    static void OnHandleException(QObject* ASender, const std::exception_ptr& AException);
    // Shows the error dialog of the exception (UI thread; from another thread the call is posted there).
    // The default error handler of background tasks and the exception handler of the dialogs. One error
    // dialog shows at a time: an exception that arrives while one is showing waits, in order, and its
    // dialog shows when the earlier ones closed. At most MaxPendingErrors wait; beyond them (a storm of
    // errors) the texts go to standard error. Without dialogs (no widget application) everything goes
    // there.
    static void OnHandleException(const std::exception_ptr& AException);
    static constexpr int MaxPendingErrors = 10;

    // The texts of the classification, without showing anything.
    static void Classify(const std::exception_ptr& AException, QString& AContent, QString& ADetails);
    // Whether an exception's class name and message tell of a failed connection.
    static bool IsConnectionFailure(const QString& AClassName, const QString& AMessage);

    const QString& Content() const { return FContent; }
    const QString& Details() const { return FDetails; }

private:
    QString FContent;
    QString FDetails;
};
