#pragma once

class THttpRequest;
class THttpResponse;

// The request hooks of the REST client: before a request the HTTP layer is told to accept every status;
// after it, a redirect (any 3xx: the HTTP layer follows none) becomes ERestClientRequestException naming
// the status and the host of the Location header, and a status of 400 or more becomes an exception:
// - ERestClientRequestException with the server's error body, when the body loads as one (any JSON
//   object does);
// - else EDialogException with the maintenance text for 503 and 504;
// - else EDialogException with the invalid-response text and the details "Server response: <body>" (the
//   body capped at MaxResponseDetails characters and an ellipsis; only that head of the body is decoded).
// They run on the worker thread of the request and keep no state.
class TRequestHandler
{
public:
    TRequestHandler() = delete;

    static constexpr int MaxResponseDetails = 8192;

    static void OnBeforeExecute(THttpRequest& ARequest);
    static void OnAfterExecute(THttpRequest& ARequest, THttpResponse& AResponse);
};
