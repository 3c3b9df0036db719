#pragma once

#include <QString>

// Names of people (employees, users) as the screens show them.
class TPersonFunctions
{
public:
    // Both names trimmed, joined by one blank, the result trimmed.
    static QString GetFullName(const QString& AFirstName, const QString& ALastName);
    // The full name, followed by the nickname in parentheses when it is not blank.
    static QString GetFullNameWithNickName(const QString& AFirstName, const QString& ALastName,
                                           const QString& ANickName);
    // The full name when the nickname is blank; else the first name as it is and the nickname in
    // parentheses, only the whole trimmed.
    static QString GetShortenedName(const QString& AFirstName, const QString& ALastName, const QString& ANickName);
};
