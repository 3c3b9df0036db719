/*
 * Defines the periods a downtime ranking can cover and makes their names available at run time.
 */
#pragma once

#include <QObject>
#include <QString>

namespace TimesheetDowntimeEnums {
// Gives the namespace the meta-object that Q_ENUM_NS below registers the enum with.
Q_NAMESPACE

// The period of the greatest-downtimes query.
enum class TGreatestDowntimesPeriodEnum { CurrentMonth, LastThirtyDays, LastSixtyDays, LastNinetyDays };
Q_ENUM_NS(TGreatestDowntimesPeriodEnum)

} // namespace TimesheetDowntimeEnums

using TimesheetDowntimeEnums::TGreatestDowntimesPeriodEnum;

class TGreatestDowntimesPeriodEnumHelper
{
public:
    static QString ToName(TGreatestDowntimesPeriodEnum AValue);
};
