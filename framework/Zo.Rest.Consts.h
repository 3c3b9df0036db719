#pragma once

#include <QString>

class TRestConsts
{
public:
    // The response header that carries the token after login.
    static QString AuthorizationHeaderKey() { return QStringLiteral("Authorization"); }
    static QString AcceptLanguageHeaderKey() { return QStringLiteral("Accept-Language"); }
    // The status that means the record does not exist.
    static constexpr int NotFoundHttpErrorCode = 404;
};
