/*
 * Checks how a failed request or a thrown exception becomes the text of an error dialog. Scripted
 * answers from a test server pass through the request hooks, which turn error statuses and
 * redirects into exceptions; these travel as std::exception_ptr to TExceptionHandler, which picks
 * a content and a details text and can show them. Later tests feed it exceptions directly to check
 * classification, the queue behind an open dialog, calls from a worker thread and throws inside
 * event handling. The tests share one server and token from initTestCase, so those that count
 * requests clear the request list first.
 */
#include "Frontend.Application.h"
#include "Frontend.Msgs.h"
#include "Handlers.ExceptionHandler.h"
#include "Business.JobType.Dto.h"
#include "Controller.Auth.h"
#include "Controller.MainDto.h"
#include "Handlers.RequestHandler.h"
#include "TestSupport.DialogRecorder.h"
#include "TestSupport.TestServer.h"
#include "TestSupport.UiEnvironment.h"
#include "VorlanWin.Registration.h"
#include "VwResources.h"
#include "Zo.Dialogs.h"
#include "Zo.Http.Exceptions.h"
#include "Zo.Http.Request.h"
#include "Zo.Model.Change.Dto.h"
#include "Zo.RestClient.Exceptions.h"
#include "Zo.RestClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>
#include <QThread>

// How long a wait for a state gives it: far above what a loaded machine (two busy cores, sanitizers)
// takes; a wait ends as soon as its state is there.
constexpr int WaitMs = 60000;

using namespace Qt::StringLiterals;

namespace {

// The expected texts are compared exactly, so a plain line feed in their place would fail.
const QString CrLf = QStringLiteral("\r\n");

// Builds an error answer in the server's JSON form. With AStatus 0 the HttpStatus key is left out,
// so the status can then be known only from the HTTP answer itself.
QByteArray ErrorBody(const QString& AErrorClass, const QString& ADetails,
                     const QList<QPair<QString, QString>>& AMessages, const QString& ARequestId, int AStatus = 0)
{
    QJsonObject messages;
    // A QJsonObject keeps its keys sorted and unique: messages come out in key order whatever the
    // list order, and a repeated key keeps only its last text.
    for (const auto& entry : AMessages)
        messages.insert(entry.first, entry.second);
    QJsonObject body{{"Timestamp", "2026-12-16T09:00:00.000Z"},
                     {"ErrorClass", AErrorClass},
                     {"ErrorDetails", ADetails},
                     {"HttpMethod", "GET"},
                     {"HttpResource", "/dtos/tpartnerdto"},
                     {"HttpRequestId", ARequestId},
                     {"Messages", messages}};
    if (AStatus)
        body.insert("HttpStatus", AStatus);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Runs one request through the hooks as the REST client does; the exception it ends with, if any.
std::exception_ptr RunRequest(THttpRequest& ARequest)
{
    // serverErrors checks that the first hook switches off the request's own raising on 500. The
    // answer then reaches the second hook, which decides what to raise.
    ARequest.OnBeforeExecute(&TRequestHandler::OnBeforeExecute).OnAfterExecute(&TRequestHandler::OnAfterExecute);
    try {
        ARequest.Get();
    } catch (...) {
        // The pointer keeps the exception alive after the catch block, so a test can rethrow it
        // several times and still hand it to the handler.
        return std::current_exception();
    }
    return nullptr;
}

// An exception_ptr can't be asked for its type, so it is rethrown and caught. ClassName is virtual
// and gives the name of the derived class, such as EDialogException.
QString KindOf(const std::exception_ptr& AException)
{
    // Tested first because rethrowing a null pointer is undefined.
    if (!AException)
        return QStringLiteral("none");
    try {
        std::rethrow_exception(AException);
    } catch (const Exception& e) {
        return e.ClassName();
    } catch (...) {
        // A type outside the Exception family becomes a word that a comparison can report, instead
        // of escaping from the test.
        return QStringLiteral("other");
    }
}

} // namespace

class THandlersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void serverErrors_data();
    void serverErrors();
    void redirectsAreFailures_data();
    void redirectsAreFailures();
    void redirectOnEachVerbEndsInAnErrorDialog_data();
    void redirectOnEachVerbEndsInAnErrorDialog();
    void oversizedAnswerEndsInAnErrorDialog();
    void notFoundKeepsTheStatus();
    void longBodyIsCapped();
    void connectionFailures();
    void otherExceptions_data();
    void otherExceptions();
    void handlerShowsOneErrorDialog();
    void errorsDuringAnErrorDialogWaitTheirTurn();
    void workerThreadCallIsPosted();
    void notifyBackstop();

private:
    // Started once and used by every request test. Answers are scripted per method and path, so a
    // script left unused could be served to a later test.
    TTestServer FServer;
    QString FToken;
};

