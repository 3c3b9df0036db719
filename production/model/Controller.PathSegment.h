#pragma once

#include "Zo.Exception.h"

#include <QString>

// A key that goes into a path as one segment (slugs, codes). The request layer percent-encodes it; a
// blank key, "/" inside it, "." or ".." would address another resource and are refused.
inline QString CheckedPathSegment(const QString& AValue, const char* AWhat)
{
    const QString trimmed = AValue.trimmed();
    if (trimmed.isEmpty() || AValue.contains(QLatin1Char('/')) || AValue.contains(QLatin1Char('\\'))
        || trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
        throw Exception(QStringLiteral("Invalid %1: \"%2\"").arg(QLatin1String(AWhat), AValue.left(100)));
    return AValue;
}
