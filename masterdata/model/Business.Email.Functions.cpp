#include "Business.Email.Functions.h"

#include "Zo.Functions.h"

#include <QRegularExpression>

bool TEmailFunctions::IsValidEmail(const QString& AEmail)
{
    if (IsEmptyText(AEmail))
        return false;
    // Anchored on the whole text: a plain "$" would also match before a final line break.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral(R"([a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\.[a-zA-Z0-9.-]*[a-zA-Z0-9]+)")));
    return pattern.match(AEmail).hasMatch();
}
