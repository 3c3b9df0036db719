#pragma once

#include <QString>

class TScripterFunctions
{
public:
    // The text of an engine error. A blank unit (the main script) gives the message alone; otherwise
    // "unit (col, line): message" from the engine's "line:col" position (no position text when blank).
    static QString FormatExecMsg(const QString& AUnitName, const QString& APosition, const QString& AMessage);
};
