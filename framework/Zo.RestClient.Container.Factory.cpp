/*
 * Checks a configuration and builds a container around it, so that no container leaves New with a
 * configuration that failed the checks. Validate stops at the first problem, in the order server,
 * port, tenant, and reads through the interface, so it holds for other implementations of it too.
 */
#include "Zo.RestClient.Container.Factory.h"

#include "Zo.RestClient.Consts.h"
#include "Zo.RestClient.Container.Impl.h"
#include "Zo.RestClient.Exceptions.h"
#include "Zo.RestClient.Functions.h"

void TRestClientContainerFactory::Validate(const std::shared_ptr<IRestClientConfig>& AConfig)
{
    if (!AConfig)
        TRestClientFunctions::RefuseConfig(QStringLiteral("no server address specified."));
    const QString server = AConfig->GetServer().trimmed();
    if (server.isEmpty())
        TRestClientFunctions::RefuseConfig(QStringLiteral("no server address specified."));
    // The server is a host name or an address: a scheme, user, port or path in it would let the text
    // send the login somewhere else.
    if (!TRestClientFunctions::IsValidServer(server))
        TRestClientFunctions::RefuseConfig(
            QStringLiteral("invalid server address \"%1\" (a host name or an IP address only).").arg(server));
    // TRestClientConfig has already replaced a stored 0 with the protocol's default, so the port
    // tested is the one the URL will use.
    const int port = AConfig->GetPort();
    if (port < 1)
        TRestClientFunctions::RefuseConfig(QStringLiteral("no port specified."));
    if (port > 65535)
        TRestClientFunctions::RefuseConfig(QStringLiteral("invalid port %1 (1 to 65535).").arg(port));
    const QString subDomain = AConfig->GetSubDomain();
    if (!subDomain.isEmpty() && !TRestClientFunctions::IsValidSubDomain(subDomain))
        TRestClientFunctions::RefuseConfig(
            QStringLiteral("invalid tenant \"%1\" (letters, digits and \"-\" only).").arg(subDomain));
}

std::shared_ptr<IRestClientContainer>
TRestClientContainerFactory::New(const std::shared_ptr<IRestClientConfig>& AConfig,
                                 TRequestCallbackOnBeforeExecute AOnBefore, TRequestCallbackOnAfterExecute AOnAfter)
{
    // The container shares this same object, so later changes meet the setters' checks, not this
    // one.
    Validate(AConfig);
    return std::make_shared<TRestClientContainer>(AConfig, std::move(AOnBefore), std::move(AOnAfter));
}
