#pragma once

#include "Zo.Http.Request.h"
#include "Zo.Querying.Intf.h"

class TRestClientRequestFactory
{
public:
    // A new request preset with the container's defaults: time-out, Accept, Accept-Charset, base address
    // (read now, so the tenant of the last login applies), hooks, user agent and bearer token.
    // A lapsed session (401 to the session's token) is renewed and the request repeated (TRestSession).
    static THttpRequest New();
    // The same defaults without the renewal: for the requests whose 401 is their answer (login, recovery).
    static THttpRequest NewForAuthentication();
    // The same, with the query's parameters in the order condition, pagination, sort, options.
    static THttpRequest New(const std::shared_ptr<IQuerying>& AQuerying);
};
