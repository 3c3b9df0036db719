/*
 * Declares the abstract store of request defaults that the request factory reads for each request
 * it builds. A value set here therefore reaches requests created afterwards, while one already
 * built keeps the token it was given. The configuration is handed out as a shared pointer, so it
 * stays alive for whoever holds it.
 */
#pragma once

#include "Zo.Http.Request.h"
#include "Zo.RestClient.Config.Intf.h"

#include <memory>

using TRequestCallbackOnBeforeExecute = THttpRequest::TOnBeforeExecute;
using TRequestCallbackOnAfterExecute = THttpRequest::TOnAfterExecute;

// The process-wide request defaults: token, user agent, accept-language (never set), the two request
// hooks and the server configuration.
class IRestClientContainer
{
public:
    virtual ~IRestClientContainer() = default;
    virtual QString GetAuthToken() const = 0;
    virtual QString GetUserAgent() const = 0;
    virtual QString GetAcceptLanguage() const = 0;
    virtual TRequestCallbackOnBeforeExecute GetOnBeforeExecuteRequest() const = 0;
    virtual TRequestCallbackOnAfterExecute GetOnAfterExecuteRequest() const = 0;
    virtual std::shared_ptr<IRestClientConfig> GetRestClientConfig() const = 0;
    virtual void SetAuthToken(const QString& AAuthToken) = 0;
    virtual void SetUserAgent(const QString& AUserAgent) = 0;
    virtual void SetAcceptLanguage(const QString& AAcceptLanguage) = 0;
};