void THandlersTest::initTestCase()
{
    // The port is read from the server further down, so it has to be listening before the client
    // is configured. A failure here makes Qt Test skip the test functions.
    QVERIFY(FServer.Start());
    FServer.AddUser(QStringLiteral("acme"), QStringLiteral("ana"), QStringLiteral("segredo"));
    FToken = FServer.IssueToken(QStringLiteral("acme"), QStringLiteral("ana"));
    RegisterVorlanWinClasses();
    // The program's REST client with its hooks, for the controllers.
    auto config = TRestClientBuilder::NewConfig();
    // The controllers take no address and go through this one client. The subdomain has to name
    // the same company the token was issued for.
    config->SetProtocol(THttpProtocolEnum::Http)->SetServer(TTestServer::HostName())->SetPort(FServer.Port());
    config->SetSubDomain(QStringLiteral("acme"));
    TRestClientBuilder::Build(config, &TRequestHandler::OnBeforeExecute, &TRequestHandler::OnAfterExecute);
    TRestClient::SetAuthToken(FToken);
}

// Each row gives an answer and what must come of it: the exception class, or "none", and the two
// dialog texts.
void THandlersTest::serverErrors_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("details");

    const QString heading = TFrontendMsgs::ErrorListHeading();
    // A single message becomes the content itself. Its key, PartnerName, moves to the details as
    // the error code, followed by the request id.
    QTest::newRow("422 business, one message, request id")
        << 422 << ErrorBody("EBusinessException", "Regra", {{"PartnerName", "O nome é obrigatório."}}, "req-1")
        << "ERestClientRequestException"
        << "O nome é obrigatório."
        << QStringLiteral("Código do erro: PartnerName") + CrLf + QStringLiteral("Id da requisição: req-1");
    // The class name is compared without case or outer blanks. Two messages are listed under a
    // heading and their keys are dropped; with the request id empty as well, no details remain.
    QTest::newRow("400 business, two messages, no id")
        << 400
        << ErrorBody(" ebusinessexception ", "Regras", {{"A", "Primeira mensagem."}, {"B", "Segunda mensagem."}}, "")
        << "ERestClientRequestException"
        << heading + QStringLiteral(" ") + CrLf + CrLf + QStringLiteral(" - Primeira mensagem.") + CrLf + CrLf
               + QStringLiteral("- Segunda mensagem.")
        << QString();
    // The class is recognised by part of its name, and its message is shown just as for a business
    // error.
    QTest::newRow("data layer error in mixed case")
        << 409 << ErrorBody("EORMfoo", "Chave duplicada", {{"Slug", "Registro duplicado."}}, "req-2")
        << "ERestClientRequestException"
        << "Registro duplicado."
        << QStringLiteral("Código do erro: Slug") + CrLf + QStringLiteral("Id da requisição: req-2");
    // The heading stays even with nothing to list, and the details carry only the request id.
    QTest::newRow("business error without messages")
        << 422 << ErrorBody("EBusinessException", "x", {}, "req-3") << "ERestClientRequestException"
        << heading + QStringLiteral(" ") + CrLf + CrLf + QStringLiteral(" ")
        << QStringLiteral("Id da requisição: req-3");
    // For other classes the server's messages are kept from the user: "y" appears nowhere. The
    // class and its error details go to the details text, without the request id.
    QTest::newRow("another error class") << 500
                                         << ErrorBody("EAccessViolation", "Access violation at 0x0", {{"X", "y"}},
                                                      "req-4")
                                         << "ERestClientRequestException" << TFrontendMsgs::UnexpectedError()
                                         << QStringLiteral("EAccessViolation: Access violation at 0x0");
    // An empty object still counts as an error body, so it takes the same path with an empty class
    // and empty details, leaving only the separator.
    QTest::newRow("empty JSON object") << 500 << QByteArray("{}") << "ERestClientRequestException"
                                       << TFrontendMsgs::UnexpectedError() << QStringLiteral(": ");
    // 503 and 504 are told apart by status when the body is no JSON object. The body is not
    // repeated in the details.
    QTest::newRow("503 HTML") << 503 << QByteArray("<html><body>Service Unavailable</body></html>")
                              << "EDialogException" << TFrontendMsgs::ServersInMaintenance() << QString();
    QTest::newRow("504 empty") << 504 << QByteArray() << "EDialogException" << TFrontendMsgs::ServersInMaintenance()
                               << QString();
    QTest::newRow("500 HTML") << 500 << QByteArray("<html><b>oops</b></html>") << "EDialogException"
                              << TFrontendMsgs::InvalidServerResponse()
                              << QStringLiteral("Server response: <html><b>oops</b></html>");
    // Valid JSON is not enough: an array can't hold the error fields, so it is reported like the
    // HTML page above.
    QTest::newRow("502 JSON array") << 502 << QByteArray("[1,2]") << "EDialogException"
                                    << TFrontendMsgs::InvalidServerResponse()
                                    << QStringLiteral("Server response: [1,2]");
    QTest::newRow("400 empty body") << 400 << QByteArray() << "EDialogException"
                                    << TFrontendMsgs::InvalidServerResponse() << QStringLiteral("Server response: ");
    QTest::newRow("413 empty") << 413 << QByteArray() << "EDialogException" << TFrontendMsgs::FileTooLargeForServer()
                               << QStringLiteral("Server response: ");
    // The status outweighs the body here: even a well-formed error object gives the file-too-large
    // text, with the raw body as details.
    QTest::newRow("413 with an error body")
        << 413 << ErrorBody("EPayloadTooLargeException", "The file exceeds the limit", {}, "req-5")
        << "EDialogException" << TFrontendMsgs::FileTooLargeForServer()
        << QStringLiteral("Server response: ")
               + QString::fromUtf8(ErrorBody("EPayloadTooLargeException", "The file exceeds the limit", {}, "req-5"));
    // Just below the redirect range, so it counts as success and the error body is ignored.
    QTest::newRow("299 with an error body")
        << 299 << ErrorBody("EBusinessException", "x", {{"A", "b"}}, "r") << "none" << QString() << QString();
    QTest::newRow("200") << 200 << QByteArray("{}") << "none" << QString() << QString();
}

