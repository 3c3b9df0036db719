#pragma once

#include "TestServer.Http.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

// In-process test server for tests that cross the wire.
//
// Each TTestServer is a fresh server with an empty in-memory store. Start() listens on 127.0.0.1 on an
// ephemeral port; the destructor stops it. Tenants are reached as "<tenant>.localhost" (libcurl resolves
// every *.localhost name to loopback), so a client configured with server "localhost", protocol "http" and
// Port() talks to it with no change to the machine.
//
//     TTestServer server;
//     QVERIFY(server.Start());
//     server.AddUser("acme", "ana", "secret");
//     server.Seed("acme", "TPartnerDto", QJsonObject{{"Name", "Fornecedor A"}, {"PartnerType", "Supplier"}});
//     const QString token = server.IssueToken("acme", "ana"); // skip the login
//     ... run the client against server.BaseUrl("acme") with the token ...
//     const TReceivedRequest sent = server.LastRequest();
//     QCOMPARE(sent.Method, "GET");
//     QCOMPARE(sent.Path, "/dtos/tpartnerdto");
//     QCOMPARE(sent.WireParam("condition")["Logic"].toString(), "IsAnd");
//
// What the server answers (wire forms of the real server):
// - GET /healthcheck (no tenant, no token): the health record with ProductName "Vorlan".
// - POST /auth/login with {"TenantId", "EmailOrUsername", "RawPassword" (Base64)}: 200 with the token in
//   the response header "Authorization", or 401 with an error body. POST /auth/recover, /auth/logout.
// - Every other route needs "Authorization: Bearer <token>" issued for the tenant of the Host: 401
//   otherwise. GET/PUT /users/me/profile, PUT /users/me/password, GET /employees/me (the employee record
//   whose Username, else Email, is the user's), GET /releases, POST/GET /upgrader.
// - /dtos/<class>: GET list with "condition", "pagination", "sort", "options" (LoadBlobs false leaves out
//   pictures, LoadDetails false nested lists; without "options" blobs come and details do not, the
//   defaults of a new query; no implicit filter on Inactive); /first, /last,
//   /<slug>/prior, /<slug>/next; POST with a change set (new Id, Version 1; answers 201 with the stored
//   record); PUT /<slug> (Version + 1); DELETE /<slug> (204); /dtos/obj/<class>[/<slug>] with the bare
//   record. A missing record answers 404. A PUT whose record's Version is not the stored one answers 409,
//   and a PUT or DELETE of a record no longer stored 404, each a business error (EBusinessException) with
//   one Portuguese message for the user.
// - POST /operationmasks/prodorditem/<item id>?title=...: a new operation mask from the operations of an
//   order item (201 with the mask; 400 without a title, 404 for an unknown item).
// - Errors carry the server's error body: Timestamp, ErrorClass, ErrorDetails, HttpStatus, HttpMethod,
//   HttpResource, HttpRequestId, Messages. Bad input answers 400.
//
// The server is thread-safe: the client may call it from worker threads while the test thread seeds,
// scripts and reads the request log.
class TTestServer
{
public:
    TTestServer();
    ~TTestServer();
    TTestServer(const TTestServer&) = delete;
    TTestServer& operator=(const TTestServer&) = delete;

    // Listens on 127.0.0.1 on an ephemeral port. False when it could not.
    bool Start();
    void Stop();
    int Port() const;

    // "localhost": the server name a client configuration uses.
    static QString HostName();
    // "http://<tenant>.localhost:<port>": the base address of a tenant.
    QString BaseUrl(const QString& ATenant) const;
    // "http://localhost:<port>": the base address without tenant (the health check).
    QString ServerUrl() const;
    // BaseUrl(ATenant) followed by APath (which begins with "/"); an empty tenant gives ServerUrl() + APath.
    QString Url(const QString& ATenant, const QString& APath) const;

    // Data. Each throws std::runtime_error on bad input (a test fails with the message).
    // A user of a tenant; AProfile may hold FirstName, LastName, NickName, SkinName, Avatar (Base64).
    qint64 AddUser(const QString& ATenant, const QString& ALogin, const QString& APassword, const QString& AEmail = {},
                   const QJsonObject& AProfile = {});
    // A bearer token as a successful login of that user would give it.
    QString IssueToken(const QString& ATenant, const QString& ALogin);
    // Forgets every session, as a restart of the server does: every token issued so far answers 401.
    void ForgetSessions();
    // Stores one record of a class ("TPartnerDto"): missing Id, Slug, Version, Inactive are filled in (an Id
    // given is kept), nested records get ids. Returns the stored record.
    QJsonObject Seed(const QString& ATenant, const QString& ADtoClass, const QJsonObject& ARecord);
    QJsonObject Seed(const QString& ATenant, const QString& ADtoClass, const QByteArray& AJsonRecord);
    // A fixture file in the seed format of testserver/seed/demo.json.
    void SeedFile(const QString& AFileName);
    // The demo data of testserver/seed/demo.json.
    void SeedDemo();
    // The stored records of a class, in Id order.
    QList<QJsonObject> Records(const QString& ATenant, const QString& ADtoClass);
    void SetReleases(const QJsonArray& AReleases);
    // POST /upgrader answers 409 for versions older than ANewestVersion; GET /upgrader serves the file.
    void SetUpgrade(const QString& ANewestVersion, const QString& AFileName, const QByteArray& AContent);

    // Faults. The next request with that method (empty: any) whose whole path matches the regular
    // expression APathPattern gets AAnswer instead of the route's answer. Used once each, in order.
    //     server.ScriptNext("GET", "/dtos/tpartnerdto", TScriptedAnswer::Error(503));
    //     server.ScriptNext("GET", "/releases", {.DelayMs = 2000});      // late, then the route's answer
    //     server.ScriptNext("", "/dtos/.*", {.CloseConnection = true});   // no answer at all
    //     server.ScriptNext("GET", "/releases", {.TruncateBody = true});  // the route's body, cut in half
    //     server.ScriptNext("GET", "/releases", {.Status = 200, .EndlessBody = true}); // zeros without end
    //     server.ScriptNext("PUT", "/users/me/profile", {.Status = 500, .Body = "<html>oops</html>",
    //                       .Headers = {{"Content-Type", "text/html"}}});
    void ScriptNext(const QString& AMethod, const QString& APathPattern, const TScriptedAnswer& AAnswer);
    void ClearScripts();

    // What the server received, in arrival order: method, path, raw target and query, headers, body,
    // tenant, the status answered and the authenticated user.
    QList<TReceivedRequest> Requests() const;
    // Only those with that method (empty: any) whose path matches the regular expression.
    QList<TReceivedRequest> Requests(const QString& AMethod, const QString& APathPattern) const;
    // The last request received; an empty one when there was none.
    TReceivedRequest LastRequest() const;
    void ClearRequests();

    // The server itself, for what the helpers above do not cover.
    TVorlanTestServer& Server();

    // A path in the source tree ("testserver/seed/demo.json").
    static QString SourcePath(const QString& ARelative);

private:
    std::unique_ptr<TVorlanTestServer> FServer;
};
