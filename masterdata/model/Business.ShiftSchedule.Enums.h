#pragma once

#include <QObject>
#include <QString>

namespace ShiftScheduleEnums {
Q_NAMESPACE

enum class TShiftDayOfTheWeekEnum { Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday };
Q_ENUM_NS(TShiftDayOfTheWeekEnum)

} // namespace ShiftScheduleEnums

using ShiftScheduleEnums::TShiftDayOfTheWeekEnum;

class TShiftDayOfTheWeekEnumHelper
{
public:
    // Ordinals 0 to 5 give the captions of Monday to Saturday; any other value gives "Domingo".
    static QString Caption(TShiftDayOfTheWeekEnum AValue);
    static QString Caption(int AOrdinal);
    // The numbers 1 to 6 (the tags of the weekday lists) give Monday to Saturday; any other number Sunday.
    static TShiftDayOfTheWeekEnum FromNumber(int ANumber);
};