void THandlersTest::serverErrors()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, kind);
    QFETCH(QString, content);
    QFETCH(QString, details);

    FServer.ClearRequests();
    TScriptedAnswer answer;
    answer.Status = status;
    answer.Body = body;
    if (body.startsWith('<'))
        answer.Headers = {{"Content-Type", "text/html"}};
    // Must be queued before the request goes out, or the server would give its ordinary answer for
    // this path.
    FServer.ScriptNext(QStringLiteral("GET"), QStringLiteral("/dtos/tpartnerdto"), answer);

    THttpRequest request;
    request.BaseURL(FServer.BaseUrl(QStringLiteral("acme")))
        .Resource(QStringLiteral("/dtos/tpartnerdto"))
        .TokenBearer(FToken);
    const std::exception_ptr failure = RunRequest(request);

    // What went out: one GET of the resource with the token; the before hook switched raising off.
    QCOMPARE(FServer.Requests().size(), 1);
    const TReceivedRequest sent = FServer.LastRequest();
    QCOMPARE(sent.Method, QStringLiteral("GET"));
    QCOMPARE(sent.Path, QStringLiteral("/dtos/tpartnerdto"));
    QCOMPARE(sent.Header("Authorization"), QByteArray("Bearer ") + FToken.toUtf8());
    QCOMPARE(sent.Status, status);
    QVERIFY(!request.GetRaiseExceptionOn500());

    QCOMPARE(KindOf(failure), kind);
    QString shownContent;
    QString shownDetails;
    // With a null failure, as in the 299 and 200 rows, both texts must stay empty whether or not
    // the callback runs.
    TExceptionHandler::New(failure, [&](const QString& AContent, const QString& ADetails) {
        shownContent = AContent;
        shownDetails = ADetails;
    });
    QCOMPARE(shownContent, content);
    QCOMPARE(shownDetails, details);
}

// The HTTP layer follows no redirect, so any 3xx means the request did not happen where it was sent: the
// hook raises the request exception with the status and the host it was sent to.
void THandlersTest::redirectsAreFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QString>("details");
    // The chained arg calls fill the lowest marker first: the status goes into %1, then the place
    // into %2.
    const QString refused =
        QStringLiteral("EHttpRedirectException: The server answered %1 %2; redirects are not followed.");
    const QString evil = QStringLiteral("to the host evil.example");
    // The Location carries a path and a query with a token, but the expected text names the host
    // alone, so neither may reach the dialog.
    for (const int status : {301, 302, 303, 307, 308})
        QTest::addRow("%d to another host", status)
            << status << QByteArray("https://evil.example/dtos/tpartnerdto?token=x") << refused.arg(status).arg(evil);
    // A Location without a host stays on the same server and is worded that way.
    QTest::newRow("302 to a path") << 302 << QByteArray("/login")
                                   << refused.arg(302).arg(u"to another address on the same host"_s);
    QTest::newRow("304 without Location")
        << 304 << QByteArray() << refused.arg(304).arg(u"without a Location header"_s);
    // The last status of the range. The port in the Location is left out of the text:
    // evil.example, not evil.example:99.
    QTest::newRow("399") << 399 << QByteArray("http://evil.example:99/") << refused.arg(399).arg(evil);
}

