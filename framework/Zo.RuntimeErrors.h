#pragma once

#include <QString>

#include <stdexcept>

// The errors that the routines below the framework raise for bad input or a failing file or resource.
// Each carries only its message; what() gives it as UTF-8.
class ERuntimeError : public std::runtime_error
{
public:
    explicit ERuntimeError(const QString& AMessage) : std::runtime_error(AMessage.toStdString()) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

// A text that is not a value of the requested type (a number, a duration).
class EConvertError : public ERuntimeError
{
public:
    using ERuntimeError::ERuntimeError;
};

// A file that cannot be opened for reading.
class EFOpenError : public ERuntimeError
{
public:
    using ERuntimeError::ERuntimeError;
};

// A file that cannot be created or written.
class EFCreateError : public ERuntimeError
{
public:
    using ERuntimeError::ERuntimeError;
};

// A folder that cannot be created, or another input/output failure.
class EInOutError : public ERuntimeError
{
public:
    using ERuntimeError::ERuntimeError;
};

// A resource that the program does not carry.
class EResNotFound : public ERuntimeError
{
public:
    using ERuntimeError::ERuntimeError;
};
