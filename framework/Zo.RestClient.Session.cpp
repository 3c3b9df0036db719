#include "Zo.RestClient.Session.h"

#include "Zo.Async.Thread.h"
#include "Zo.Http.Request.h"
#include "Zo.RestClient.Container.Singleton.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// How often a waiting thread looks whether the program is aborting its transfers.
constexpr std::chrono::milliseconds AbortPollInterval(100);

std::mutex GSessionMutex;
std::condition_variable GRenewalEnded;
const void* GRenewerOwner = nullptr;
TRestSession::TRenewer GRenewer;
bool GRenewing = false;
quint64 GRenewals = 0; // renewals ended so far
int GWaiting = 0;      // requests waiting for a renewal, the one that asked for it included

QString CurrentToken()
{
    try {
        if (TRestClientContainerSingleton::Instantiated())
            return TRestClientContainerSingleton::GetInstance()->GetAuthToken();
    } catch (...) {
    }
    return {};
}

bool OnUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The bearer token a request carried; empty when it carried none.
QString BearerOf(const THttpRequest& ARequest)
{
    const QString header = ARequest.GetHeader(QStringLiteral("Authorization")).trimmed();
    static const QString scheme = QStringLiteral("Bearer ");
    if (!header.startsWith(scheme, Qt::CaseInsensitive))
        return {};
    return header.mid(scheme.size()).trimmed();
}

// Runs the renewer on the UI thread and waits for its answer; an exception of the renewer goes to the
// program's error handler and counts as no new session.
QString RunRenewer(const TRestSession::TRenewer& ARenewer, const QString& AExpiredToken)
{
    const auto run = [ARenewer, AExpiredToken]() -> QString {
        try {
            return ARenewer(AExpiredToken);
        } catch (...) {
            TAsyncThread::HandleStepException(std::current_exception());
            return {};
        }
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return {};
    if (OnUiThread())
        return run();

    struct TAnswer
    {
        std::mutex Mutex;
        std::condition_variable Ready;
        bool Done = false;
        QString Token;
    };
    auto answer = std::make_shared<TAnswer>();
    QMetaObject::invokeMethod(
        app,
        [answer, run] {
            const QString token = run();
            {
                const std::lock_guard lock(answer->Mutex);
                answer->Token = token;
                answer->Done = true;
            }
            answer->Ready.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(answer->Mutex);
    while (!answer->Done) {
        if (THttpRequest::TransfersAborted())
            return {};
        answer->Ready.wait_for(lock, AbortPollInterval);
    }
    return answer->Token;
}

} // namespace

void TRestSession::SetRenewer(const void* AOwner, TRenewer ARenewer)
{
    const std::lock_guard lock(GSessionMutex);
    GRenewerOwner = AOwner;
    GRenewer = std::move(ARenewer);
}

void TRestSession::ClearRenewer(const void* AOwner)
{
    TRenewer dropped;
    {
        const std::lock_guard lock(GSessionMutex);
        if (GRenewerOwner != AOwner)
            return;
        GRenewerOwner = nullptr;
        dropped = std::move(GRenewer);
        GRenewer = {};
    }
}

bool TRestSession::HasRenewer()
{
    const std::lock_guard lock(GSessionMutex);
    return static_cast<bool>(GRenewer);
}

int TRestSession::Waiting()
{
    const std::lock_guard lock(GSessionMutex);
    return GWaiting;
}

QString TRestSession::Renew(const QString& AExpiredToken)
{
    if (AExpiredToken.isEmpty())
        return {};
    std::unique_lock lock(GSessionMutex);
    const QString current = CurrentToken();
    if (!current.isEmpty() && current != AExpiredToken)
        return current;
    if (GRenewing) {
        // The renewal under way may be waiting for this very thread (its dialog runs here).
        if (OnUiThread())
            return {};
        const quint64 renewals = GRenewals;
        ++GWaiting;
        while (GRenewals == renewals && !THttpRequest::TransfersAborted())
            GRenewalEnded.wait_for(lock, AbortPollInterval);
        --GWaiting;
        const QString renewed = CurrentToken();
        return GRenewals != renewals && !renewed.isEmpty() && renewed != AExpiredToken ? renewed : QString();
    }
    if (!GRenewer)
        return {};
    const TRenewer renewer = GRenewer;
    GRenewing = true;
    ++GWaiting;
    lock.unlock();
    const QString renewed = RunRenewer(renewer, AExpiredToken);
    lock.lock();
    --GWaiting;
    GRenewing = false;
    ++GRenewals;
    lock.unlock();
    GRenewalEnded.notify_all();
    return renewed != AExpiredToken ? renewed : QString();
}

TRequestCallbackOnAfterExecute TRestSession::RenewingAfterExecute(TRequestCallbackOnAfterExecute AInner)
{
    return [inner = std::move(AInner)](THttpRequest& ARequest, THttpResponse& AResponse) {
        if (AResponse.StatusCode() == 401) {
            const QString expired = BearerOf(ARequest);
            const QString renewed = expired.isEmpty() ? QString() : TRestSession::Renew(expired);
            if (!renewed.isEmpty()) {
                // Repeated once: the repeat's answer, whatever it is, goes to the hooks as the answer.
                ARequest.TokenBearer(renewed).OnAfterExecute(inner);
                AResponse = ARequest.Execute(ARequest.GetMethod());
                return;
            }
        }
        if (inner)
            inner(ARequest, AResponse);
    };
}
