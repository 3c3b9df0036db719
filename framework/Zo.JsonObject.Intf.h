#pragma once

#include <QByteArray>
#include <QString>

// An object that loads itself from JSON and saves itself to JSON (compact, plain ASCII).
class IJsonObject
{
public:
    virtual ~IJsonObject() = default;
    virtual void LoadFromString(const QString& AJson) = 0;
    virtual QString SaveToString() const = 0;
    virtual void LoadFromStream(const QByteArray& AStream) = 0;
    virtual QByteArray SaveToStream() const = 0;
    virtual void LoadFromFile(const QString& AFileName) = 0;
    virtual void SaveToFile(const QString& AFileName) const = 0;
};
