#include "Handlers.RequestHandler.h"

#include "Frontend.Msgs.h"
#include "Zo.Dialogs.Exceptions.h"
#include "Zo.Http.Request.h"
#include "Zo.Rest.Message.h"
#include "Zo.RestClient.Exceptions.h"

void TRequestHandler::OnBeforeExecute(THttpRequest& ARequest) { ARequest.RaiseExceptionOn500(false); }

void TRequestHandler::OnAfterExecute(THttpRequest&, THttpResponse& AResponse)
{
    const int status = AResponse.StatusCode();
    if (status < 400)
        return;

    const QString body = AResponse.Content();
    {
        TRestMessage message;
        if (message.TryLoadFromString(body))
            throw ERestClientRequestException(message, status);
    }
    if (status == 503 || status == 504)
        throw EDialogException(TFrontendMsgs::ServersInMaintenance());

    QString shown = body;
    if (shown.size() > MaxResponseDetails)
        shown = shown.left(MaxResponseDetails) + QChar(0x2026);
    throw EDialogException(TFrontendMsgs::InvalidServerResponse())
        .AddDetails(QStringLiteral("Server response: %1").arg(shown));
}
