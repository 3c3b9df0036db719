#include "Handlers.RequestHandler.h"

#include "Frontend.Msgs.h"
#include "Zo.Dialogs.Exceptions.h"
#include "Zo.Http.Request.h"
#include "Zo.Json.Utils.h"
#include "Zo.Rest.Message.h"
#include "Zo.RestClient.Exceptions.h"

#include <QUrl>

namespace {

// The first AMaxChars characters of a body, decoded from at most four bytes per character: never a copy of
// the whole body.
QString BodyHead(const QByteArray& ABody, qsizetype AMaxChars, bool* ACut)
{
    const QByteArray head = ABody.left(AMaxChars * 4);
    QString text = QString::fromUtf8(head);
    *ACut = head.size() < ABody.size() || text.size() > AMaxChars;
    if (text.size() > AMaxChars)
        text.truncate(AMaxChars);
    return text;
}

// The server moved the request elsewhere: the HTTP layer follows no redirect (a token must never reach
// another host), so the request did not happen where it was sent.
[[noreturn]] void RaiseRedirect(const THttpRequest& ARequest, const THttpResponse& AResponse)
{
    const int status = AResponse.StatusCode();
    const QString location = AResponse.Header(QStringLiteral("Location")).trimmed();
    QString target;
    if (location.isEmpty())
        target = QStringLiteral("without a Location header");
    else {
        const QString host = QUrl(location).host();
        target = host.isEmpty() ? QStringLiteral("to another address on the same host")
                                : QStringLiteral("to the host %1").arg(host.left(255));
    }
    TRestMessage message;
    message.SetErrorClass(QStringLiteral("EHttpRedirectException"));
    message.SetErrorDetails(
        QStringLiteral("The server answered %1 %2; redirects are not followed.").arg(status).arg(target));
    message.SetHttpStatus(status);
    message.SetHttpMethod(THttpRequest::MethodName(ARequest.GetMethod()));
    message.SetHttpResource(ARequest.GetResource());
    throw ERestClientRequestException(message, status);
}

} // namespace

void TRequestHandler::OnBeforeExecute(THttpRequest& ARequest) { ARequest.RaiseExceptionOn500(false); }

void TRequestHandler::OnAfterExecute(THttpRequest& ARequest, THttpResponse& AResponse)
{
    const int status = AResponse.StatusCode();
    if (status >= 300 && status < 400)
        RaiseRedirect(ARequest, AResponse);
    if (status < 400)
        return;

    const QByteArray& body = AResponse.RawBytes();
    // A body too large for the server (an attachment): said plainly, whatever the server wrote with it.
    if (status == 413) {
        bool cut = false;
        QString shown = BodyHead(body, MaxResponseDetails, &cut);
        if (cut)
            shown += QChar(0x2026);
        throw EDialogException(TFrontendMsgs::FileTooLargeForServer())
            .AddDetails(QStringLiteral("Server response: %1").arg(shown));
    }
    {
        TRestMessage message;
        bool loaded = false;
        try {
            TJsonUtils::LoadObjectFromUtf8(message, body);
            loaded = true;
        } catch (const Exception&) {
        }
        if (loaded)
            throw ERestClientRequestException(message, status);
    }
    if (status == 503 || status == 504)
        throw EDialogException(TFrontendMsgs::ServersInMaintenance());

    bool cut = false;
    QString shown = BodyHead(body, MaxResponseDetails, &cut);
    if (cut)
        shown += QChar(0x2026);
    throw EDialogException(TFrontendMsgs::InvalidServerResponse())
        .AddDetails(QStringLiteral("Server response: %1").arg(shown));
}
