#pragma once

#include "Zo.JsonObject.Impl.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The process-wide registry of JSON-loadable classes by class name. Registration happens at start-up,
// before any worker thread runs; afterwards the registry is only read.
class TClassRegistry
{
public:
    using TFactory = std::function<std::unique_ptr<TJsonObject>()>;

    struct TEntry
    {
        QString Name;
        const QMetaObject* MetaObject = nullptr;
        TFactory Factory;
    };

    // Registers the class; raises when the class does not report its own meta-object at run time
    // (a class that forgot ZO_JSON_OBJECT would travel with its base's members only).
    static void Register(const QMetaObject* AMetaObject, TFactory AFactory);

    // Lookups are trimmed and without regard to case.
    static const TEntry* Find(const QString& AClassName);
    static const TEntry* Find(const QMetaObject* AMetaObject);
    static std::unique_ptr<TJsonObject> Create(const QString& AClassName);
    static QList<const TEntry*> Entries();
};
