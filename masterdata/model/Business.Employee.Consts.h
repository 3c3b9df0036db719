#pragma once

#include <QString>

class TEmployeeConsts
{
public:
    // The picture shown for an employee without an avatar (88 x 88 pixels).
    static QString EmptyEmployeeImageResourceName() { return QStringLiteral("IM_EMPTY_EMPLOYEE_88"); }
};
