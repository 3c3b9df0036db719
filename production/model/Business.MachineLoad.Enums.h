/*
 * Declares the load periods in a Qt meta-object namespace, which makes the enumerator names
 * available at run time, and a stateless helper that converts them.
 */
#pragma once

#include <QObject>
#include <QString>

namespace MachineLoadEnums {
Q_NAMESPACE

enum class TMachineLoadPeriodEnum { ThirtyDays, SixtyDays, NinetyDays };
Q_ENUM_NS(TMachineLoadPeriodEnum)

} // namespace MachineLoadEnums

using MachineLoadEnums::TMachineLoadPeriodEnum;

class TMachineLoadPeriodEnumHelper
{
public:
    // 30, 60, 90; any value after the second gives 90.
    static int GetDays(TMachineLoadPeriodEnum AValue);
    static QString ToName(TMachineLoadPeriodEnum AValue);
};