void THandlersTest::redirectsAreFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, location);
    QFETCH(QString, details);
    FServer.ClearRequests();
    TScriptedAnswer answer;
    answer.Status = status;
    // An empty column means that no Location header is sent at all, which has a wording of its
    // own.
    if (!location.isEmpty())
        answer.Headers = {{"Location", location}};
    FServer.ScriptNext(QStringLiteral("GET"), QStringLiteral("/dtos/tpartnerdto"), answer);
    THttpRequest request;
    request.BaseURL(FServer.BaseUrl(QStringLiteral("acme")))
        .Resource(QStringLiteral("/dtos/tpartnerdto"))
        .TokenBearer(FToken);
    const std::exception_ptr failure = RunRequest(request);

    QCOMPARE(FServer.Requests().size(), 1); // the redirect was not followed
    QCOMPARE(FServer.LastRequest().Status, status);
    QCOMPARE(KindOf(failure), QStringLiteral("ERestClientRequestException"));
    // The type is already settled by the KindOf check, which ends the test on a mismatch. The
    // rethrow only gives access to the message inside.
    try {
        std::rethrow_exception(failure);
    } catch (const ERestClientRequestException& e) {
        // The scripted answer has no body, so status, method and resource must have been filled in
        // from the request and the HTTP answer.
        QCOMPARE(e.RestMessage().HttpStatus(), status);
        QCOMPARE(e.RestMessage().HttpMethod(), QStringLiteral("GET"));
        QCOMPARE(e.RestMessage().HttpResource(), QStringLiteral("/dtos/tpartnerdto"));
        QVERIFY(!e.IsNotFound());
    }
    QString content;
    QString shown;
    // Classify only writes the two texts and opens no dialog, so no recorder is needed.
    TExceptionHandler::Classify(failure, content, shown);
    QCOMPARE(content, TFrontendMsgs::UnexpectedError());
    QCOMPARE(shown, details);
}

// Each verb of the record calls, through the program's REST client: a redirect is an error dialog, never
// a save, a delete or a read that seems to have happened.
void THandlersTest::redirectOnEachVerbEndsInAnErrorDialog_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    // Picks the controller call in the switch below. Method and path don't drive the call; they
    // say what it has to send.
    QTest::addColumn<int>("verb");
    QTest::newRow("GET first") << "GET"
                               << "/dtos/tjobtypedto/first" << 0;
    QTest::newRow("POST insert") << "POST"
                                 << "/dtos/tjobtypedto" << 1;
    QTest::newRow("PUT update") << "PUT"
                                << "/dtos/tjobtypedto/s1" << 2;
    QTest::newRow("DELETE") << "DELETE"
                            << "/dtos/tjobtypedto/s1" << 3;
    QTest::newRow("POST logout") << "POST"
                                 << "/auth/logout" << 4;
}

void THandlersTest::redirectOnEachVerbEndsInAnErrorDialog()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(int, verb);
    FServer.ClearRequests();
    TScriptedAnswer answer;
    // A 308 asks the client to repeat the same method and body elsewhere, so a layer that followed
    // it would carry out the insert, update or delete at the other address.
    answer.Status = 308;
    answer.Headers = {{"Location", "https://secure.example" + path.toUtf8()}};
    // The script answers only this method and path. A controller that called another address would
    // not get the 308, and the checks below would fail.
    FServer.ScriptNext(method, path, answer);

    std::exception_ptr failure;
    try {
        TChangeDto change;
        switch (verb) {
        case 0:
            TMainDtoController::SelectFirst(&TJobTypeDto::staticMetaObject);
            break;
        case 1:
            // The change object takes ownership. An empty record is enough because the redirect
            // comes back whatever was sent.
            change.SetChangeObj(std::make_unique<TJobTypeDto>());
            TMainDtoController::Insert(&TJobTypeDto::staticMetaObject, change);
            break;
        case 2:
            change.SetChangeObj(std::make_unique<TJobTypeDto>());
            // The key becomes the last part of the path, as in /dtos/tjobtypedto/s1.
            TMainDtoController::Update(&TJobTypeDto::staticMetaObject, change, QStringLiteral("s1"));
            break;
        case 3:
            TMainDtoController::Delete(&TJobTypeDto::staticMetaObject, QStringLiteral("s1"));
            break;
        default:
            TAuthController::Logout();
            break;
        }
    } catch (...) {
        // The controllers throw instead of returning a failure. It is kept here so that the
        // request can be checked before the handler sees it.
        failure = std::current_exception();
    }
    QCOMPARE(FServer.Requests().size(), 1);
    const TReceivedRequest sent = FServer.LastRequest();
    QCOMPARE(sent.Method, method);
    QCOMPARE(sent.Path, path);
    QCOMPARE(sent.Header("Authorization"), "Bearer " + FToken.toUtf8());
    QCOMPARE(sent.Status, 308);
    QCOMPARE(KindOf(failure), QStringLiteral("ERestClientRequestException"));

    // Has to exist before the handler is called, as it catches the dialog that would otherwise
    // open and wait for a click.
    TDialogRecorder recorder;
    TExceptionHandler::OnHandleException(failure);
    QCOMPARE(recorder.Count(), 1);
    QCOMPARE(recorder.Last().Kind, TDialogsKindEnum::Error);
    QCOMPARE(recorder.Last().Content, TFrontendMsgs::UnexpectedError());
    // As in the redirect rows, only the host of the Location is shown and its path is dropped.
    QCOMPARE(recorder.Last().Details,
             QStringLiteral("EHttpRedirectException: The server answered 308 to the host secure.example; redirects are "
                            "not followed."));
}

