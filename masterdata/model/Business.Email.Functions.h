#pragma once

#include <QString>

// The shape check of e-mail addresses (employees' addresses, user names taken from them).
class TEmailFunctions
{
public:
    // Not blank, and the whole text as given (blanks and line breaks around it count against it) is a
    // local part of letters, digits and "_.+-", an at sign, and a domain with at least one dot whose last
    // character is a letter or a digit.
    static bool IsValidEmail(const QString& AEmail);
};
