#include "Zo.Http.Request.h"

#include "Zo.Http.Exceptions.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <string_view>
#include <vector>

namespace {
std::atomic<bool> GAbortTransfers{false};

// The connection cache of the whole program. Requests run on worker threads, each on a thread of its own,
// so a handle kept per thread would never see a connection again. Instead the idle easy handles, each with
// the connections it keeps open, wait in one pool: a request takes the handle that came back last (it holds
// the freshest connection) and gives it back when done, on whatever thread it ran, so a series of requests
// reuses one connection per server and the requests in flight at once hold at most that many. libcurl does
// not support sharing one connection cache between threads; an easy handle, used by one thread at a time,
// may move between them. DNS answers and TLS sessions are shared by every handle through a share object,
// with a lock per kind of data.
class THandlePool
{
public:
    static THandlePool& Instance()
    {
        static THandlePool* pool = new THandlePool; // kept to the end: handles may come back until then
        return *pool;
    }

    CURL* Take()
    {
        {
            std::lock_guard lock(FLock);
            if (!FIdle.empty()) {
                CURL* handle = FIdle.back();
                FIdle.pop_back();
                curl_easy_reset(handle); // keeps its live connections
                return handle;
            }
        }
        return curl_easy_init();
    }

    void Give(CURL* AHandle)
    {
        // Past the limit the handle idle the longest goes, with its connections.
        CURL* spare = AHandle;
        {
            std::lock_guard lock(FLock);
            if (!FClosed) {
                FIdle.push_back(AHandle);
                spare = nullptr;
                if (FIdle.size() > MaxIdle) {
                    spare = FIdle.front();
                    FIdle.erase(FIdle.begin());
                }
            }
        }
        if (spare)
            curl_easy_cleanup(spare);
    }

    CURLSH* Share() const { return FShare; }

    // At the end of the program: the idle handles and their connections, then the share once no handle
    // uses it.
    void Close()
    {
        std::vector<CURL*> idle;
        {
            std::lock_guard lock(FLock);
            FClosed = true;
            idle.swap(FIdle);
        }
        for (CURL* handle : idle)
            curl_easy_cleanup(handle);
        if (FShare && curl_share_cleanup(FShare) == CURLSHE_OK)
            FShare = nullptr;
    }

private:
    static constexpr std::size_t MaxIdle = 16;

