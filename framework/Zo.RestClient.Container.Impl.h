/*
 * Holds what requests share: the token, the user agent, the language, two callbacks and the
 * configuration. The three texts can change at any time through their setters, while the callbacks
 * and the configuration are given once to the constructor.
 */
#pragma once

#include "Zo.RestClient.Container.Intf.h"

#include <QMutex>

class TRestClientContainer : public IRestClientContainer
{
public:
    TRestClientContainer(std::shared_ptr<IRestClientConfig> AConfig, TRequestCallbackOnBeforeExecute AOnBefore,
                         TRequestCallbackOnAfterExecute AOnAfter);

    QString GetAuthToken() const override;
    QString GetUserAgent() const override;
    QString GetAcceptLanguage() const override;
    TRequestCallbackOnBeforeExecute GetOnBeforeExecuteRequest() const override;
    TRequestCallbackOnAfterExecute GetOnAfterExecuteRequest() const override;
    std::shared_ptr<IRestClientConfig> GetRestClientConfig() const override;
    void SetAuthToken(const QString& AAuthToken) override;
    void SetUserAgent(const QString& AUserAgent) override;
    void SetAcceptLanguage(const QString& AAcceptLanguage) override;

private:
    // Written on the UI thread (start-up, login) while workers build requests.
    mutable QMutex FLock;
    // Empty until SetAuthToken is called, like the two texts below until their own setters run.
    QString FAuthToken;
    QString FUserAgent;
    QString FAcceptLanguage;
    TRequestCallbackOnBeforeExecute FOnBeforeExecuteRequest;
    TRequestCallbackOnAfterExecute FOnAfterExecuteRequest;
    // Shared with whoever created the container, not a private copy.
    std::shared_ptr<IRestClientConfig> FConfig;
};
