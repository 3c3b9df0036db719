#pragma once

#include "Zo.Scripter.Mapper.h"

#include <QList>
#include <QStringList>

class TDataSet;
class QObject;

// The script service: the text of a script, what it may touch, and compile and run.
class IScripter
{
public:
    virtual ~IScripter() = default;

    virtual IScripter& ClearSource() = 0;
    virtual IScripter& AddSource(const QString& ASource) = 0;
    virtual IScripter& AddSource(const QStringList& ASource) = 0;
    // The dataset under its component name, then each nested dataset the same way, depth first.
    virtual IScripter& AddDataSet(TDataSet* ADataSet) = 0;
    virtual IScripter& AddDataSets(const QList<TDataSet*>& ADataSets) = 0;
    // An object (not owned) of a class that a mapper publishes, under a name; replaces that name.
    virtual IScripter& AddObject(const QString& AName, const QString& AClassName, void* AObject) = 0;
    // A QObject under a name; its script class is the nearest of its classes that a mapper publishes.
    virtual IScripter& AddObject(const QString& AName, QObject* AObject) = 0;
    virtual IScripter& AddMethod(const QString& ASignature, TScripterCallMethod ACallMethod) = 0;
    virtual IScripter& AddMapper(TScripterMapperClass AMapper) = 0;
    virtual bool Compile(QString& AOutputMessage) = 0;
    virtual void Run(QStringList* ALog) = 0;
};
