#pragma once

#include <QString>

#include <stdexcept>

// Errors of the hash and encoding routines; each carries only its message (what() gives it as UTF-8).
class EHashException : public std::runtime_error
{
public:
    explicit EHashException(const QString& AMessage) : std::runtime_error(AMessage.toStdString()) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

class EHashBase64Exception : public EHashException
{
public:
    using EHashException::EHashException;
};

class EHashBase64EncodeException : public EHashBase64Exception
{
public:
    using EHashBase64Exception::EHashBase64Exception;
};

class EHashBase64DecodeException : public EHashBase64Exception
{
public:
    using EHashBase64Exception::EHashBase64Exception;
};

class EHashRandomException : public EHashException
{
public:
    using EHashException::EHashException;
};

class EHashRandomEncodeException : public EHashRandomException
{
public:
    using EHashRandomException::EHashRandomException;
};

class EHashRandomDecodeException : public EHashRandomException
{
public:
    using EHashRandomException::EHashRandomException;
};