// An answer past the size limit stops the transfer and ends in the invalid-response dialog, with the
// layer's text as details.
void THandlersTest::oversizedAnswerEndsInAnErrorDialog()
{
    FServer.ClearRequests();
    TScriptedAnswer endless;
    endless.Status = 200;
    // The body has no end, so the transfer can finish only through the size limit set below.
    endless.EndlessBody = true;
    FServer.ScriptNext(QStringLiteral("GET"), QStringLiteral("/dtos/tpartnerdto"), endless);
    THttpRequest request;
    request.BaseURL(FServer.BaseUrl(QStringLiteral("acme")))
        .Resource(QStringLiteral("/dtos/tpartnerdto"))
        .TokenBearer(FToken)
        .MaxResponseSize(1024 * 1024);
    const std::exception_ptr failure = RunRequest(request);
    QCOMPARE(FServer.LastRequest().Path, QStringLiteral("/dtos/tpartnerdto"));
    // The status was 200, so this comes from the transfer and not from an error status. It shares
    // its class with connection failures, yet the dialog below must blame the answer and not the
    // connection.
    QCOMPARE(KindOf(failure), QStringLiteral("EHttpConnectionException"));

    TDialogRecorder recorder;
    TExceptionHandler::OnHandleException(failure);
    QCOMPARE(recorder.Count(), 1);
    QCOMPARE(recorder.Last().Content, TFrontendMsgs::InvalidServerResponse());
    // The number is the limit set on the request: 1024 * 1024 = 1048576.
    QCOMPARE(recorder.Last().Details,
             QStringLiteral("The server's answer exceeds the maximum size allowed (1048576 bytes)."));
}

void THandlersTest::notFoundKeepsTheStatus()
{
    // The server's own 404 of a missing record.
    THttpRequest request;
    // Nothing is scripted for this path, so the answer comes from the server's own handling of an
    // unknown key.
    request.BaseURL(FServer.BaseUrl(QStringLiteral("acme")))
        .Resource(QStringLiteral("/dtos/tpartnerdto/nope"))
        .TokenBearer(FToken);
    std::exception_ptr failure = RunRequest(request);
    QCOMPARE(FServer.LastRequest().Path, QStringLiteral("/dtos/tpartnerdto/nope"));
    QCOMPARE(FServer.LastRequest().Status, 404);
    try {
        std::rethrow_exception(failure);
    } catch (const ERestClientRequestException& e) {
        QCOMPARE(e.RestMessage().HttpStatus(), 404);
        QVERIFY(e.IsNotFound());
    }
    // A body that omits the status still tells a missing record.
    TScriptedAnswer answer;
    answer.Status = 404;
    // ErrorBody leaves HttpStatus out here, so IsNotFound can be true only if the status of the
    // HTTP answer was carried over.
    answer.Body = ErrorBody("ENotFoundException", "Not found", {}, "");
    FServer.ScriptNext(QStringLiteral("GET"), QStringLiteral("/dtos/tpartnerdto/x"), answer);
    THttpRequest second;
    second.BaseURL(FServer.BaseUrl(QStringLiteral("acme")))
        .Resource(QStringLiteral("/dtos/tpartnerdto/x"))
        .TokenBearer(FToken);
    failure = RunRequest(second);
    try {
        std::rethrow_exception(failure);
    } catch (const ERestClientRequestException& e) {
        QVERIFY(e.IsNotFound());
    }
}

