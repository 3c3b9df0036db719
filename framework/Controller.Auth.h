#pragma once

#include "Business.User.Credentials.Dto.h"

#include <QString>

// Login and password recovery. Called on worker threads; the request hooks raise for error statuses.
class TAuthController
{
public:
    // POST "/auth/login"; AToken gets the response header "Authorization" as the server sent it. It is
    // emptied first, so a failed login leaves it empty. An answer without the header raises
    // ERestClientException: a login without a token is no login.
    static void Login(const TCredentialsDto& ACredentials, QString& AToken);
    static void Login(const QString& ATenantId, const QString& AEmailOrUsername, const QString& APassword,
                      QString& AToken);
    static void Login(const QString& AEmailOrUsername, const QString& APassword, QString& AToken);
    // POST "/auth/recover" with the query parameters "TenantId" and "EmailOrUsername", no body.
    static void Recover(const QString& ATenantId, const QString& AEmailOrUsername);
    static void Recover(const QString& AEmailOrUsername);
    // POST "/auth/logout" without body (the client's logout sends nothing).
    static void Logout();
};
