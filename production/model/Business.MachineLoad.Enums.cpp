/*
 * Maps a load period to its length in days and to its name as text, the name coming from the
 * enum's run-time type information.
 */
#include "Business.MachineLoad.Enums.h"

#include "Zo.RttiUtils.h"

int TMachineLoadPeriodEnumHelper::GetDays(TMachineLoadPeriodEnum AValue)
{
    switch (AValue) {
    case TMachineLoadPeriodEnum::ThirtyDays:
        return 30;
    case TMachineLoadPeriodEnum::SixtyDays:
        return 60;
    default:
        return 90;
    }
}

QString TMachineLoadPeriodEnumHelper::ToName(TMachineLoadPeriodEnum AValue) { return TRttiUtils::EnumToString(AValue); }