void THandlersTest::longBodyIsCapped()
{
    TScriptedAnswer answer;
    answer.Status = 500;
    // 6 + 20000 + 7 = 20013 bytes, meant to be well above what the details may hold.
    answer.Body = QByteArray("<html>") + QByteArray(20000, 'x') + QByteArray("</html>");
    answer.Headers = {{"Content-Type", "text/html"}};
    FServer.ScriptNext(QStringLiteral("GET"), QStringLiteral("/releases"), answer);
    THttpRequest request;
    request.BaseURL(FServer.BaseUrl(QStringLiteral("acme"))).Resource(QStringLiteral("/releases")).TokenBearer(FToken);
    const std::exception_ptr failure = RunRequest(request);
    QCOMPARE(FServer.LastRequest().Path, QStringLiteral("/releases"));
    QString content;
    QString details;
    TExceptionHandler::Classify(failure, content, details);
    QCOMPARE(content, TFrontendMsgs::InvalidServerResponse());
    // The prefix is not counted against the cap, and the extra character is the ellipsis that
    // marks the cut.
    QCOMPARE(details.size(), QStringLiteral("Server response: ").size() + TRequestHandler::MaxResponseDetails + 1);
    QVERIFY(details.startsWith(QStringLiteral("Server response: <html>xxx")));
    QVERIFY(details.endsWith(QChar(0x2026)));
}

void THandlersTest::connectionFailures()
{
    // A closed port: the connection is refused.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    // Read before closing, because a closed QTcpServer reports port 0. The system picked a free
    // port, so after the close nothing should be listening on it.
    const quint16 closedPort = probe.serverPort();
    probe.close();
    THttpRequest refused;
    refused.BaseURL(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)).Resource(QStringLiteral("/healthcheck"));
    std::exception_ptr failure = RunRequest(refused);
    QCOMPARE(KindOf(failure), QStringLiteral("EHttpConnectionException"));
    QString content;
    QString details;
    TExceptionHandler::Classify(failure, content, details);
    QCOMPARE(content, TFrontendMsgs::ConnectionFailure());
    QVERIFY(!details.isEmpty());

    // A server that stalls past the time-out.
    TScriptedAnswer late;
    // Ten times the 300 ms the request allows, so the time-out comes first even on a slow machine.
    late.DelayMs = 3000;
    FServer.ScriptNext(QStringLiteral("GET"), QStringLiteral("/releases"), late);
    THttpRequest slow;
    slow.BaseURL(FServer.BaseUrl(QStringLiteral("acme")))
        .Resource(QStringLiteral("/releases"))
        .TokenBearer(FToken)
        .Timeout(300);
    failure = RunRequest(slow);
    // The list isn't cleared in this test, so the request is looked up by method and path, and the
    // newest one is taken.
    QCOMPARE(FServer.Requests(QStringLiteral("GET"), QStringLiteral("/releases")).last().Path,
             QStringLiteral("/releases"));
    try {
        std::rethrow_exception(failure);
    } catch (const EHttpConnectionException& e) {
        // A time-out shares its class with a refused connection, and this flag tells them apart.
        // The user sees the same content for both.
        QVERIFY(e.IsTimeout());
    }
    TExceptionHandler::Classify(failure, content, details);
    QCOMPARE(content, TFrontendMsgs::ConnectionFailure());

    // A connection closed without an answer.
    TScriptedAnswer cut;
    // The request arrives but no status line comes back, so there is no HTTP answer for the hook
    // to judge.
    cut.CloseConnection = true;
    FServer.ScriptNext(QStringLiteral("GET"), QStringLiteral("/releases"), cut);
    THttpRequest dropped;
    dropped.BaseURL(FServer.BaseUrl(QStringLiteral("acme"))).Resource(QStringLiteral("/releases")).TokenBearer(FToken);
    failure = RunRequest(dropped);
    TExceptionHandler::Classify(failure, content, details);
    QCOMPARE(content, TFrontendMsgs::ConnectionFailure());
}

// The last column says whether class name and message together should read as a connection
// failure. Most rows put the sign in only one of the two.
void THandlersTest::otherExceptions_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("connection");
    // The word is found inside a longer text and in mixed case.
    QTest::newRow("message with TimeOut") << "Exception"
                                          << "Operation TimeOut reached" << true;
    // A known code anywhere in the message is enough, with no word such as "connection" beside it.
    QTest::newRow("refused code") << "Exception"
                                  << "Error 12029 while sending" << true;
    QTest::newRow("time-out code") << "Exception"
                                   << "WinINet 12002" << true;
    QTest::newRow("socket class") << "EIdSocketError"
                                  << "Socket Error # 10061" << true;
    // The message says nothing, so the class name alone must decide; the same holds for the next
    // row.
    QTest::newRow("unknown host class") << "java.net.UnknownHostException"
                                        << "x" << true;
    QTest::newRow("timeout in the class name") << "ETimeoutError"
                                               << "x" << true;
    QTest::newRow("plain error") << "EConvertError"
                                 << "'abc' is not a valid integer value" << false;
}