    THandlePool()
    {
        FShare = curl_share_init();
        if (!FShare)
            return;
        curl_share_setopt(FShare, CURLSHOPT_LOCKFUNC, &THandlePool::LockShare);
        curl_share_setopt(FShare, CURLSHOPT_UNLOCKFUNC, &THandlePool::UnlockShare);
        curl_share_setopt(FShare, CURLSHOPT_USERDATA, this);
        curl_share_setopt(FShare, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(FShare, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }

    static void LockShare(CURL*, curl_lock_data AData, curl_lock_access, void* AUser)
    {
        static_cast<THandlePool*>(AUser)->FShareLocks[std::size_t(AData) % ShareLockCount].lock();
    }
    static void UnlockShare(CURL*, curl_lock_data AData, void* AUser)
    {
        static_cast<THandlePool*>(AUser)->FShareLocks[std::size_t(AData) % ShareLockCount].unlock();
    }

    static constexpr std::size_t ShareLockCount = CURL_LOCK_DATA_LAST;
    std::mutex FLock;
    std::vector<CURL*> FIdle;
    bool FClosed = false;
    CURLSH* FShare = nullptr;
    std::mutex FShareLocks[ShareLockCount];
};

// A handle of the pool for one transfer, given back when it ends.
class THandleLease
{
public:
    THandleLease() : FHandle(THandlePool::Instance().Take())
    {
        if (!FHandle)
            throw EHttpConnectionException(CURLE_FAILED_INIT, QStringLiteral("Could not create an HTTP handle"));
    }
    ~THandleLease() { THandlePool::Instance().Give(FHandle); }
    THandleLease(const THandleLease&) = delete;
    THandleLease& operator=(const THandleLease&) = delete;
    CURL* Handle() const { return FHandle; }

private:
    CURL* FHandle = nullptr;
};

class THeaderList
{
public:
    ~THeaderList() { curl_slist_free_all(FList); }
    void Add(const QByteArray& ALine)
    {
        curl_slist* list = curl_slist_append(FList, ALine.constData());
        if (!list)
            throw EHttpConnectionException(CURLE_OUT_OF_MEMORY, QStringLiteral("Out of memory"));
        FList = list;
    }
    curl_slist* List() const { return FList; }

private:
    curl_slist* FList = nullptr;
};

struct TTransfer
{
    QByteArray FBody;
    QList<THttpResponse::THeader> FHeaders;
    qint64 FMaxBody = 0;
    bool FTooLarge = false;
};

// The body as libcurl hands it over, already gzip-decoded: counted against the limit before it is kept.
size_t WriteBody(char* AData, size_t ASize, size_t ACount, void* AUser)
{
    auto* transfer = static_cast<TTransfer*>(AUser);
    const size_t bytes = ASize * ACount;
    if (qint64(bytes) > transfer->FMaxBody - transfer->FBody.size()) {
        transfer->FTooLarge = true;
        return 0; // stops the transfer (CURLE_WRITE_ERROR)
    }
    transfer->FBody.append(AData, static_cast<qsizetype>(bytes));
    return bytes;
}

size_t ReadHeader(char* AData, size_t ASize, size_t ACount, void* AUser)
{
    auto* transfer = static_cast<TTransfer*>(AUser);
    const size_t bytes = ASize * ACount;
    QByteArrayView line(AData, static_cast<qsizetype>(bytes));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("HTTP/")) {
        // A new status line (after an interim 1xx answer, for instance) starts a new header block.
        transfer->FHeaders.clear();
        return bytes;
    }
    if (line.isEmpty())
        return bytes;
    if ((line.startsWith(' ') || line.startsWith('\t')) && !transfer->FHeaders.isEmpty()) {
        // Folded continuation of the previous header.
        transfer->FHeaders.last().second += QLatin1Char(' ') + QString::fromUtf8(line.trimmed());
        return bytes;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return bytes;
    transfer->FHeaders.append(
        {QString::fromLatin1(line.first(colon).trimmed()), QString::fromUtf8(line.sliced(colon + 1).trimmed())});
    return bytes;
}

int TransferProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return GAbortTransfers.load(std::memory_order_relaxed) ? 1 : 0;
}

// The characters of a header name (a token): visible ASCII but the separators.
constexpr std::array<bool, 128> TokenChars = [] {
    std::array<bool, 128> chars{};
    for (std::size_t c = 33; c < 127; ++c)
        chars[c] = true;
    for (const char separator : std::string_view("\"(),/:;<=>?@[\\]{}"))
        chars[static_cast<unsigned char>(separator)] = false;
    return chars;
}();

bool IsTokenChar(QChar AChar)
{
    const char16_t c = AChar.unicode();
    return c < TokenChars.size() && TokenChars[c];
}

void CheckHeader(const QString& AName, const QString& AValue)
{
    for (const QChar c : AName)
        if (!IsTokenChar(c))
            throw EHttpInvalidRequestException(QStringLiteral("Invalid HTTP header name: \"%1\"").arg(AName));
    for (const QChar c : AValue)
        if ((c.unicode() < 32 && c != QLatin1Char('\t')) || c.unicode() == 127)
            throw EHttpInvalidRequestException(
                QStringLiteral("Invalid HTTP header value for \"%1\": control characters are not allowed").arg(AName));
}

bool IsBlank(const QString& AText) { return AText.trimmed().isEmpty(); }

template <typename T>
void SetOption(CURL* AHandle, CURLoption AOption, T AValue)
{
    const CURLcode code = curl_easy_setopt(AHandle, AOption, AValue);
    if (code != CURLE_OK)
        throw EHttpConnectionException(code, QString::fromUtf8(curl_easy_strerror(code)));
}
} // namespace

bool EHttpConnectionException::IsTimeout() const { return FCurlCode == CURLE_OPERATION_TIMEDOUT; }

QString EHttpConnectionException::AnswerTooLargeText()
{
    return QStringLiteral("The server's answer exceeds the maximum size allowed");
}

void THttpRequest::GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (code != CURLE_OK)
            throw EHttpConnectionException(code, QString::fromUtf8(curl_easy_strerror(code)));
    });
}

