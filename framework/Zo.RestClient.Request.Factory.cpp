/*
 * Assembles requests in layers: NewForAuthentication applies the container's defaults, New wraps
 * the after hook with session renewal, and the querying overload adds parameters on top. The
 * container is looked up on each call, so the exception of GetInstance reaches the caller when
 * there is none.
 */
#include "Zo.RestClient.Request.Factory.h"

#include "Zo.Querying.Consts.h"
#include "Zo.RestClient.Consts.h"
#include "Zo.RestClient.Container.Singleton.h"
#include "Zo.RestClient.Session.h"

THttpRequest TRestClientRequestFactory::New()
{
    THttpRequest request = NewForAuthentication();
    // The container's hook becomes the inner one. After a renewal the request is repeated with
    // that inner hook alone, so a second 401 starts no further renewal.
    request.OnAfterExecute(TRestSession::RenewingAfterExecute(request.GetOnAfterExecute()));
    return request;
}

THttpRequest TRestClientRequestFactory::NewForAuthentication()
{
    const std::shared_ptr<IRestClientContainer> container = TRestClientContainerSingleton::GetInstance();
    THttpRequest request;
    request.Timeout(TRestClientConsts::DefaultTimeout)
        .Accept(TRestClientConsts::DefaultAccept())
        .AcceptCharset(TRestClientConsts::DefaultAcceptCharset())
        .BaseURL(container->GetRestClientConfig()->GetBaseUrl())
        .AddHeader(TRestConsts::AcceptLanguageHeaderKey(), container->GetAcceptLanguage())
        .OnBeforeExecute(container->GetOnBeforeExecuteRequest())
        .OnAfterExecute(container->GetOnAfterExecuteRequest());
    const QString userAgent = container->GetUserAgent();
    if (!userAgent.isEmpty())
        request.UserAgent(userAgent);
    // Without a token no bearer is set, and the renewing hook then passes a 401 straight on.
    const QString token = container->GetAuthToken();
    if (!token.isEmpty())
        request.TokenBearer(token);
    return request;
}

THttpRequest TRestClientRequestFactory::New(const std::shared_ptr<IQuerying>& AQuerying)
{
    THttpRequest request = New();
    if (!AQuerying)
        return request;
    const QPair<QString, QString> params[] = {
        {TQueryingConsts::ConditionKeyTag(), AQuerying->BuildConditionParamValue()},
        {TQueryingConsts::PaginationKeyTag(), AQuerying->BuildPaginationParamValue()},
        {TQueryingConsts::SortKeyTag(), AQuerying->BuildSortParamValue()},
        {TQueryingConsts::OptionsKeyTag(), AQuerying->BuildOptionsParamValue()},
    };
    // Blank values add no parameter; the trimming serves the test only, the value itself is added
    // as built.
    for (const auto& [name, value] : params)
        if (!value.trimmed().isEmpty())
            request.AddParam(name, value);
    return request;
}