void THandlersTest::otherExceptions()
{
    QFETCH(QString, className);
    QFETCH(QString, message);
    QFETCH(bool, connection);
    // The rule is checked alone first and then through Classify, so a failure shows which of the
    // two is wrong.
    QCOMPARE(TExceptionHandler::IsConnectionFailure(className, message), connection);

    // Reports whatever class name it is given, which allows names no C++ type could have, such as
    // java.net.UnknownHostException.
    class ENamed : public Exception
    {
    public:
        ENamed(const QString& AName, const QString& AMessage) : Exception(AMessage), FName(AName) {}
        QString ClassName() const override { return FName; }
        QString FName;
    };
    QString content;
    QString details;
    TExceptionHandler::Classify(std::make_exception_ptr(ENamed(className, message)), content, details);
    QCOMPARE(content, connection ? TFrontendMsgs::ConnectionFailure() : TFrontendMsgs::UnexpectedError());
    // The message stands alone in both cases, unlike a server error, whose details start with the
    // class name.
    QCOMPARE(details, message);

    // A dialog exception already holds text meant for the user, so its message and details pass
    // through unchanged.
    TExceptionHandler::Classify(
        std::make_exception_ptr(
            EDialogException(QStringLiteral("Informe o nome.")).AddDetails(QStringLiteral("Campo: Nome"))),
        content, details);
    QCOMPARE(content, QStringLiteral("Informe o nome."));
    QCOMPARE(details, QStringLiteral("Campo: Nome"));
    // An exception from outside the Exception family is still reported: its what() text becomes
    // the details under the general content.
    TExceptionHandler::Classify(std::make_exception_ptr(std::runtime_error("boom")), content, details);
    QCOMPARE(content, TFrontendMsgs::UnexpectedError());
    QCOMPARE(details, QStringLiteral("boom"));
}

void THandlersTest::handlerShowsOneErrorDialog()
{
    TDialogRecorder recorder;
    TExceptionHandler::OnHandleException(std::make_exception_ptr(EDialogException(QStringLiteral("<b>Falhou</b>"))));
    // The second form takes an extra first argument, which may be null, and must lead to the same
    // dialog.
    TExceptionHandler::OnHandleException(
        nullptr,
        std::make_exception_ptr(EDialogException(QStringLiteral("Com detalhes")).AddDetails(QStringLiteral("d"))));
    QCOMPARE(recorder.Count(), 2);
    QCOMPARE(recorder.Dialogs()[0].Kind, TDialogsKindEnum::Error);
    QCOMPARE(recorder.Dialogs()[0].Caption, QStringLiteral("Vorlan Win"));
    // The markup reaches the dialog as it was given, neither stripped nor escaped.
    QCOMPARE(recorder.Dialogs()[0].Content, QStringLiteral("<b>Falhou</b>"));
    // Without details the dialog must not offer an expandable part; the second one has details and
    // so also a caption for them.
    QVERIFY(!recorder.Dialogs()[0].HasDetails);
    QVERIFY(recorder.Dialogs()[1].HasDetails);
    QCOMPARE(recorder.Dialogs()[1].ExpandCaption, QStringLiteral("Detalhes técnicos"));
    QCOMPARE(recorder.Dialogs()[1].Details, QStringLiteral("d"));
    QCOMPARE(recorder.Dialogs()[1].Buttons, QStringList{QStringLiteral("&Ok")});
}

