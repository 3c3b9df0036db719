/*
 * Refuses record keys that would change the shape of a request path.
 */
#include "Zo.RestClient.PathSegment.h"

#include "Zo.Exception.h"

QString CheckedPathSegment(const QString& AValue, const char* AWhat)
{
    const QString trimmed = AValue.trimmed();
    // Blank and dot checks use the trimmed text, so " .. " is refused too.
    if (trimmed.isEmpty() || AValue.contains(QLatin1Char('/')) || AValue.contains(QLatin1Char('\\'))
        || trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
        throw Exception(QStringLiteral("Invalid %1: \"%2\"").arg(QLatin1String(AWhat), AValue.left(100)));
    return AValue;
}