void THttpRequest::GlobalCleanup()
{
    // The pooled handles go first; every other thread must have ended by now.
    THandlePool::Instance().Close();
    curl_global_cleanup();
}

void THttpRequest::AbortAllTransfers(bool AAbort) { GAbortTransfers.store(AAbort); }

bool THttpRequest::TransfersAborted() { return GAbortTransfers.load(); }

THttpRequest::THttpRequest() { SetHeader(QStringLiteral("Accept"), QStringLiteral("*/*")); }

void THttpRequest::SetHeader(const QString& AName, const QString& AValue)
{
    CheckHeader(AName, AValue);
    for (TNameValue& header : FHeaders)
        if (header.first.compare(AName, Qt::CaseInsensitive) == 0) {
            header.second = AValue;
            return;
        }
    FHeaders.append({AName, AValue});
}

QString THttpRequest::GetHeader(const QString& AName) const
{
    for (const TNameValue& header : FHeaders)
        if (header.first.compare(AName, Qt::CaseInsensitive) == 0)
            return header.second;
    return {};
}

THttpRequest& THttpRequest::Timeout(int AMilliseconds)
{
    FTimeout = AMilliseconds;
    return *this;
}

THttpRequest& THttpRequest::Accept(const QString& AValue)
{
    if (!IsBlank(AValue))
        SetHeader(QStringLiteral("Accept"), AValue);
    return *this;
}

THttpRequest& THttpRequest::AcceptCharset(const QString& AValue)
{
    if (!IsBlank(AValue))
        SetHeader(QStringLiteral("Accept-Charset"), AValue);
    return *this;
}

THttpRequest& THttpRequest::BaseURL(const QString& ABaseUrl)
{
    FBaseUrl = ABaseUrl.trimmed();
    return *this;
}

THttpRequest& THttpRequest::Resource(const QString& AResource)
{
    FResource.clear();
    FEncodedPath.clear();
    if (AResource.isEmpty())
        return *this;
    QStringList segments = AResource.split(QLatin1Char('/'));
    if (segments.first().isEmpty())
        segments.removeFirst(); // the leading "/"
    for (const QString& segment : segments)
        AddPathSegment(segment);
    return *this;
}

THttpRequest& THttpRequest::AddPathSegment(const QString& AValue)
{
    FResource += QLatin1Char('/') + AValue;
    FEncodedPath += '/' + EncodePathSegment(AValue);
    return *this;
}

THttpRequest& THttpRequest::AddHeader(const QString& AName, const QString& AValue)
{
    if (!IsBlank(AName) && !IsBlank(AValue))
        SetHeader(AName.trimmed(), AValue);
    return *this;
}

THttpRequest& THttpRequest::RemoveHeader(const QString& AName)
{
    const QString name = AName.trimmed();
    FHeaders.removeIf(
        [&name](const TNameValue& AHeader) { return AHeader.first.compare(name, Qt::CaseInsensitive) == 0; });
    return *this;
}

THttpRequest& THttpRequest::AddParam(const QString& AName, const QString& AValue)
{
    if (!IsBlank(AName) && !IsBlank(AValue))
        FParams.append({AName, AValue});
    return *this;
}

THttpRequest& THttpRequest::AddBody(const QString& AJson) { return AddBody(AJson.toUtf8()); }

