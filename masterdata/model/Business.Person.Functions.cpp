/*
 * Builds display names from the name parts, with GetFullName as the common base of the other two
 * forms.
 */
#include "Business.Person.Functions.h"

#include "Zo.Functions.h"

QString TPersonFunctions::GetFullName(const QString& AFirstName, const QString& ALastName)
{
    // The outer trim drops the joining blank when one name is empty. Both values go in with one
    // arg call, so a "%2" inside a name is not replaced.
    return TrimText(QStringLiteral("%1 %2").arg(TrimText(AFirstName), TrimText(ALastName)));
}

QString TPersonFunctions::GetFullNameWithNickName(const QString& AFirstName, const QString& ALastName,
                                                  const QString& ANickName)
{
    const QString fullName = GetFullName(AFirstName, ALastName);
    if (IsEmptyText(ANickName))
        return fullName;
    // With no names at all, the trim leaves just "(Nina)".
    return TrimText(QStringLiteral("%1 (%2)").arg(fullName, ANickName));
}

QString TPersonFunctions::GetShortenedName(const QString& AFirstName, const QString& ALastName,
                                           const QString& ANickName)
{
    if (IsEmptyText(ANickName))
        return GetFullName(AFirstName, ALastName);
    // Blanks inside the result stay: "Ana " with "Nina" gives two blanks before the parenthesis.
    return TrimText(QStringLiteral("%1 (%2)").arg(AFirstName, ANickName));
}
