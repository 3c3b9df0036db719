#pragma once

#include "Zo.DateTime.h"

#include <QString>

// Display formats of fields, in the notation the windows declare them with, printed in the user's locale
// (pt_BR: decimal comma, dot as thousands separator).
namespace ZoFormat {

// Number formats: up to three sections "positive;negative;zero"; '0' a digit always shown, '#' a digit
// shown when significant, '.' the decimal separator, ',' before it turns thousands grouping on, text in
// quotes or any other character printed as it stands. With one section a negative number gets a '-'.
QString FormatFloat(const QString& AFormat, double AValue);

// The money format of the windows: "R$ 1.234,56", "-R$ 0,50".
inline QString MoneyFormat() { return QStringLiteral("R$ ,0.00;-R$ ,0.00"); }

// Date-time formats: yyyy yy mmmm mmm mm m dddd ddd dd d hh h nn n ss s zzz (mm right after an hour is
// minutes); '/' and ':' the separators; text in quotes printed as it stands.
QString FormatDateTime(const QString& AFormat, TDateTime AValue);

} // namespace ZoFormat
