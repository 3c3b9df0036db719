/*
 * Guards the values that requests are built from with one mutex. Each getter returns a copy made
 * under the lock, so a reader never sees a half-written string, but two getter calls in a row may
 * straddle a change.
 */
#include "Zo.RestClient.Container.Impl.h"

// Stores the configuration unchecked; the factory validates it beforehand.
TRestClientContainer::TRestClientContainer(std::shared_ptr<IRestClientConfig> AConfig,
                                           TRequestCallbackOnBeforeExecute AOnBefore,
                                           TRequestCallbackOnAfterExecute AOnAfter)
    : FOnBeforeExecuteRequest(std::move(AOnBefore)),
      FOnAfterExecuteRequest(std::move(AOnAfter)),
      FConfig(std::move(AConfig))
{}

QString TRestClientContainer::GetAuthToken() const
{
    QMutexLocker lock(&FLock);
    return FAuthToken;
}

QString TRestClientContainer::GetUserAgent() const
{
    QMutexLocker lock(&FLock);
    return FUserAgent;
}

QString TRestClientContainer::GetAcceptLanguage() const
{
    QMutexLocker lock(&FLock);
    return FAcceptLanguage;
}

TRequestCallbackOnBeforeExecute TRestClientContainer::GetOnBeforeExecuteRequest() const
{
    QMutexLocker lock(&FLock);
    // The copy is returned and the lock released before the caller runs the callback, so the
    // callback may itself use this container.
    return FOnBeforeExecuteRequest;
}

TRequestCallbackOnAfterExecute TRestClientContainer::GetOnAfterExecuteRequest() const
{
    QMutexLocker lock(&FLock);
    return FOnAfterExecuteRequest;
}

std::shared_ptr<IRestClientConfig> TRestClientContainer::GetRestClientConfig() const
{
    QMutexLocker lock(&FLock);
    // The lock covers the pointer only; the configuration behind it is shared, and its later
    // changes are seen here.
    return FConfig;
}

void TRestClientContainer::SetAuthToken(const QString& AAuthToken)
{
    QMutexLocker lock(&FLock);
    FAuthToken = AAuthToken;
}

void TRestClientContainer::SetUserAgent(const QString& AUserAgent)
{
    QMutexLocker lock(&FLock);
    FUserAgent = AUserAgent;
}

void TRestClientContainer::SetAcceptLanguage(const QString& AAcceptLanguage)
{
    QMutexLocker lock(&FLock);
    FAcceptLanguage = AAcceptLanguage;
}
