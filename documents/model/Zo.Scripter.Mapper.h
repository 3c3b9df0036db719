#pragma once

#include "Zo.Script.Engine.h"

#include <QMap>
#include <QString>

#include <memory>

// A handler of a script function or method: instance, class and method names and the arguments in,
// a value out (procedures return 0).
using TScripterCallMethod = TScriptHandler;
// Script declarations and their handlers.
using TScripterMethods = QMap<QString, TScripterCallMethod>;

// Mappers publish functions (method mappers) or whole classes (class mappers) to scripts. They hold no
// state; a mapper "class" is the address of its one instance (TScripterMapperClass), given by Class().
class TScripterMapper
{
public:
    virtual ~TScripterMapper() = default;
};
using TScripterMapperClass = const TScripterMapper*;

class TScripterMethodMapper : public TScripterMapper
{
public:
    // A new dictionary from a script declaration to its handler; the base gives an empty one.
    virtual std::unique_ptr<TScripterMethods> GetMethods() const { return std::make_unique<TScripterMethods>(); }
};

class TScripterClassMapper : public TScripterMethodMapper
{
public:
    // The class that the script sees, and the name of its ancestor as the engine knows it.
    virtual QString GetClass() const = 0;
    virtual QString GetAncestor() const = 0;
};

// The one instance of a mapper class, as its class reference: TScripterMapperOf<TMyMapper>().
template <typename TMapper>
TScripterMapperClass TScripterMapperOf()
{
    static const TMapper mapper;
    return &mapper;
}
