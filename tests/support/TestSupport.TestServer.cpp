/*
 * Wraps a TVorlanTestServer for the tests: the constructor creates it over an in-memory store,
 * Start() opens its port, and most other methods pass straight through to it. The addresses are
 * built from the port the server reports, so they are of use once Start() has succeeded. The
 * additions made here are parsing a seed record from JSON text, filtering the request log and
 * resolving paths in the source tree.
 */
#include "TestSupport.TestServer.h"

#include <QDir>
#include <QJsonDocument>
#include <QRegularExpression>

#include <stdexcept>

TTestServer::TTestServer() : FServer(std::make_unique<TVorlanTestServer>(QStringLiteral(":memory:")))
{
    // The presence of the variable alone turns logging on; its value is not read, so setting it to
    // 0 logs too.
    if (qEnvironmentVariableIsSet("VW_TESTSERVER_LOG"))
        FServer->SetLogSink([](const QString& ALine) { qInfo("testserver: %s", qPrintable(ALine)); });
}

TTestServer::~TTestServer() { FServer->Stop(); }

// Port 0 asks the system for a free port, so several servers can listen side by side; Port() then
// tells which one it was.
bool TTestServer::Start() { return FServer->Start(QStringLiteral("127.0.0.1"), 0); }

void TTestServer::Stop() { FServer->Stop(); }

int TTestServer::Port() const { return FServer->Port(); }

QString TTestServer::HostName() { return QStringLiteral("localhost"); }

QString TTestServer::BaseUrl(const QString& ATenant) const
{
    return QStringLiteral("http://%1.%2:%3").arg(ATenant, HostName()).arg(Port());
}

QString TTestServer::ServerUrl() const { return QStringLiteral("http://%1:%2").arg(HostName()).arg(Port()); }

QString TTestServer::Url(const QString& ATenant, const QString& APath) const
{
    return (ATenant.isEmpty() ? ServerUrl() : BaseUrl(ATenant)) + APath;
}

qint64 TTestServer::AddUser(const QString& ATenant, const QString& ALogin, const QString& APassword,
                            const QString& AEmail, const QJsonObject& AProfile)
{
    return FServer->AddUser(ATenant, ALogin, APassword, AEmail, AProfile);
}

QString TTestServer::IssueToken(const QString& ATenant, const QString& ALogin)
{
    return FServer->IssueToken(ATenant, ALogin);
}

void TTestServer::ForgetSessions() { FServer->ForgetSessions(); }

QJsonObject TTestServer::Seed(const QString& ATenant, const QString& ADtoClass, const QJsonObject& ARecord)
{
    return FServer->Seed(ATenant, ADtoClass, ARecord);
}

QJsonObject TTestServer::Seed(const QString& ATenant, const QString& ADtoClass, const QByteArray& AJsonRecord)
{
    QJsonParseError error;
    // Text that does not parse leaves a null document and a JSON array gives a document without an
    // object, so both end in the exception.
    const QJsonDocument document = QJsonDocument::fromJson(AJsonRecord, &error);
    if (!document.isObject())
        throw std::runtime_error("seed " + ADtoClass.toStdString()
                                 + ": not a JSON object: " + error.errorString().toStdString());
    return Seed(ATenant, ADtoClass, document.object());
}

void TTestServer::SeedFile(const QString& AFileName) { FServer->LoadSeedFile(AFileName); }

void TTestServer::SeedDemo() { SeedFile(SourcePath(QStringLiteral("testserver/seed/demo.json"))); }

QList<QJsonObject> TTestServer::Records(const QString& ATenant, const QString& ADtoClass)
{
    return FServer->Records(ATenant, ADtoClass);
}

void TTestServer::SetReleases(const QJsonArray& AReleases) { FServer->SetReleases(AReleases); }

void TTestServer::SetUpgrade(const QString& ANewestVersion, const QString& AFileName, const QByteArray& AContent)
{
    FServer->SetUpgrade(ANewestVersion, AFileName, AContent);
}

void TTestServer::ScriptNext(const QString& AMethod, const QString& APathPattern, const TScriptedAnswer& AAnswer)
{
    FServer->ScriptNext(AMethod, APathPattern, AAnswer);
}

void TTestServer::ClearScripts() { FServer->ClearScripts(); }

QList<TReceivedRequest> TTestServer::Requests() const { return FServer->Requests(); }

QList<TReceivedRequest> TTestServer::Requests(const QString& AMethod, const QString& APathPattern) const
{
    // Anchoring makes the expression cover the whole path: "/releases" does not match
    // "/releases/1", while "/releases.*" matches both.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(APathPattern));
    QList<TReceivedRequest> result;
    for (const TReceivedRequest& request : FServer->Requests())
        if ((AMethod.isEmpty() || request.Method.compare(AMethod, Qt::CaseInsensitive) == 0)
            && pattern.match(request.Path).hasMatch())
            result.append(request);
    return result;
}

TReceivedRequest TTestServer::LastRequest() const
{
    // One copy of the log serves both the test for empty and last(), so a request arriving in
    // between cannot make them disagree.
    const QList<TReceivedRequest> requests = FServer->Requests();
    return requests.isEmpty() ? TReceivedRequest() : requests.last();
}

void TTestServer::ClearRequests() { FServer->ClearRequests(); }

TVorlanTestServer& TTestServer::Server() { return *FServer; }

QString TTestServer::SourcePath(const QString& ARelative)
{
    return QDir(QStringLiteral(VW_SOURCE_DIR)).filePath(ARelative);
}
