#pragma once

#include "Zo.Http.Response.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

enum class THttpMethod { Get, Post, Put, Delete };

// One HTTP request, described with chained calls and executed (blocking) on the calling thread through
// libcurl's easy interface.
//
// What goes on the wire is exactly what is set here: the Accept header (default "*/*"), Accept-Charset,
// the bearer token, the user agent and the added headers, plus what HTTP itself needs (Host,
// Content-Length, Content-Type of a body and Accept-Encoding for gzip). No Accept-Language is ever added,
// "Expect: 100-continue" is suppressed, redirects are never followed (a bearer token never reaches
// another host) and TLS certificates and host names are always verified.
//
// The resource is a path of "/"-separated segments, each percent-encoded when the URL is built;
// AddPathSegment appends one segment taken as data (a "/" inside it is encoded too). Query parameters
// keep their order and are percent-encoded once, names and values.
//
// The answer's body is limited in size (MaxResponseSize, 256 MiB unless set): the bytes are counted as they
// arrive, after gzip decoding, and the transfer stops past the limit with EHttpConnectionException
// (IsAnswerTooLarge), so neither an endless body nor a small gzip bomb can fill the memory.
//
// Error statuses never raise: the response carries them. Transport failures raise
// EHttpConnectionException. The before and after callbacks run on the executing thread, around the
// transfer; an exception of either passes to the caller of Get/Post/Put/Delete.
class THttpRequest
{
public:
    using TOnBeforeExecute = std::function<void(THttpRequest& ARequest)>;
    using TOnAfterExecute = std::function<void(THttpRequest& ARequest, THttpResponse& AResponse)>;
    using TNameValue = QPair<QString, QString>;

    // libcurl's process-wide set-up: call once from main() before any thread starts (further calls do
    // nothing). GlobalCleanup at the very end, after every worker has been joined.
    static void GlobalInit();
    static void GlobalCleanup();

    // Aborts every running and later transfer of the process (shutdown), until called with false.
    static void AbortAllTransfers(bool AAbort = true);
    static bool TransfersAborted();

    static constexpr qint64 DefaultMaxResponseSize = qint64(256) * 1024 * 1024;

    THttpRequest();

    // Connect time-out and inactivity time-out (no byte moved for that long), in milliseconds; not a
    // limit on the whole transfer, so a large upload on a slow line is not cut. 0 or less: none.
    THttpRequest& Timeout(int AMilliseconds);
    // Request headers; a blank value keeps the current one.
    THttpRequest& Accept(const QString& AValue);
    THttpRequest& AcceptCharset(const QString& AValue);
    // "http(s)://host:port"; the request goes to the base address followed by the resource.
    THttpRequest& BaseURL(const QString& ABaseUrl);
    // The path after the base address, beginning with "/".
    THttpRequest& Resource(const QString& AResource);
    // Appends "/" and the value as one path segment ("" gives a trailing "/").
    THttpRequest& AddPathSegment(const QString& AValue);
    // Adds (or replaces, by name without regard to case) a header; ignored when the name or the value is
    // blank. Raises EHttpInvalidRequestException for a name or value that would break the header block.
    THttpRequest& AddHeader(const QString& AName, const QString& AValue);
    // Removes a header by name (without regard to case), the bearer token's "Authorization" included.
    THttpRequest& RemoveHeader(const QString& AName);
    // Appends a query parameter; ignored when the name or the value is blank.
    THttpRequest& AddParam(const QString& AName, const QString& AValue);
    // The body, sent as "application/json" (the text as UTF-8).
    THttpRequest& AddBody(const QString& AJson);
    THttpRequest& AddBody(const QByteArray& ABody, const QString& AContentType = QStringLiteral("application/json"));
    // "Authorization: Bearer <token>"; ignored when blank.
    THttpRequest& TokenBearer(const QString& AToken);
    // Ignored when blank.
    THttpRequest& UserAgent(const QString& AUserAgent);
    // Callbacks around the transfer; an empty function clears one.
    THttpRequest& OnBeforeExecute(TOnBeforeExecute ACallback);
    THttpRequest& OnAfterExecute(TOnAfterExecute ACallback);
    // The largest body accepted, in decoded bytes; 0 or less: DefaultMaxResponseSize.
    THttpRequest& MaxResponseSize(qint64 ABytes);
    // Kept for callers that switch it; this layer never raises for a status.
    THttpRequest& RaiseExceptionOn500(bool AValue);

    int GetTimeout() const { return FTimeout; }
    qint64 GetMaxResponseSize() const { return FMaxResponseSize; }
    QString GetBaseURL() const { return FBaseUrl; }
    QString GetResource() const { return FResource; }
    QString GetHeader(const QString& AName) const;
    const QList<TNameValue>& GetHeaders() const { return FHeaders; }
    const QList<TNameValue>& GetParams() const { return FParams; }
    const QByteArray& GetBody() const { return FBody; }
    bool HasBody() const { return FHasBody; }
    bool GetRaiseExceptionOn500() const { return FRaiseExceptionOn500; }
    const TOnBeforeExecute& GetOnBeforeExecute() const { return FOnBeforeExecute; }
    const TOnAfterExecute& GetOnAfterExecute() const { return FOnAfterExecute; }
    // The method of the last execution (Get before any).
    THttpMethod GetMethod() const { return FMethod; }
    // Base address, encoded resource and encoded query, as sent.
    QString GetFullURL() const;

    THttpResponse Get() { return Execute(THttpMethod::Get); }
    THttpResponse Post() { return Execute(THttpMethod::Post); }
    THttpResponse Put() { return Execute(THttpMethod::Put); }
    THttpResponse Delete() { return Execute(THttpMethod::Delete); }
    THttpResponse Execute(THttpMethod AMethod);

    static QString MethodName(THttpMethod AMethod);
    // Percent-encoding of one path segment / one query component (letters, digits and "-._~" stay).
    static QByteArray EncodePathSegment(const QString& AValue);
    static QByteArray EncodeQueryComponent(const QString& AValue);

private:
    void SetHeader(const QString& AName, const QString& AValue);
    THttpResponse Transfer(THttpMethod AMethod, const QByteArray& AUrl) const;

    int FTimeout = 0;
    qint64 FMaxResponseSize = DefaultMaxResponseSize;
    QString FBaseUrl;
    QString FResource;
    QByteArray FEncodedPath;
    QList<TNameValue> FHeaders;
    QList<TNameValue> FParams;
    QByteArray FBody;
    QString FContentType;
    bool FHasBody = false;
    bool FRaiseExceptionOn500 = true;
    THttpMethod FMethod = THttpMethod::Get;
    TOnBeforeExecute FOnBeforeExecute;
    TOnAfterExecute FOnAfterExecute;
};
