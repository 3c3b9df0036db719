#pragma once

#include "TestServer.Store.h"
#include "TestServer.Wire.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The extension point of the test server: route modules.
//
// The server answers its own routes (health check, login, profile, upgrader, /dtos/) through the
// table in TestServer.Http.cpp. Every other group of routes is a module: a class in a file of its own
// (TestServer.Domain.cpp is the model) with one static function
//
//     static bool Route(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer);
//
// that returns false when the path is none of its routes and otherwise fills AAnswer or throws
// ETestServerError (ThrowStatus, ThrowBadRequest) for an error answer. The modules are listed, one line
// each, in TVorlanTestServer::Route and consulted in that order after the server's own table, once the
// bearer token has been checked and with the store locked; the writes of one call run in one transaction
// (an exception rolls them back). The earlier form of a module,
//
//     static bool Route(TTestServerStore&, const QString& ATenant, const QString& AMethod,
//                       const QString& APath, const TTestHeaders& AQuery, const QByteArray& ABody, TAnswer&);
//
// with an answer type holding Status and Body, may be listed as well: it gets the decoded path.

// A request as a route module sees it.
struct TTestRouteRequest
{
    TTestServerStore& Store;
    QString Tenant;       // the tenant of the authenticated user, lower case
    QString UserName;     // the authenticated user
    QString Method;       // "GET", "POST", ...
    QString Path;         // the percent-decoded path, for messages
    QStringList Segments; // the path as sent, split on "/" and each piece then percent-decoded; no leading ""
    TTestHeaders Query;   // the query items, each name and value decoded once
    QByteArray Body;
};

// The answer of a module: a status and a body (empty for an answer without one), JSON unless the module
// names another content type.
struct TTestRouteAnswer
{
    int Status = 200;
    QByteArray Body;
    QByteArray ContentType = "application/json";
};

// One entry of the module list: either form of Route above.
class TTestRouteModule
{
public:
    using TRoute = bool (*)(const TTestRouteRequest&, TTestRouteAnswer&);

    TTestRouteModule(TRoute ARoute) : FRoute(ARoute) {}

    template <class TAnswer>
    TTestRouteModule(bool (*ARoute)(TTestServerStore&, const QString&, const QString&, const QString&,
                                    const TTestHeaders&, const QByteArray&, TAnswer&))
        : FRoute([ARoute](const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer) {
              TAnswer answer;
              if (!ARoute(ARequest.Store, ARequest.Tenant, ARequest.Method, ARequest.Path, ARequest.Query,
                          ARequest.Body, answer))
                  return false;
              AAnswer.Status = answer.Status;
              AAnswer.Body = answer.Body;
              return true;
          })
    {}

    bool operator()(const TTestRouteRequest& ARequest, TTestRouteAnswer& AAnswer) const
    {
        return FRoute(ARequest, AAnswer);
    }

private:
    std::function<bool(const TTestRouteRequest&, TTestRouteAnswer&)> FRoute;
};
