#pragma once

#include <QString>

class TJobDowntimeFunctions
{
public:
    // "JDT" and the id with at least three digits, zeros in front ("JDT007"); longer ids in full.
    static QString GetCode(int AJobDowntimeId);
};
