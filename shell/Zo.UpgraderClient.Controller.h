#pragma once

#include "Zo.Http.Response.h"

#include <QString>

// The two upgrade requests. Both carry the request defaults (base address with the tenant, bearer token,
// user agent) but not the shared request hooks, so an error status comes back as a response and never
// raises; transport failures still raise. Called on a worker thread.
class TUpgraderClientController
{
public:
    TUpgraderClientController() = delete;

    // POST "/upgrader?version=<version>" without a body; the status (409: a newer version exists).
    static int Validate(const QString& AVersion);
    // GET "/upgrader?appname=<name>": the response (status, body and headers as received).
    static THttpResponse Download(const QString& AAppName);

    // The file name of a "Content-Disposition" value: from its first double quote to its end with every
    // double quote removed; a value without any quote is taken whole; none gives "".
    static QString FileNameFromContentDisposition(const QString& AHeaderValue);
    // The name reduced to a plain base name: what follows the last "/" or "\"; empty when that is empty,
    // "." or "..", or holds a control character.
    static QString SafeFileName(const QString& AFileName);
};