void THandlersTest::errorsDuringAnErrorDialogWaitTheirTurn()
{
    QStringList shown;
    int shownWhileOpen = 0;
    int extra = 0;
    // The runner is called in place of the real modal loop, so code inside this lambda runs while
    // the dialog counts as open. The earlier runner is kept to be put back afterwards.
    TDialogsModalRunner previous = TDialogsBackend::SetModalRunner([&](TTaskDialog& ADialog) {
        // Noted on opening, so the list gives the order in which dialogs appeared.
        shown << ADialog.Text();
        const auto raise = [](const QString& AText) {
            TExceptionHandler::OnHandleException(std::make_exception_ptr(EDialogException(AText)));
        };
        // Errors handled while an error dialog shows open no second dialog: each waits for its turn.
        if (ADialog.Text() == u"Primeira") {
            raise(QStringLiteral("Segunda"));
            raise(QStringLiteral("Terceira"));
            // Still 1 if both errors were queued. A nested dialog would have run this lambda again
            // and added its text before this line.
            shownWhileOpen = static_cast<int>(shown.size());
        } else if (ADialog.Text() == u"Segunda") {
            // Raised while a queued dialog is open, so it must go to the end, behind Terceira.
            raise(QStringLiteral("Quarta"));
        } else if (ADialog.Text() == u"Tempestade") {
            // More than the queue holds: the first ones wait, the rest go to standard error.
            for (int i = 0; i < TExceptionHandler::MaxPendingErrors + 5; ++i)
                raise(QStringLiteral("Erro %1").arg(++extra));
        }
        // Each dialog is answered at once, which lets the handler go on to the next waiting error.
        return int(mrOk);
    });
    // Returns only when the waiting errors have been shown too, which is why the full order can be
    // compared right away.
    TExceptionHandler::OnHandleException(std::make_exception_ptr(EDialogException(QStringLiteral("Primeira"))));
    QCOMPARE(shownWhileOpen, 1);
    QCOMPARE(shown, (QStringList{"Primeira", "Segunda", "Terceira", "Quarta"}));
    shown.clear();
    TExceptionHandler::OnHandleException(std::make_exception_ptr(EDialogException(QStringLiteral("Tempestade"))));
    // Put back before the recorder below is created, and before the lists captured by reference go
    // out of scope.
    TDialogsBackend::SetModalRunner(previous);
    // The storm dialog itself plus a full queue. The other 5 errors open no dialog.
    QCOMPARE(shown.size(), 1 + TExceptionHandler::MaxPendingErrors);
    // The last one shown carries the number of the queue's limit, so a full queue turns away new
    // errors and keeps the old ones.
    QCOMPARE(shown.last(), QStringLiteral("Erro %1").arg(TExceptionHandler::MaxPendingErrors));
    // Once the dialogs closed, the next error shows at once.
    TDialogRecorder recorder;
    TExceptionHandler::OnHandleException(std::make_exception_ptr(EDialogException(QStringLiteral("Depois"))));
    QCOMPARE(recorder.Count(), 1);
}

void THandlersTest::workerThreadCallIsPosted()
{
    TDialogRecorder recorder;
    std::unique_ptr<QThread> worker(QThread::create([] {
        TExceptionHandler::OnHandleException(std::make_exception_ptr(EDialogException(QStringLiteral("Do worker"))));
    }));
    worker->start();
    // Blocks the main thread without running its event loop, so the posted call can't have been
    // handled yet.
    worker->wait();
    // A dialog here would have been opened from the worker thread, where widgets must not be used.
    QCOMPARE(recorder.Count(), 0);
    // Runs the event loop while it waits, which is what delivers the posted call.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.Count(), 1, WaitMs);
    QCOMPARE(recorder.Last().Content, QStringLiteral("Do worker"));
}

void THandlersTest::notifyBackstop()
{
    TDialogRecorder recorder;
    // Needs no Q_OBJECT because it only overrides a virtual method and adds no signals or slots.
    class TThrowing : public QObject
    {
    public:
        bool event(QEvent* AEvent) override
        {
            if (AEvent->type() == QEvent::User)
                throw EDialogException(QStringLiteral("Do evento"));
            return QObject::event(AEvent);
        }
    };
    TThrowing target;
    // May live on the stack because sendEvent delivers it directly and takes no ownership;
    // postEvent would need one on the heap.
    QEvent event(QEvent::User);
    // The throw must be caught inside the application's delivery and reported as not handled.
    // Otherwise it would leave sendEvent and end this test.
    QVERIFY(!QCoreApplication::sendEvent(&target, &event));
    // No wait is needed: delivery and dialog both happen inside the sendEvent call.
    QCOMPARE(recorder.Count(), 1);
    QCOMPARE(recorder.Last().Content, QStringLiteral("Do evento"));
}

// The program's application object, so that the backstop is the one under test.
int main(int argc, char* argv[])
{
    // Qt reads this when the application object is built, so it must be set earlier. A platform
    // chosen by the caller is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Comes ahead of everything else that could send a request.
    THttpRequest::GlobalInit();
    TFrontendApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VorlanWin"));
    // The same text that handlerShowsOneErrorDialog expects as the dialog caption.
    QApplication::setApplicationDisplayName(QStringLiteral("Vorlan Win"));
    VwInitResources();
    TUiTestEnvironment::Build();
    // Built after the application object, as its server member comes to life with it. The result
    // of qExec becomes the exit code, zero when no test failed.
    THandlersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_handlers.moc"
