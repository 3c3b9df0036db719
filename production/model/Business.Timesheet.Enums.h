#pragma once

#include <QObject>
#include <QString>

namespace TimesheetEnums {
Q_NAMESPACE

// What a job resource or an employee is doing now.
enum class TTimesheetStatusEnum { Idle, Setup, Production, Downtime };
Q_ENUM_NS(TTimesheetStatusEnum)

// The kind of one recorded timesheet.
enum class TTimesheetKindEnum { Setup, Production, Downtime };
Q_ENUM_NS(TTimesheetKindEnum)

// Where a timesheet came from (the first name is spelled so on the wire).
enum class TTimesheetOriginEnum { Eletronic, Manual };
Q_ENUM_NS(TTimesheetOriginEnum)

} // namespace TimesheetEnums

using TimesheetEnums::TTimesheetKindEnum;
using TimesheetEnums::TTimesheetOriginEnum;
using TimesheetEnums::TTimesheetStatusEnum;

class TTimesheetStatusEnumHelper
{
public:
    static QString ToName(TTimesheetStatusEnum AValue);
    // The value of a name (without regard to case); an empty text gives Idle, a text that names no
    // value raises.
    static TTimesheetStatusEnum Parse(const QString& AText);
};
