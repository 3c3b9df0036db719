#pragma once

#include <QString>

class TJobResourceConsts
{
public:
    // The picture shown for a job resource without a picture (88 x 88 pixels).
    static QString EmptyJobResourceImageResourceName() { return QStringLiteral("IM_EMPTY_JOBRESOURCE_88"); }
};
