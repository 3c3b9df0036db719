#pragma once

// Texts of numbers and dates in the scripts: reading and writing them by the regional settings.

#include "Zo.DateTime.h"

#include <QChar>
#include <QString>
#include <QVector>

class TScriptVariant;
using TScriptArray = QVector<TScriptVariant>;

// Number and date texts of the scripts, as the user's regional settings write them (Brazilian by
// default). Set once at start-up; read by every conversion between texts and numbers or dates.
struct TScriptFormatSettings
{
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy"); // day, month, year order is taken from it
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString LocaleName = QStringLiteral("pt_BR"); // month and day names

    static TScriptFormatSettings& Global();
};

namespace ScriptOps {

// Text to number by the regional settings (either separator is taken as the decimal point; no group
// separators). Returns false for a text that is not a number.
bool TryTextToInteger(const QString& AText, qint64& AResult);
bool TryTextToDouble(const QString& AText, double& AResult);
// The run time's StrToInt and StrToFloat (and their Try and Def forms), which stored scripts rely on:
// an integer may have blanks before it but not after it; a real is written with the settings' decimal
// separator only, without thousands separators, blanks around it allowed.
bool TryStrToIntText(const QString& AText, qint64& AResult);
bool TryStrToFloatText(const QString& AText, double& AResult);
bool TryTextToDateTime(const QString& AText, TDateTime& AResult);
bool TryTextToDate(const QString& AText, TDateTime& AResult);
bool TryTextToTime(const QString& AText, TDateTime& AResult);

// A day count that a calendar can show: years 1 to 9999; raises a run-time script error otherwise.
double CheckedDate(double AValue);

// A real as FloatToStr writes it: 15 significant digits, fixed notation from 1E-5 up to 15 digits before
// the decimal separator, otherwise "1,5E20" / "1E-6". GeneralText is the same with other precisions
// (Format's %g).
QString FloatToText(double AValue);
QString GeneralText(double AValue, int APrecision);
QString DateToText(double AValue);     // short date format
QString TimeToText(double AValue);     // long time format
QString DateTimeToText(double AValue); // date, then the time unless it is midnight
QString FormatDateTime(const QString& AFormat, double AValue);
QString FormatFloat(const QString& AFormat, double AValue);
// Delphi-style Format: %d %u %x %s %f %n %e %g %m with index, '-' alignment, width and precision.
QString Format(const QString& AFormat, const TScriptArray& AArgs);

} // namespace ScriptOps