THttpRequest& THttpRequest::AddBody(const QByteArray& ABody, const QString& AContentType)
{
    CheckHeader(QStringLiteral("Content-Type"), AContentType);
    FBody = ABody;
    FContentType = AContentType;
    FHasBody = true;
    return *this;
}

THttpRequest& THttpRequest::TokenBearer(const QString& AToken)
{
    if (!IsBlank(AToken))
        SetHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + AToken);
    return *this;
}

THttpRequest& THttpRequest::UserAgent(const QString& AUserAgent)
{
    if (!IsBlank(AUserAgent))
        SetHeader(QStringLiteral("User-Agent"), AUserAgent);
    return *this;
}

THttpRequest& THttpRequest::OnBeforeExecute(TOnBeforeExecute ACallback)
{
    FOnBeforeExecute = std::move(ACallback);
    return *this;
}

THttpRequest& THttpRequest::OnAfterExecute(TOnAfterExecute ACallback)
{
    FOnAfterExecute = std::move(ACallback);
    return *this;
}

THttpRequest& THttpRequest::MaxResponseSize(qint64 ABytes)
{
    FMaxResponseSize = ABytes > 0 ? ABytes : DefaultMaxResponseSize;
    return *this;
}

THttpRequest& THttpRequest::RaiseExceptionOn500(bool AValue)
{
    FRaiseExceptionOn500 = AValue;
    return *this;
}

QString THttpRequest::MethodName(THttpMethod AMethod)
{
    switch (AMethod) {
    case THttpMethod::Get:
        return QStringLiteral("GET");
    case THttpMethod::Post:
        return QStringLiteral("POST");
    case THttpMethod::Put:
        return QStringLiteral("PUT");
    case THttpMethod::Delete:
        return QStringLiteral("DELETE");
    }
    return {};
}

QByteArray THttpRequest::EncodePathSegment(const QString& AValue)
{
    // "." and ".." would be read as relative steps of the path: encode them as data.
    if (!AValue.isEmpty() && AValue.count(QLatin1Char('.')) == AValue.size())
        return AValue.toUtf8().toPercentEncoding(QByteArray(), QByteArray("."));
    // Most segments (routes, slugs) need no encoding at all.
    const auto unreserved = [](QChar AChar) {
        const char16_t c = AChar.unicode();
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
               || c == '_' || c == '~';
    };
    if (std::all_of(AValue.begin(), AValue.end(), unreserved))
        return AValue.toLatin1();
    return AValue.toUtf8().toPercentEncoding();
}

QByteArray THttpRequest::EncodeQueryComponent(const QString& AValue) { return AValue.toUtf8().toPercentEncoding(); }

QString THttpRequest::GetFullURL() const
{
    QByteArray url = FBaseUrl.toUtf8();
    while (url.endsWith('/'))
        url.chop(1);
    url += FEncodedPath;
    char separator = '?';
    for (const TNameValue& param : FParams) {
        url += separator;
        url += EncodeQueryComponent(param.first);
        url += '=';
        url += EncodeQueryComponent(param.second);
        separator = '&';
    }
    return QString::fromLatin1(url);
}

THttpResponse THttpRequest::Execute(THttpMethod AMethod)
{
    FMethod = AMethod;
    if (FOnBeforeExecute) {
        // The callback may replace itself on this request: keep it alive while it runs.
        const TOnBeforeExecute callback = FOnBeforeExecute;
        callback(*this);
    }

    const QByteArray url = GetFullURL().toLatin1();
    if (!url.startsWith("http://") && !url.startsWith("https://"))
        throw EHttpInvalidRequestException(QStringLiteral("Invalid base address: \"%1\"").arg(FBaseUrl));

    THttpResponse response = Transfer(AMethod, url);
    if (FOnAfterExecute) {
        const TOnAfterExecute callback = FOnAfterExecute;
        callback(*this, response);
    }
    return response;
}

