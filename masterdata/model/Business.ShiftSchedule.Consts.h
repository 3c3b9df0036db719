/*
 * Supplies the Portuguese weekday names that TShiftDayOfTheWeekEnumHelper::Caption returns.
 */
#pragma once

#include <QString>

// Weekday captions of the shift schedules.
class TShiftScheduleConsts
{
public:
    static QString MondayCaption() { return QStringLiteral("Segunda-feira"); }
    // The literal has a non-ASCII letter, so the compiler must read the file in the encoding it is
    // saved in, or the caption is garbled.
    static QString TuesdayCaption() { return QStringLiteral("Terça-feira"); }
    static QString WednesdayCaption() { return QStringLiteral("Quarta-feira"); }
    static QString ThursdayCaption() { return QStringLiteral("Quinta-feira"); }
    static QString FridayCaption() { return QStringLiteral("Sexta-feira"); }
    static QString SaturdayCaption() { return QStringLiteral("Sábado"); }
    static QString SundayCaption() { return QStringLiteral("Domingo"); }
};
