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

    // The file name of a "Content-Disposition" value read as its standard writes it: the disposition type,
    // then parameters in any order, names without regard to case, values as tokens or quoted strings
    // (backslash escapes); "filename*" (charset UTF-8 or ISO-8859-1, percent-encoded) wins over
    // "filename". "" when neither gives a name.
    static QString FileNameFromContentDisposition(const QString& AHeaderValue);
    // Whether a dotted version ("2.1.0.7") is newer than another, part by part as numbers (missing parts
    // count as 0); false when either is not such a version.
    static bool IsNewerVersion(const QString& ACandidate, const QString& ACurrent);
    // The name reduced to a plain base name: what follows the last "/" or "\"; empty when that is empty,
    // "." or "..", or holds a control character.
    static QString SafeFileName(const QString& AFileName);
};