THttpResponse THttpRequest::Transfer(THttpMethod AMethod, const QByteArray& AUrl) const
{
    if (GAbortTransfers.load())
        throw EHttpConnectionException(CURLE_ABORTED_BY_CALLBACK,
                                       QString::fromUtf8(curl_easy_strerror(CURLE_ABORTED_BY_CALLBACK)));

    THandleLease lease;
    CURL* const handle = lease.Handle();
    TTransfer transfer;
    transfer.FMaxBody = FMaxResponseSize;
    char errorText[CURL_ERROR_SIZE] = {0};

    THeaderList headers;
    for (const TNameValue& header : FHeaders)
        headers.Add(header.first.toLatin1() + ": " + header.second.toUtf8()); // a name is ASCII
    // A GET never carries a body; POST and PUT always do, empty when none was given.
    const bool sendsBody = AMethod != THttpMethod::Get && (FHasBody || AMethod != THttpMethod::Delete);
    if (sendsBody && GetHeader(QStringLiteral("Content-Type")).isEmpty()) {
        if (FHasBody)
            headers.Add((QStringLiteral("Content-Type: ") + FContentType).toUtf8());
        else
            headers.Add("Content-Type:"); // no form content type for an empty POST or PUT
    }
    headers.Add("Expect:");

    SetOption(handle, CURLOPT_URL, AUrl.constData());
    if (CURLSH* share = THandlePool::Instance().Share())
        SetOption(handle, CURLOPT_SHARE, share);
    SetOption(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    SetOption(handle, CURLOPT_FOLLOWLOCATION, 0L);
    SetOption(handle, CURLOPT_NOSIGNAL, 1L);
    SetOption(handle, CURLOPT_ERRORBUFFER, errorText);
    SetOption(handle, CURLOPT_HTTPHEADER, headers.List());
    // gzip only: zlib is the decoder the program carries anyway.
    SetOption(handle, CURLOPT_ACCEPT_ENCODING, "gzip");
    SetOption(handle, CURLOPT_WRITEFUNCTION, &WriteBody);
    SetOption(handle, CURLOPT_WRITEDATA, &transfer);
    SetOption(handle, CURLOPT_HEADERFUNCTION, &ReadHeader);
    SetOption(handle, CURLOPT_HEADERDATA, &transfer);
    SetOption(handle, CURLOPT_XFERINFOFUNCTION, &TransferProgress);
    SetOption(handle, CURLOPT_NOPROGRESS, 0L);
    // An announced length past the limit stops the transfer before its body (the write callback counts
    // the decoded bytes of the rest).
    SetOption(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(FMaxResponseSize));
    if (FTimeout > 0) {
        SetOption(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FTimeout));
        SetOption(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        SetOption(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>((FTimeout + 999) / 1000));
    }

    if (sendsBody) {
        SetOption(handle, CURLOPT_POST, 1L);
        SetOption(handle, CURLOPT_POSTFIELDS, FHasBody ? FBody.constData() : "");
        SetOption(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(FHasBody ? FBody.size() : 0));
    } else
        SetOption(handle, CURLOPT_HTTPGET, 1L);
    if (AMethod == THttpMethod::Put || AMethod == THttpMethod::Delete)
        SetOption(handle, CURLOPT_CUSTOMREQUEST, AMethod == THttpMethod::Put ? "PUT" : "DELETE");

    const CURLcode code = curl_easy_perform(handle);
    if (transfer.FTooLarge || code == CURLE_FILESIZE_EXCEEDED)
        throw EHttpConnectionException(
            code,
            QStringLiteral("%1 (%2 bytes).").arg(EHttpConnectionException::AnswerTooLargeText()).arg(FMaxResponseSize),
            true);
    if (code != CURLE_OK) {
        QString message = QString::fromUtf8(curl_easy_strerror(code));
        const QString details = QString::fromUtf8(errorText).trimmed();
        if (!details.isEmpty() && details != message)
            message += QStringLiteral(" (") + details + QLatin1Char(')');
        throw EHttpConnectionException(code, message);
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return THttpResponse(static_cast<int>(status), std::move(transfer.FHeaders), std::move(transfer.FBody));
}
