#pragma once

#include <QString>

#include <stdexcept>

// Base of the HTTP layer's own exceptions. The message is kept as text and as UTF-8 for what().
class EHttpException : public std::runtime_error
{
public:
    explicit EHttpException(const QString& AMessage)
        : std::runtime_error(AMessage.toStdString()), FMessage(AMessage)
    {
    }
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// A transfer that did not complete: host not found, connection refused, time-out, connection cut, TLS
// failure, transfer aborted at shutdown. This is the one class the layer raises for transport failures;
// HTTP error statuses are never raised here.
class EHttpConnectionException : public EHttpException
{
public:
    EHttpConnectionException(int ACurlCode, const QString& AMessage) : EHttpException(AMessage), FCurlCode(ACurlCode)
    {
    }
    // The libcurl result code (CURLcode) of the failed transfer.
    int CurlCode() const { return FCurlCode; }
    // True when the transfer ran out of time (connect or inactivity time-out).
    bool IsTimeout() const;

private:
    int FCurlCode = 0;
};

// A request that cannot be sent as it stands (a header with line breaks, a URL that is not http or https).
class EHttpInvalidRequestException : public EHttpException
{
public:
    using EHttpException::EHttpException;
};

// A response body that was asked for as JSON and is not a JSON object or array.
class EHttpInvalidJsonException : public EHttpException
{
public:
    using EHttpException::EHttpException;
};
