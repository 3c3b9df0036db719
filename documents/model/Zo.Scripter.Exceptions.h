#pragma once

#include "Zo.Exception.h"

// Every failure of the script service: "Script error: %s" with the formatted unit, position and
// message of the engine, or a message of its own.
class EScripterException : public Exception
{
public:
    using Exception::Exception;
    EScripterException(const QString& AUnitName, const QString& APosition, const QString& AMessage);
    QString ClassName() const override { return QStringLiteral("EScripterException"); }
};
