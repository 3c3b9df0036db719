#pragma once

#include "Zo.Exception.h"
#include "Zo.Rest.Message.h"

#include <memory>

ZO_DECLARE_EXCEPTION(ERestClientException, Exception);
// A configuration that cannot address a server (no server, bad port, bad tenant).
ZO_DECLARE_EXCEPTION(ERestClientInvalidConfigException, ERestClientException);

// A request that failed with a readable error body. The exception keeps its own copy of the message; its
// text is the body's ErrorDetails. When the body does not state the HTTP status, the status of the
// response is taken, so a missing record is always recognised by HttpStatus 404.
class ERestClientRequestException : public ERestClientException
{
public:
    explicit ERestClientRequestException(const TRestMessage& ARestMessage, int AResponseStatus = 0);
    QString ClassName() const override { return QStringLiteral("ERestClientRequestException"); }

    const TRestMessage& RestMessage() const { return *FRestMessage; }
    // True for a record that does not exist (HttpStatus 404).
    bool IsNotFound() const;

private:
    std::shared_ptr<const TRestMessage> FRestMessage;
};
