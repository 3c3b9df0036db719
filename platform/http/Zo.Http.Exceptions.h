#pragma once

#include "Zo.Exception.h"

// Base of the HTTP layer's own exceptions.
ZO_DECLARE_EXCEPTION(EHttpException, Exception);

// A transfer that did not complete: host not found, connection refused, time-out, connection cut, TLS
// failure, transfer aborted at shutdown. This is the one class the layer raises for transport failures;
// HTTP error statuses are never raised here.
class EHttpConnectionException : public EHttpException
{
public:
    EHttpConnectionException(int ACurlCode, const QString& AMessage, bool AAnswerTooLarge = false)
        : EHttpException(AMessage), FCurlCode(ACurlCode), FAnswerTooLarge(AAnswerTooLarge)
    {}
    QString ClassName() const override { return QStringLiteral("EHttpConnectionException"); }
    // The libcurl result code (CURLcode) of the failed transfer.
    int CurlCode() const { return FCurlCode; }
    // True when the transfer ran out of time (connect or inactivity time-out).
    bool IsTimeout() const;
    // True when the transfer was stopped because the answer passed the request's size limit.
    bool IsAnswerTooLarge() const { return FAnswerTooLarge; }

    // The text of a transfer stopped at the size limit.
    static QString AnswerTooLargeText();

private:
    int FCurlCode = 0;
    bool FAnswerTooLarge = false;
};

// A request that cannot be sent as it stands (a header with line breaks, a URL that is not http or https).
ZO_DECLARE_EXCEPTION(EHttpInvalidRequestException, EHttpException);

// A response body that was asked for as JSON and is not a JSON object or array.
ZO_DECLARE_EXCEPTION(EHttpInvalidJsonException, EHttpException);
