#pragma once

#include "Zo.RestClient.Container.Intf.h"

#include <QString>

#include <functional>

// A session that lapsed on the server: a request that carried the session's bearer token and was answered
// 401 gets a new session and is repeated once with its token, on the thread that made it, before the
// request hooks see the answer. Whatever the repeat answers is the request's answer.
//
// The renewal itself (asking the user for the password and logging in again) belongs to the program,
// which installs it with SetRenewer: a function that runs on the UI thread, gets the token that failed and
// answers the token of the new session (already stored in the REST client), or an empty text when there
// is none (the user gave up, or no renewal is possible now). Without a renewer, or when it answers
// nothing, the 401 reaches the request hooks as it came.
//
// Requests that fail together share one renewal: while it runs, the others wait for it and are repeated
// with its token, or end with their 401 when it gave none; a request that failed with a token already
// replaced is repeated at once with the current one. A request made on the UI thread while a renewal runs
// (inside the renewal's own dialog) does not wait. Waiting ends when the program aborts its transfers.
//
// Requests made by TRestClient::NewForAuthentication (the login and the password recovery, whose 401 is
// their answer) and requests without a bearer token are never renewed.
class TRestSession
{
public:
    TRestSession() = delete;

    using TRenewer = std::function<QString(const QString& AExpiredToken)>;

    // AOwner names who installed it, so that only the same owner removes it again.
    static void SetRenewer(const void* AOwner, TRenewer ARenewer);
    static void ClearRenewer(const void* AOwner);
    static bool HasRenewer();

    // The token of a new session for a request that failed with AExpiredToken; empty when there is none.
    // Runs the renewer on the UI thread and waits for it (see above). Any thread.
    static QString Renew(const QString& AExpiredToken);
    // How many requests wait for a renewal now, the one whose renewal runs included.
    static int Waiting();

    // The after-request hook of a preset request: renews a lapsed session and repeats the request (whose
    // after hook is then AInner alone), else runs AInner.
    static TRequestCallbackOnAfterExecute RenewingAfterExecute(TRequestCallbackOnAfterExecute AInner);
};
