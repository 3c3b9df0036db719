/*
 * Sends the login, password recovery and logout requests. The shorter Login overloads pass their
 * arguments on until one builds the credentials object, and the first overload makes the request.
 * Each call starts a new request from NewForAuthentication, so nothing is shared between calls.
 */
#include "Controller.Auth.h"

#include "Zo.RestClient.Consts.h"
#include "Zo.RestClient.Exceptions.h"
#include "Zo.RestClient.h"

void TAuthController::Login(const TCredentialsDto& ACredentials, QString& AToken)
{
    AToken.clear();
    THttpRequest request = TRestClient::NewForAuthentication();
    const THttpResponse response =
        request.Resource(QStringLiteral("/auth/login")).AddBody(ACredentials.SaveToString()).Post();
    const QString token = response.Header(TRestConsts::AuthorizationHeaderKey());
    // A header of blanks counts as missing. The trimmed text serves only this test; the caller
    // gets the token untrimmed.
    if (token.trimmed().isEmpty())
        throw ERestClientException(TRestClientConsts::DefaultErrorMsg().arg(
            QStringLiteral("the login answer (status %1) carries no authorization token.").arg(response.StatusCode())));
    AToken = token;
}

void TAuthController::Login(const QString& ATenantId, const QString& AEmailOrUsername, const QString& APassword,
                            QString& AToken)
{
    const TCredentialsDto credentials(ATenantId, AEmailOrUsername, APassword);
    Login(credentials, AToken);
}

void TAuthController::Login(const QString& AEmailOrUsername, const QString& APassword, QString& AToken)
{
    // The tenant is passed as a null string, so the credentials object still has the field, but
    // empty.
    Login(QString(), AEmailOrUsername, APassword, AToken);
}

void TAuthController::Recover(const QString& ATenantId, const QString& AEmailOrUsername)
{
    TRestClient::NewForAuthentication()
        .Resource(QStringLiteral("/auth/recover"))
        .AddParam(QStringLiteral("TenantId"), ATenantId)
        .AddParam(QStringLiteral("EmailOrUsername"), AEmailOrUsername)
        .Post();
}

// Leaves the TenantId parameter out altogether; calling the other overload with an empty tenant
// would add it with an empty value.
void TAuthController::Recover(const QString& AEmailOrUsername)
{
    TRestClient::NewForAuthentication()
        .Resource(QStringLiteral("/auth/recover"))
        .AddParam(QStringLiteral("EmailOrUsername"), AEmailOrUsername)
        .Post();
}

void TAuthController::Logout() { TRestClient::NewForAuthentication().Resource(QStringLiteral("/auth/logout")).Post(); }
